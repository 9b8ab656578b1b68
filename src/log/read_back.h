// Reading an existing log back at start-up: the old QSO lines are read first, the backup is made a
// copy of the old log (which stays in place), and a fresh log with the head of the current setup
// and every QSO line re-formatted and judged anew replaces it in one rename, so the complete log
// stands under its own name at every instant. Counters, index, QSO list, the last call and the
// serial number then continue where the old log stopped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "log/log_line.h"

namespace cwlog {

class Program;

// Writes the fresh log: the head alone when the station has no log, else the head and the old
// QSO lines re-logged, each exactly as it was logged ('?' in the exchanges kept) but for the
// points, judged anew. QSO lines that cannot be parsed, and the other lines that stand among the
// QSO lines but are none (a line edited by hand past reading, a note), are appended to the
// station's ".unread" file before the fresh log replaces the old one, and the operator is told
// how many and where (a message, then a key). A log that cannot be read, copied to the backup or rewritten ends the
// program through FailFileOperation with the log as it was.
void ReadBackLog(Program& program);

// Takes one QSO line (at most 78 characters) apart into the entry and time fields (ParseQsoLine)
// and re-logs it into memory (StoreQso); the fresh log gets its line of 64 columns from the
// record. `dateToken` holds the
// date of the previous line and takes this line's date when it begins with a letter A..S and
// holds no ':'. Returns false when the line is dropped (fewer than 12 characters after its time).
// Any text at all is parsed without failing, and the re-formatted line reads back at the next
// start as itself: every field is written as one token (the call and the date up to a blank, a
// time that is not hh:mm:ss as the numbers of its parts).
bool ParseLogLine(Program& program, std::string_view line, std::string& dateToken);

}  // namespace cwlog
