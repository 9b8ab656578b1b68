// Undoing the most recent logging: the last QSO of the log deleted and set aside, and the QSO set
// aside restored at the end of the log. Both rewrite the log from memory, so the file, the
// counters, the dupes and the points stay in step, and both move the serial number with them.
// The log window is the main screen's: the caller redraws it afterwards.
#pragma once

namespace cwlog {

class Program;

// Deletes the last QSO of the log and sets it aside in deletedQsoRecord, whole with its year (a
// second deletion replaces the first). Then RewriteLog; shownMinute := 60, so that the clock
// redraws its minute at its next tick; and the serial one lower (not below 1), shown with the sent
// exchange made of the new last QSO's group. The caller guarantees qsoCount > 0.
void DeleteLastQso(Program& program);

// Puts the QSO set aside back at the end of the log, after any QSO logged since, to be judged
// there anew. Then RewriteLog; shownMinute := 60; and the serial
// one higher, shown. Returns false, changing nothing, when no QSO is set aside; afterwards none is.
bool RestoreLastQso(Program& program);

}  // namespace cwlog
