// Rewriting the log from memory after a correction (the log editor, deleting or restoring the last
// QSO): every QSO is counted and judged again in log order, and the file gets the head of the
// current setup and one line per QSO, each with its own date and year.
#pragma once

namespace cwlog {

class Program;

// Rewrites the log from the in-memory records and then the overflow lines (the QSOs memory does
// not hold, written back as they were logged but for their points), after ResetLogTotals: the
// counters, the index of worked calls, every record's points and minute of day are made anew, and
// the last QSO of the log gives the last call, the last sent exchange, the group passed on and
// the last QSO's time. The QSO being entered keeps its own time (nowMinuteOfDay); the QSO before
// it, which its time entry judges against, becomes the new last QSO.
//
// On disk the backup is first made a copy of the log, then the new log replaces it in one
// rename, so that at every instant the log and the backup are each whole. When the backup cannot
// be made the log is not rewritten: the operator is told (the correction stays in memory and
// goes into the log with the next rewrite) and has to press a key. A new log that cannot be
// written ends the program through FailFileOperation with the log as it was. While it runs,
// "Rewriting Log:" and the running count stand in the log window's area, which the caller redraws.
void RewriteLog(Program& program);

}  // namespace cwlog
