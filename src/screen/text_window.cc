#include "screen/text_window.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"

namespace cwlog {
namespace {

void WriteRepeated(Console& console, char c, int count) {
  // The test comes before the cast because a negative count would turn into a huge std::size_t.
  if (count > 0) console.Write(std::string(static_cast<std::size_t>(count), c));
}

}  // namespace

void TextWindow(Machine& machine, int x1, int y1, int x2, int y2, int background, int foreground) {
  Console& console = machine.console();
  console.Window(x1, y1, x2, y2);
  console.TextColor(foreground);
  console.TextBackground(background);
  // Clearing fills with the current background, so it has to follow the colour calls.
  console.ClrScr();
}

void ResetScreen(Machine& machine) { TextWindow(machine, 1, 1, 80, 25, kBlack, kLightGrey); }

void DrawFrame(Machine& machine, int x1, int y1, int x2, int y2, int colour) {
  Console& console = machine.console();
  console.TextColor(colour);
  console.GotoXY(x1, y1);
  console.Write(glyph::kDoubleTopLeft);
  // The corners take x1 and x2, leaving x2 - x1 - 1 cells between them: 76 for the banner's 2..79.
  WriteRepeated(console, glyph::kDoubleHorizontal, x2 - x1 - 1);
  console.Write(glyph::kSingleDoubleTopRight);
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    console.GotoXY(x1, row);
    console.Write(glyph::kDoubleVertical);
    console.GotoXY(x2, row);
    console.Write(glyph::kSingleVertical);
  }
  console.GotoXY(x1, y2);
  console.Write(glyph::kDoubleSingleBottomLeft);
  WriteRepeated(console, glyph::kSingleHorizontal, x2 - x1 - 1);
  console.Write(glyph::kSingleBottomRight);
}

void DrawKeyCap(Machine& machine, int width) {
  Console& console = machine.console();
  console.Write(glyph::kSingleDoubleTopLeft);
  WriteRepeated(console, glyph::kDoubleHorizontal, width);
  console.WriteLn(std::string_view(&glyph::kSingleDoubleTopRight, 1));
  console.Write(glyph::kSingleVertical);
  WriteRepeated(console, ' ', width);
  console.WriteLn(std::string_view(&glyph::kSingleVertical, 1));
  console.Write(glyph::kSingleBottomLeft);
  WriteRepeated(console, glyph::kSingleHorizontal, width);
  // Write, not WriteLn: a line break after the third row would scroll a window of just three rows.
  console.Write(glyph::kSingleBottomRight);
}

void DrawFunctionKeyBar(Machine& machine) {
  Console& console = machine.console();
  TextWindow(machine, 1, 23, 80, 25, kBlue, kLightGrey);
  for (int cap = 1; cap <= 11; ++cap) {
    int column = kFunctionKeyColumns[cap - 1];
    // A cap is 6 columns wide and the window 7, so the bottom right corner does not scroll it.
    // Caps in a group stand 5 apart and share an edge: F1 covers 9..14 and F2 starts at 14. The
    // window is not cleared here, which would wipe part of the cap before.
    console.Window(column, 23, column + 6, 25);
    DrawKeyCap(machine, 4);
    console.GotoXY(2, 1);
    console.Write(cap <= 10 ? "F" + std::to_string(cap) : std::string("Esc"));
    console.GotoXY(2, 2);
    console.Write(kFunctionKeyLabels[cap - 1]);
  }
}

void Beep(Machine& machine) {
  machine.ToneOn(444);
  machine.Delay(200);
  machine.ToneOff();
}

void DrawStripes(Machine& machine) {
  Console& console = machine.console();
  // Twelve blocks fill a row of this window; the fourth row takes the cursor after the third
  // stripe.
  console.Window(1, 1, 12, 4);
  console.TextColor(kWhite);
  WriteRepeated(console, glyph::kFullBlock, 12);
  console.TextColor(kLightBlue);
  console.GotoXY(1, 2);
  WriteRepeated(console, glyph::kFullBlock, 12);
  console.TextColor(kLightRed);
  console.GotoXY(1, 3);
  WriteRepeated(console, glyph::kFullBlock, 12);
}

void DrawSmallFlag(Machine& machine) {
  Console& console = machine.console();
  console.Window(1, 1, 6, 3);
  console.TextBackground(kBlue);
  console.TextColor(kWhite);
  // The half block shows the foreground above the background, so one row gives two colours. Six of
  // them fill the row, and the wrap alone brings the cursor to the second.
  WriteRepeated(console, glyph::kUpperHalfBlock, 6);
  console.TextBackground(kLightGrey);
  console.TextColor(kRed);
  WriteRepeated(console, glyph::kUpperHalfBlock, 6);
}

void ShowBanner(Machine& machine) {
  Console& console = machine.console();
  ResetScreen(machine);
  machine.ToneOff();
  DrawFrame(machine, 2, 2, 79, 25, kLightGreen);
  console.GotoXY(17, 1);
  console.Write("RF VHF CHAMPIONSHIP");
  TextWindow(machine, 4, 3, 77, 24, kGreen, kWhite);
  console.GotoXY(13, 2);
  console.Write(" GOOD LUCK IN THE CONTEST!");
  // Drawn last because the stripes cover the frame's top-left corner and part of the green panel.
  DrawStripes(machine);
}

namespace {

constexpr std::size_t kNoticeColumns = 74;

// The rows a notice takes, at most `maxRows`: one notice alone may run on to the second row,
// broken at the last blank that fits, so that a device's name, the reason and what follows all
// show; of several notices each keeps one row.
std::vector<std::string_view> NoticeRows(const std::vector<std::string>& lines,
                                         std::size_t maxRows) {
  std::vector<std::string_view> rows;
  for (std::size_t i = 0; i < lines.size() && i < maxRows; ++i) rows.push_back(lines[i]);
  if (rows.size() == 1 && rows[0].size() > kNoticeColumns) {
    std::string_view whole = rows[0];
    std::size_t cut = whole.rfind(' ', kNoticeColumns);
    if (cut == std::string_view::npos || cut == 0) cut = kNoticeColumns;
    rows = {whole.substr(0, cut), whole.substr(whole[cut] == ' ' ? cut + 1 : cut)};
  }
  for (std::string_view& row : rows) row = row.substr(0, kNoticeColumns);
  return rows;
}

}  // namespace

void ShowNotice(Machine& machine, const std::vector<std::string>& lines, bool acknowledge) {
  Console& console = machine.console();
  TextWindow(machine, 4, 22, 77, 24, kGreen, kYellow);
  // Without the request for a key its row takes a third notice.
  std::vector<std::string_view> rows = NoticeRows(lines, acknowledge ? 2 : 3);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    console.GotoXY(1, static_cast<int>(i) + 1);
    console.Write(rows[i]);
  }
  if (!acknowledge) return;
  console.GotoXY(1, 3);
  console.Write("Any key to continue");
  ReadPcKey(machine);
  console.ClrScr();
}

}  // namespace cwlog
