// The log editor: corrects logged QSOs in place, in the area of the log window. The operator moves
// over the QSOs in memory, edits a QSO's row as text (band, mode, time, call, exchanges) or empties
// its call to delete it; a changed row is taken apart and stored as soon as the cursor leaves it,
// and the log is rewritten from memory once, when the editor is left after a change.
#pragma once

#include <string>
#include <string_view>

#include "core/short_string.h"

namespace cwlog {

class Program;

// Runs the editor until Enter, Esc, Alt+E, Alt+X or Down on the last QSO; the caller guarantees
// qsoCount > 0. After a change it rewrites the log (RewriteLog); then the serial goes down by one
// when the last QSO of the log was deleted, else stays, and the sent exchange is shown again. The
// caller redraws the log window.
void EditLog(Program& program);

// Takes the next token off the front of `text`: leading blanks go, the token runs up to the next
// blank (which stays) and is removed; at most its first 10 characters are returned.
std::string NextToken(std::string& text);

// The fields of an edited row as they will be stored, taken apart token by token: band (3), mode
// (2), hour, minute and second (2 each, from the time "12:34:56"), call (10) and the two
// exchanges, completed to six characters ("000000" when empty). `deletes` is set when the call
// sorts before "1" (empty, or beginning with a blank, '/' or '0'), and also when a token of figures
// and '?' alone stands in the call's place with no more than one token after it: the call was
// emptied and the sent exchange moved up into its place, whatever figure it begins with.
struct EditedQso {
  std::string band, mode, hour, minute, second, call;
  ShortString<6> sent, received;
  bool deletes = false;
};
EditedQso TakeApart(std::string_view editText);

}  // namespace cwlog
