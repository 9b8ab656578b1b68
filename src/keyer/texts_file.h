// The CW message texts of the function keys, kept in "Texts.lst" in the current directory and
// shared by every station run from it, and the editor of those texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cwlog {

class Program;
struct KeyerSettings;

inline constexpr std::string_view kTextsFileName = "Texts.lst";

// Fills the 25 message slots: 1..20 from the lines "F<n>:" and "SF<n>:" (or "Shift+F<n>:") of
// the first 25 lines of Texts.lst, then the fixed slots 21..24 ("TU $", "TU #", "?", "?") and
// slot 25 (slot 5, a blank, slot 2). When the file cannot be opened it says so in the banner and
// waits for a key: Alt+X ends the program, any other key goes on with slots 1..20 and 25 empty.
void LoadMessageTexts(Program& program);

// The slot (1..20) that one line of the texts file fills and its text, or 0 when the line does not
// fill a slot.
struct TextsLine {
  int slot = 0;
  std::string_view text;
};
TextsLine ParseTextsLine(std::string_view line);

// The 28 lines the editor writes: F1..F10 and Shift+F1..Shift+F10 with their texts, then the
// fixed messages and the macros, which read back as no slot.
std::vector<std::string> TextsFileLines(const KeyerSettings& keyer);

// Alt+T: the 20 messages on the right-hand panel, edited one line at a time (Up, Down and
// Ctrl+Home/End move between them); Enter, Esc, Alt+T or Alt+X finish and keep every edit. The
// Ins message is made again and Texts.lst written anew; a failure to write it ends the program.
void EditMessageTexts(Program& program);

}  // namespace cwlog
