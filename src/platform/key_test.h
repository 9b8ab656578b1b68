// cwlog --keytest: a screen that shows, for each key pressed, the bytes the terminal sent, the PC
// key code the key decoder made of them and the key's name, with the other key that does the
// same where desktops and terminals often keep a key for themselves. Esc three times in a row,
// or Ctrl+C twice, ends it.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/key_decoder.h"

namespace cwlog {

class LinuxMachine;

// The bytes as a terminal sent them, readable: ESC as "\e", CR "\r", LF "\n", tab "\t", a blank
// as "\x20", a backslash "\\", any other byte that is not printable ASCII as "\xNN".
std::string ShownBytes(std::string_view bytes);

// The row of the key list for one piece of input: its bytes, the PC code ("0,59" for an
// extended key, "97" for a character), the key's name and, for a key that is often kept by the
// desktop or the terminal, what does the same; a key that stands in for another (F12, which
// comes in as F10) is named itself, with the key it does the work of. A piece that made no key
// says so.
std::string KeyTestRow(const KeyDecoder::Piece& piece);

// The note for a key that desktops or terminals often keep, with the key that does the same;
// empty for the other keys.
std::string_view KeyAlternative(keys::PcKey key);

class KeyTest {
 public:
  static constexpr int kShownRows = 12;

  // Takes one piece of input into the list (the newest at the bottom) and counts it towards the
  // end: the third Esc in a row, or the second Ctrl+C in a row, ends the test.
  void Take(const KeyDecoder::Piece& piece);
  bool finished() const { return finished_; }
  const std::deque<std::string>& rows() const { return rows_; }

  // The whole screen: title, the key list, and the list of keys with their alternatives.
  void Draw(Console& console) const;

 private:
  std::deque<std::string> rows_;
  keys::PcKey lastKey_{0xFF, 0xFF};
  int repeats_ = 0;
  bool finished_ = false;
};

// Runs the key test on the terminal until the operator ends it.
void RunKeyTest(LinuxMachine& machine);

}  // namespace cwlog
