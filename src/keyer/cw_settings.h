// The CW settings changed while the contest runs: the sending speed stepped by a key or typed,
// the characters sent for 0, 1 and 9, the PTT delay, the AUTO-CQ pause and the sent exchange.
// Each dialog draws over a few cells of the status rows 21 and 22, edits one value, applies it at
// once (Esc is no cancel), restores what it covered and puts the cursor back in the entry line.
#pragma once

#include <string>
#include <string_view>

namespace cwlog {

class Program;

inline constexpr int kFaster = 1;
inline constexpr int kSlower = 2;

// Direction kFaster one index faster (at least 1), kSlower one slower (at most 22), 0 no change;
// then the speed display ("22 WpM" at columns 71..78 of row 22).
void ChangeSpeed(Program& program, int direction);
// Alt+S: the speed typed as words per minute over the speed display; the first digit typed
// replaces the speed shown, unless an editing key (Backspace, Del, the arrows, Home, End) came
// first. An odd value goes one down, values are kept within 6..48, an empty text changes nothing.
void EditSpeed(Program& program);
// Alt+0, Alt+1, Alt+9 (`digit` '0', '1' or '9'): the character sent for that digit in the
// exchange ('0', 'O' or 'T'; '1' or 'A'; '9' or 'N'), changed with each key until Enter or Esc.
void EditCutCharacter(Program& program, char digit);
// Alt+L: the PTT delay in milliseconds (at most 500), scaled to delay counts.
void EditPttDelay(Program& program);
// Alt+A: the AUTO-CQ pause, 1..9 seconds, scaled to the delay counts of its hundredth.
void EditAutoCqPause(Program& program);
// Alt+N: the exchange to send, typed over its display; at least two digits confirm it, and it is
// completed to six (CompleteExchange), whose second group becomes the serial number.
void EditSentExchange(Program& program);

// The half-baud line (columns 54..`right` of row 21, blue): cleared, and "Half-baud sending" in
// `colour` while half-baud sending is on; the cursor goes back to the entry line.
void DrawHalfBaudLine(Program& program, int right, int colour);

// Two to six digits completed to six: two groups, the first with half of the digits (the smaller
// half for an odd count), each given leading zeros up to three: "12" is "001002", "12345" is
// "012345".
std::string CompleteExchange(std::string_view digits);

}  // namespace cwlog
