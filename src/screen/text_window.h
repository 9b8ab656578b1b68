// The drawing operations every screen of the logger is made of: a window with colours cleared in
// one step, the reset to the whole screen, frames, key caps, the function-key bar, the beep, the
// decorative stripes and flag, and the opening banner. Each leaves the console's window and
// colours as it last set them; callers that need another window set it themselves. Positions are
// 1-based screen columns and rows unless a comment says window-relative.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace cwlog {

// Colour numbers of the text screen.
enum Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// Line and block characters (code page 437 and 866 share them).
namespace glyph {
inline constexpr char kSingleVertical = static_cast<char>(179);
inline constexpr char kSingleDoubleTopRight = static_cast<char>(184);
inline constexpr char kDoubleVertical = static_cast<char>(186);
inline constexpr char kSingleBottomLeft = static_cast<char>(192);
inline constexpr char kSingleHorizontal = static_cast<char>(196);
inline constexpr char kDoubleTopLeft = static_cast<char>(201);
inline constexpr char kDoubleHorizontal = static_cast<char>(205);
inline constexpr char kDoubleSingleBottomLeft = static_cast<char>(211);
inline constexpr char kSingleDoubleTopLeft = static_cast<char>(213);
inline constexpr char kSingleBottomRight = static_cast<char>(217);
inline constexpr char kFullBlock = static_cast<char>(219);
inline constexpr char kUpperHalfBlock = static_cast<char>(223);
inline constexpr char kUpArrow = static_cast<char>(24);
inline constexpr char kDownArrow = static_cast<char>(25);
inline constexpr char kRightArrow = static_cast<char>(26);
inline constexpr char kLeftArrow = static_cast<char>(27);
}  // namespace glyph

// Columns of the caps F1..F10 and, as the 11th entry, of the Esc cap; and the eleven labels.
inline constexpr std::array<int, 11> kFunctionKeyColumns = {9,  14, 19, 24, 31, 36,
                                                            41, 46, 53, 58, 2};
inline constexpr std::array<std::string_view, 11> kFunctionKeyLabels = {
    "TEST", " NR", " TU", " DE", " STN", "CL ?", "NR ?", " BFR", "TEST", "AUTO", "STOP"};

// The window becomes columns x1..x2, rows y1..y2; foreground, then background colour are set; the
// window is cleared to the background and the cursor goes to its top-left corner.
void TextWindow(Machine& machine, int x1, int y1, int x2, int y2, int background, int foreground);
// The whole screen, light grey on black, cleared.
void ResetScreen(Machine& machine);
// A frame with corners at the window-relative positions (x1, y1) and (x2, y2): double lines on
// the top and left, single lines on the right and bottom. Only the foreground colour changes.
void DrawFrame(Machine& machine, int x1, int y1, int x2, int y2, int colour);
// A three-row key cap of width + 2 columns at the cursor, which stands at column 1 of the window.
void DrawKeyCap(Machine& machine, int width);
// The function-key bar on rows 23..25: caps F1..F10 in three groups and the Esc cap.
void DrawFunctionKeyBar(Machine& machine);
// A 444 Hz tone for 200 ms.
void Beep(Machine& machine);
// Three rows of full blocks (white, light blue, light red) in the top-left corner.
void DrawStripes(Machine& machine);
// Two rows of half blocks in the top-left corner: white, blue, red and grey half-rows.
void DrawSmallFlag(Machine& machine);
// The opening banner; it stays while start-up goes on.
void ShowBanner(Machine& machine);
// Up to two lines of notice (74 columns each) on rows 22 and 23, below what the start-up messages
// and dialogs draw; a single longer notice runs on to row 23, broken at a blank. With
// `acknowledge` the operator is asked for a key ("Any key to continue" on row 24), and the
// notice is cleared once it came; without, a third line of notice may stand on row 24.
void ShowNotice(Machine& machine, const std::vector<std::string>& lines, bool acknowledge);

}  // namespace cwlog
