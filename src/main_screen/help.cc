#include "main_screen/help.h"

#include <array>
#include <string>

#include "core/entry_fields.h"
#include "core/program.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

constexpr int kHelpLeft = 53, kHelpTop = 2, kHelpRight = 80;

// The key list, lines 1..50; \x18 and \x19 are the up and down arrows.
constexpr std::array<std::string_view, kHelpLineCount> kHelpLines = {
    "Alt+A   Set AUTO-CQ delay",
    "Alt+B/V Bands \x18\x19",
    "Alt+C   Set CQ/S&P",
    "Alt+D   Check Call",
    "Alt+E   Edit Log",
    "Alt+H   Help On/Off",
    "Alt+K   Keyboard On/Off",
    "Alt+L   Set PTT Delay",
    "Alt+M   New Mode",
    "Alt+N   Edit SENT number",
    "Alt+S   Edit CW speed",
    "Alt+T   Edit CW MSGs",
    "Alt+U   Undelete last QSO",
    "Alt+W   Clear QSO window",
    "Alt+X   Exit program",
    "Alt+Y   Delete last QSO",
    "Alt+0   Edit sending \"0\"",
    "Alt+1   Edit sending \"1\"",
    "Alt+9   Edit sending \"9\"",
    "Alt+F1  Bands \x19",
    "Alt+F2  Bands \x18",
    "Alt+F9  CW speed \x19",
    "Alt+F10 CW speed \x18",
    "Ctrl+D  New date",
    "Ctrl+S  Sound On/Off",
    "Ctrl+T  Set UTC",
    "Ctrl+W  Clear QSO window",
    "  \x18     Edit Log",
    "Shift+Tab  KOLA/MIRA stil",
    "Ctrl+Enter Logging QSO",
    "           (no sending)",
    "Ctrl+PgUp  Inc Sent_NR",
    "Ctrl+PgDwn Dec Sent_NR",
    "Ctrl+F1/F2 New Mode",
    "Ctrl+F9    Stn's CW \x19",
    "Ctrl+F10   Stn's CW \x18",
    // The one blank line of the list names the export key, so the pages stay as they are.
    "Alt+R   Export CBR+ADIF",
    "F1-F9  Sending CW texts",
    " F10   CQ AutoSender",
    "Shift+",
    "F1-F10 Sending CW texts",
    " Ins   Send STN + NR",
    "  \x19    Send STN + NR",
    "  +    Send \"TU\"+Own call",
    "        and logging",
    "  -    Send \"TU\"+ NR",
    "        and logging",
    "  \\    Send \"?\"",
    "  *    Half-baud send",
    " Esc   STOP Sending",
};

}  // namespace

// The returned view points into string literals, so it stays valid for the whole run.
std::string_view HelpLine(int number) {
  if (number < 1 || number > kHelpLineCount) return {};
  return kHelpLines[static_cast<std::size_t>(number - 1)];
}

void ShowHelp(Program& program) {
  Console& console = program.console();
  TextWindow(program.machine, kHelpLeft, kHelpTop, kHelpRight, kHelpTop + kHelpRows - 1, kLightGrey,
             kBlack);
  for (int i = 1; i <= kHelpRows; ++i) {
    console.GotoXY(1, i);
    // The leading blank and at most 25 characters take 26 of the window's 28 columns, so no line
    // reaches the right edge.
    console.Write(" " + std::string(HelpLine(program.state.loop.helpTopLine + i)));
  }
  RestoreEntryCursor(program);
}

}  // namespace cwlog
