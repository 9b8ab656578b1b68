// Logging one QSO from the entry line: the counters and the rate, the dupe judgement, the
// in-memory record and one line appended to the log, which is on disk before the program reads
// the next key.
#pragma once

#include <string>
#include <vector>

namespace cwlog {

class Program;

// Logs the QSO in the entry fields: CountAndWriteQso, then the line is appended to the log with
// one synced append (a log that is missing is created with its head first). A log that cannot be
// written ends the program through FailFileOperation with the file, the reason and the QSO line
// that was lost, so that the operator can note it.
void LogQso(Program& program);

// Completes the received exchange to six digits, fills the call to 10 characters, counts the QSO
// (and in OPERATING and TRAINING its rate slot), judges it, stores its record and adds its log line
// to `logLines`, which the caller writes.
void CountAndWriteQso(Program& program, std::vector<std::string>& logLines);

// The part of logging that every source of QSOs shares (the entry line, an old log read back, a
// rewrite from memory): counts the QSO in `callEntry` (filled to 10) on `band` and `mode`, judges
// it at `nowMinuteOfDay`, stores its record from `dateText` and the time texts when there is
// room, and returns its points character, '1' or '-'. A band that was not recognised (9) is
// counted only in the per-mode counts and the total.
char CountQso(Program& program);

}  // namespace cwlog
