// Turns the bytes a terminal sends for key presses into the key codes of the PC keyboard that the
// program reads: a character code, or 0 followed by an extended scan code. The sequences are data
// (one table of sequences, and templates expanded over the xterm modifier parameter); the decoder
// itself only splits the input into sequences, UTF-8 characters and single bytes.
//
// A lone ESC cannot be told from the start of a sequence until the rest fails to come, so bytes
// that may still grow into a sequence are held back for kEscapeTimeoutMs after the last byte
// arrived; the caller passes the time with every call and calls Expire once PendingDeadline has
// passed. A sequence that is unknown or broken is dropped whole, never typed as characters.
//
// Pure: no I/O, no clock of its own.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"

namespace cwlog {

class KeyDecoder {
 public:
  static constexpr int64_t kEscapeTimeoutMs = 25;

  // `shiftedF1F2`: the terminal is the Linux console or of the rxvt family, which send Shift+F1
  // and Shift+F2 as the bytes that are F11 and F12 elsewhere.
  explicit KeyDecoder(bool shiftedF1F2 = false) : shiftedF1F2_(shiftedF1F2) {}

  // Adds bytes read from the terminal at `nowMs` (milliseconds of a monotonic clock). Bytes held
  // back by an earlier call whose timeout has passed by `nowMs` are settled first, so an Esc
  // followed by a character after the timeout stays two keys even when they are read together
  // with no Expire in between.
  void Feed(std::string_view bytes, int64_t nowMs);
  // Settles held-back bytes whose timeout has passed: a lone ESC becomes Esc, ESC O and ESC [
  // become Alt+O and Alt+[, an unfinished sequence or character is dropped.
  void Expire(int64_t nowMs);
  // When the held-back bytes must be settled; nothing while none are held back.
  std::optional<int64_t> PendingDeadline() const;

  bool HasKey() const { return !codes_.empty(); }
  // The next code: a character code, or 0 and, on the next call, the scan code of that key.
  std::optional<uint8_t> Next();
  // Drops every key waiting to be read except Esc (27), an extended key with both its codes.
  // The scan code of a key whose 0 has already been read stays, so no reader is left with half
  // a key. For while the screen cannot be shown: nothing may act unseen but the Esc that stops
  // a message.
  void DropKeysExceptEsc();

  // What the decoder made of the input, piece by piece, for the key test: the bytes of each
  // sequence, character or dropped piece in the order they came, and the key each gave (none for
  // a piece that was dropped). Kept only while tracing is on; TakePieces hands them over.
  struct Piece {
    std::string bytes;
    std::optional<keys::PcKey> key;
  };
  void TracePieces(bool on) { tracing_ = on; }
  std::vector<Piece> TakePieces();

 private:
  // Each Decode step consumes bytes from the front of `pending_` and returns how many, or 0 when
  // it needs more bytes to decide (only while `settle` is false).
  void Decode(bool settle);
  size_t DecodeEscape(std::string_view bytes, bool settle);
  size_t DecodeCsi(std::string_view bytes, bool settle);
  size_t DecodeSs3(std::string_view bytes, bool settle);
  size_t DecodeEscapedSequence(std::string_view bytes, bool settle);
  size_t DecodeCharacter(std::string_view bytes, int modifiers, bool settle);
  size_t SkipOverlongCsi(std::string_view bytes);
  void Emit(keys::PcKey key);
  // Removes the `consumed` bytes of a decoding step from `pending_`, noting them as a piece with
  // the key the step emitted while tracing is on.
  void Consume(size_t consumed);

  bool shiftedF1F2_;
  std::string pending_;
  int64_t lastInputMs_ = 0;
  // Set after a CSI sequence grew longer than any key sends: its remaining parameter bytes and
  // its final byte are dropped as they arrive.
  bool skippingCsi_ = false;
  std::deque<uint8_t> codes_;
  // Next has given out the 0 of an extended key whose scan code is still at the front.
  bool scanDue_ = false;
  bool tracing_ = false;
  std::vector<Piece> pieces_;
  // The key emitted by the decoding step under way, for its piece.
  std::optional<keys::PcKey> stepKey_;
};

}  // namespace cwlog
