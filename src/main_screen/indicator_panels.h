// The small indicators of the CW operating state at the bottom right of the main screen: CQ or
// Search, the logging-style key cap (KOLA or MIRA) and the label of the sender in use; and the
// header cell of the help area on row 1.
#pragma once

namespace cwlog {

class Program;

// cqMode := `cq`; in the KOLA style "  CQ  " or "Search" is shown inside the logging-style cap,
// in the MIRA style nothing is drawn.
void ShowCqSearch(Program& program, bool cq);
// The logging-style cap on rows 23..25, columns 65..76: "ENTER" / "KOLA" with the CQ/Search state,
// or "MIRA".
void ShowLoggingStyle(Program& program);
// "KeyBoard sender:" (white) or "FuncKeys sender:" (light grey) at column 54 of row 22; both are
// 16 characters, so one overwrites the other exactly.
void ShowSenderKind(Program& program, bool keyboard);
// The header cell of the help area: row 1 from column 54 to 80, cleared to blue. With `helpOn`
// the "PgUp ↑ ... PgDwn ↓" legend in yellow from column `left` (54 or 55), ending at column 79;
// otherwise "Alt+H = HELP" in light grey at column 68.
inline constexpr int kHelpHeaderLeft = 54;
void DrawHelpHeader(Program& program, int left, bool helpOn);

}  // namespace cwlog
