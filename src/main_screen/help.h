// The help panel on the right of the main screen: the 50 lines of the key list, 17 at a time from
// `helpTopLine` + 1. The main screen pages it by 16 and 17 (lines 1..17, 17..33, 34..50), the
// WRITELOG time entry by 15; the keys that switch the panel draw its header on row 1.
#pragma once

#include <string_view>

namespace cwlog {

class Program;

inline constexpr int kHelpLineCount = 50;
inline constexpr int kHelpRows = 17;

// Help line 1..50 (at most 25 characters; the arrows are the code page bytes 24 and 25); an empty
// text for any other number.
std::string_view HelpLine(int number);

// Draws help lines helpTopLine + 1 .. helpTopLine + 17 in columns 53..80 of rows 2..18, black on
// light grey, each after a blank; then the cursor goes back to the entry.
void ShowHelp(Program& program);

}  // namespace cwlog
