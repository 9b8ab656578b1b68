// The time entry of WRITELOG, where a paper log is typed in: the operator types the hour and
// minute of each QSO into the clock fields of the entry line (row 21, hour at columns 11..12,
// minute at 14..15; the seconds stay "00"). The previous QSO's hour is filled in and the cursor
// starts in the minute field, so two digits finish a time; a minute earlier than the previous
// QSO's within the same hour advances the hour by one, with a beep, and a QSO in the hour 00
// after one in the hour 23 moves the date on to the next day.
#pragma once

#include <cstddef>

namespace cwlog {

class Program;

// The working state of one time entry, shared by the two field editors.
struct TimeEntry {
  int field = 2;  // 1 the hour, 2 the minute
  bool done = false;
  std::size_t position = 1;  // cursor within the field, 1..3
};

// Lets the operator type the current QSO's time. Returns once a real time (00..23 : 00..59) is
// finished, or when a band, mode or log-editor key has set loopRequest; the quit confirmation
// may end the program. The time is judged against the QSO before this one (previousQsoTime),
// however often it is typed again before the QSO is logged. A finished time becomes the time
// typed last (lastQsoHourText, lastQsoMinuteText) and moves the date on or back when it passes
// midnight or no longer does; an entry left early leaves the time typed last as it was, so that
// it starts again as before.
void EnterQsoTime(Program& program);
// The hour editor: digits make only the hours 00..23; Tab, Enter or Space, two digits, or Right
// past the end move to the minute.
void EditHour(Program& program, TimeEntry& entry);
// The minute editor: digits make only the minutes 00..59; two digits, Tab, Enter or Space finish
// the time; Backspace or Left at its first column move to the hour.
void EditMinute(Program& program, TimeEntry& entry);

}  // namespace cwlog
