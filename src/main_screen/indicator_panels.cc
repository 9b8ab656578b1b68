/*
 * Draws the CW state indicators and the help header, each in its own window, so GotoXY positions
 * count from that window's corner. ShowLoggingStyle calls ShowCqSearch to fill the middle row of
 * the KOLA cap, and the two share cqMode and loggingStyle.
 */
#include "main_screen/indicator_panels.h"

#include <string>

#include "core/entry_fields.h"
#include "core/program.h"
#include "screen/text_window.h"

namespace cwlog {

void ShowCqSearch(Program& program, bool cq) {
  ProgramState& s = program.state;
  // Stored before the MIRA return, so a later change to KOLA shows the current state.
  s.loop.cqMode = cq;
  if (s.loop.loggingStyle == LoggingStyle::kMira) return;
  TextWindow(program.machine, 68, 24, 74, 24, kBlue, kWhite);
  program.console().Write(cq ? "  CQ  " : "Search");
  RestoreEntryCursor(program);
}

void ShowLoggingStyle(Program& program) {
  ProgramState& s = program.state;
  Console& console = program.console();
  TextWindow(program.machine, 65, 23, 78, 25, kBlue, kLightGrey);
  DrawKeyCap(program.machine, 10);
  if (s.loop.loggingStyle == LoggingStyle::kKola) {
    console.GotoXY(2, 1);
    console.Write("ENTER");
    console.GotoXY(7, 3);
    console.Write("KOLA");
    // Comes after the labels, because it opens its own window and their positions count from the
    // cap's.
    ShowCqSearch(program, s.loop.cqMode);
  } else {
    console.GotoXY(7, 3);
    console.Write("MIRA");
  }
  RestoreEntryCursor(program);
}

void ShowSenderKind(Program& program, bool keyboard) {
  Console& console = program.console();
  console.Window(54, 22, 80, 22);
  console.TextBackground(kBlue);
  console.TextColor(keyboard ? kWhite : kLightGrey);
  console.Write(keyboard ? "KeyBoard sender:" : "FuncKeys sender:");
  RestoreEntryCursor(program);
}

// Leaves the cursor in the header window, unlike the other functions here, so the caller has to
// put it back. For the legend, `left` must not exceed 67, or the gap turns negative before the
// unsigned conversion.
void DrawHelpHeader(Program& program, int left, bool helpOn) {
  Console& console = program.console();
  // The whole cell is cleared whatever `left` is, so that a legend drawn from column 54 leaves
  // nothing behind when one from column 55 replaces it.
  TextWindow(program.machine, kHelpHeaderLeft, 1, 80, 1, kBlue, helpOn ? kYellow : kLightGrey);
  if (!helpOn) {
    console.GotoXY(68 - kHelpHeaderLeft + 1, 1);
    console.Write("Alt+H = HELP");
    return;
  }
  // "PgUp ↑", the gap, "PgDwn ↓": 13 characters besides the gap, ending at column 79.
  std::size_t gap = static_cast<std::size_t>(79 - left + 1 - 13);
  // The gap is 13 for `left` 54 and 12 for 55; the text starts at window column 1 or 2.
  console.GotoXY(left - kHelpHeaderLeft + 1, 1);
  console.Write(std::string("PgUp ") + glyph::kUpArrow + std::string(gap, ' ') + "PgDwn " +
                glyph::kDownArrow);
}

}  // namespace cwlog
