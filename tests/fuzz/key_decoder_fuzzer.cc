// The decoder of terminal input, on any bytes read in any pieces at any times: it never fails,
// every extended key comes with its scan code, nothing is held back once its timeout has passed,
// and bytes read in pieces at one instant give the same keys as the same bytes read at once.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/key_decoder.h"

namespace cwlog::fuzz {
namespace {

// Reads every waiting code; a 0 must be followed by its scan code at once.
void Drain(KeyDecoder& decoder, std::vector<uint8_t>* codes) {
  while (std::optional<uint8_t> code = decoder.Next()) {
    codes->push_back(*code);
    if (*code == 0) {
      std::optional<uint8_t> scan = decoder.Next();
      Check(scan.has_value(), "an extended key comes with its scan code");
      codes->push_back(*scan);
    }
  }
}

std::string Hex(const std::vector<uint8_t>& codes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t code : codes) text += {kDigits[code >> 4], kDigits[code & 15], ' '};
  return text;
}

}  // namespace
}  // namespace cwlog::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cwlog;
  using namespace cwlog::fuzz;
  if (size < 1) return 0;
  const bool shifted = data[0] & 1;
  // The rest is pieces: a control byte (the piece's length in its low 3 bits, whether the keys
  // are read after it in bit 3, the milliseconds before it in its high 4 bits times 3; 0xFF drops
  // the waiting keys but Esc, as a screen too small to be seen does), then the piece.
  std::string all;
  KeyDecoder timed(shifted), pieces(shifted);
  std::vector<uint8_t> timedCodes, pieceCodes;
  int64_t now = 1000;
  std::size_t at = 1;
  while (at < size) {
    uint8_t control = data[at++];
    if (control == 0xFF) {
      timed.DropKeysExceptEsc();
      continue;
    }
    std::size_t length = std::min<std::size_t>(control & 7, size - at);
    std::string_view piece(reinterpret_cast<const char*>(data + at), length);
    at += length;
    now += (control >> 4) * 3;
    timed.Expire(now);
    timed.Feed(piece, now);
    pieces.Feed(piece, 0);
    all.append(piece);
    if (control & 0x08) Drain(timed, &timedCodes);
  }
  now += KeyDecoder::kEscapeTimeoutMs;
  timed.Expire(now);
  Check(!timed.PendingDeadline().has_value(), "nothing is held back once its timeout has passed");
  Drain(timed, &timedCodes);

  pieces.Expire(KeyDecoder::kEscapeTimeoutMs);
  Drain(pieces, &pieceCodes);
  KeyDecoder whole(shifted);
  std::vector<uint8_t> wholeCodes;
  whole.Feed(all, 0);
  whole.Expire(KeyDecoder::kEscapeTimeoutMs);
  Drain(whole, &wholeCodes);
  Check(pieceCodes == wholeCodes, "pieces read at one instant give the keys of the whole",
        "pieces: " + Hex(pieceCodes) + "\nwhole:  " + Hex(wholeCodes));
  return 0;
}
