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

// Fills the 25 message slots: 1..20 from the lines "F<n>:" and "SF<n>:" (or "Shift+F<n>:", in
// either case) of the first 25 lines of Texts.lst, then the fixed slots 21..24 ("TU $", "TU #",
// "?", "?") and slot 25 (slot 5, a blank, slot 2). A file that is valid UTF-8 is read as UTF-8,
// any other as code page 866 (LinesToCp866); the editor writes it back the same way. When the
// file cannot be opened it says so in the banner and waits for a key: Alt+X ends the program, any
// other key goes on with slots 1..20 and 25 empty.
void LoadMessageTexts(Program& program);

// The slot (1..20) that one line of the texts file (in code page 866) fills and its text, or 0
// when the line does not fill a slot. The label is an 'F' in either case followed by the number,
// before the first colon; a line that begins with 'S' or 's' is a Shift line.
struct TextsLine {
  int slot = 0;
  std::string_view text;
};
TextsLine ParseTextsLine(std::string_view line);

// The 28 lines the editor writes (in code page 866): F1..F10 and Shift+F1..Shift+F10 with their
// texts, then the fixed messages and the macros, which read back as no slot.
std::vector<std::string> TextsFileLines(const KeyerSettings& keyer);

// Alt+T: the 20 messages on the right-hand panel, edited one line at a time (Up, Down and
// Ctrl+Home/End move between them); Enter, Esc, Alt+T or Alt+X finish and keep every edit. The
// Ins message is made again and Texts.lst written anew; a failure to write it ends the program.
void EditMessageTexts(Program& program);

}  // namespace cwlog
