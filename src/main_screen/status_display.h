// The main screen and its live parts: the clock with the once-a-minute refresh that hangs on it,
// the QSOs-per-hour rate, the log window with the last 17 QSOs, the partial-match window with the
// dupe report, band and mode with their panels, and the date (read from the system, or typed in
// WRITELOG). The sent exchange beside the call field is drawn with the entry fields (StepSerial).
#pragma once

#include <string_view>

namespace cwlog {

class Program;

// Partial matches shown at most: two columns of 19 in the window's columns 53..80.
inline constexpr int kMaxShownMatches = 38;

// The title bar, the log frame and its title, the flag and the fixed texts of the entry line.
void DrawMainScreen(Program& program);
// Reads the time of day and redraws the parts of the clock that changed; when the minute changes
// (or fullRedraw is set) also the rate, the log window and the partial matches. Leaves the cursor
// in the active entry field.
void UpdateClock(Program& program);
// The rate over the ten minutes before the current one (nowMinuteOfDay, counted in rateSlot):
// when that minute has begun since the rate was last shown, the rate is taken and the minute's
// slot starts at 0; within the minute the same rate is shown again, and the slot keeps counting.
void ShowRate(Program& program);
// The log window: the newest 17 QSOs, the newest on the bottom row; in OPERATING and TRAINING
// those still within the dupe period in white.
void ShowRecentQsos(Program& program);
// Lists the index calls that contain the typed call (two characters or more), sets completionCall
// when exactly one matches and isDupe when the typed call was worked within the dupe period, with
// the dupe report and " DUPE " in the warning cell.
void ShowPartialMatches(Program& program);
// Steps serialNumber by +1, -1 or 0 within 1..999 and recomposes sentExchange as passOnGroup
// followed by the three-digit serial; with `show` it is redrawn at columns 31..36 of row 21.
void StepSerial(Program& program, int step, bool show);
// Direction 1 the previous band, 2 the next (both wrap within 1..8, from any value), 0 none;
// draws the band name. The band is one of the eight real bands afterwards.
void StepBand(Program& program, int direction);
// Mode 1..3 selects it, 0 keeps it; draws the mode and, in CW only, the function-key bar and the
// CW indicators (other modes blank them and switch half-baud off).
void SetMode(Program& program, int mode);
// dateText ("AUG.02") and yearText from the system date.
void ReadDate(Program& program);
// The date editor of WRITELOG: the operator types "MMM.DD.YYYY"; Enter, Esc or Alt+N finish it
// only on a real date (a month name of the table, a day that month has, a four-digit year).
void EnterDate(Program& program);
// Moves dateText and yearText one day on (`step` +1) or back (-1), across the ends of months and
// years and February 29 of leap years. A text that is not a calendar date, or a year that would
// leave four digits, is left as it is.
void StepDate(Program& program, int step);

// The radio, while one is read: its frequency in kHz on row 2 between the log's title and the
// rate (in red when it lies outside the eight bands, "no radio" in red while the radio does not
// answer) and, while it does not answer, why, on the bottom line of the log frame, which is whole
// again once it answers. Nothing without a radio.
void ShowRadioStatus(Program& program);
// Takes the radio's newest reading: the band and the mode follow the radio's, and what is shown
// of the radio is drawn anew when it changed.
void FollowRadio(Program& program);

}  // namespace cwlog
