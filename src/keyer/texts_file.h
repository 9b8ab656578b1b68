// The CW message texts of the function keys, kept in "Texts.lst" in the current directory and
// shared by every station run from it, and the editor of those texts.
#pragma once

#include <string_view>

namespace cwlog {

class Program;

inline constexpr std::string_view kTextsFileName = "Texts.lst";

// Fills the 25 message slots: 1..20 from the lines "F<n>:" and "SF<n>:" (or "Shift+F<n>:") of
// the first 25 lines of Texts.lst, then the fixed slots 21..25. When the file cannot be opened it
// says so in the banner and waits for a key: Alt+X ends the program, any other key goes on with
// every slot empty.
void LoadMessageTexts(Program& program);

// The slot (1..20) that one line of the texts file fills and its text, or 0 when the line does not
// fill a slot.
struct TextsLine {
  int slot = 0;
  std::string_view text;
};
TextsLine ParseTextsLine(std::string_view line);

// Not built yet: opens nothing.
void EditMessageTexts(Program& program);

}  // namespace cwlog
