// The log editor: corrects logged QSOs in place, in the area of the log window. The operator moves
// over the QSOs in memory, edits a QSO's row as text (band, mode, time, call, exchanges) or empties
// its call to delete it; a changed row is taken apart and stored as soon as the cursor leaves it,
// or refused and kept as it was when its fields do not fit, and the log is rewritten from memory
// once, when the editor is left after a change.
#pragma once

#include <string>
#include <string_view>

#include "core/short_string.h"

namespace cwlog {

class Program;

// Runs the editor until Enter, Esc, Alt+E, Alt+X or Down on the last QSO; the caller guarantees
// qsoCount > 0. After a change it rewrites the log (RewriteLog); then the serial goes down by one
// for each time the last QSO of the log was deleted, else stays, and the sent exchange is shown
// again. The caller redraws the log window. A row that cannot be stored (TakeApart's refusal) is
// shown as it was with the reason on the row above the list, and the cursor stays on it, whatever
// key left it. Ended from outside (a signal, a terminal gone), it writes the corrections stored
// so far into the log (SaveLogOnExit) before the program ends.
void EditLog(Program& program);

// The fields of an edited row as they will be stored, taken apart token by token: band (3), mode
// (2), hour, minute and second (2 each, from the time "12:34:56"), call (10) and the two
// exchanges, completed to six characters ("000000" when empty).
//
// The QSO is deleted (`deletes`) only when its call is gone: the row is empty, or after band, mode
// and time no more than two tokens of figures stand where the call and the exchanges were. A row
// whose fields do not fit is refused (`refusal` says why) so that no QSO goes by accident: band,
// mode and time must be one of the eight band names, CW, SB or FM, and hh:mm:ss of a time of day;
// the call must hold a letter and a figure ('?' counts) and at most 10 characters; an exchange is 1
// to 6 figures (or '?'). A field that stands as it did in `rowText`, the QSO's row before the
// edit, is taken as it is. With one exchange left, the one that stands as before is that exchange
// and the other was emptied; one that was changed as well cannot be told apart, and is refused.
struct EditedQso {
  std::string band, mode, hour, minute, second, call;
  ShortString<6> sent, received;
  bool deletes = false;
  std::string refusal;
};
EditedQso TakeApart(std::string_view editText, std::string_view rowText);

}  // namespace cwlog
