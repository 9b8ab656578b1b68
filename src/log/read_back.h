// Reading an existing log back at start-up: the old QSO lines are read first, the backup is made a
// copy of the old log (which stays in place), and a fresh log with the head of the current setup
// and every QSO line re-formatted and judged anew replaces it in one rename, so the complete log
// stands under its own name at every instant. Counters, index, QSO list, the last call and the
// serial number then continue where the old log stopped.
#pragma once

#include <string>
#include <vector>

namespace cwlog {

class Program;

// Writes the fresh log: the head alone when the station has no log, else the head and the old
// QSO lines re-logged, each exactly as it was logged ('?' in the exchanges kept) but for the
// points, judged anew. QSO lines that cannot be parsed are appended to the station's ".unread"
// file before the fresh log replaces the old one, and the operator is told how many and where (a
// message, then a key). A log that cannot be read, copied to the backup or rewritten ends the
// program through FailFileOperation with the log as it was.
void ReadBackLog(Program& program);

// Parses one QSO line (at most 78 characters) into the entry and time fields and re-logs it,
// adding the re-formatted line of 64 columns to `logLines`. A line in the layout of that line is
// read by its columns; any other is consumed token by token from the front. `dateToken` holds the
// date of the previous line and takes this line's date when its first token begins with a letter
// A..S and holds no ':'. Returns false when the line is dropped (fewer than 12 characters after
// its time). Any text at all is parsed without failing, and a re-formatted line reads back as
// itself.
bool ParseLogLine(Program& program, std::string& line, std::string& dateToken,
                  std::vector<std::string>& logLines);

// Removes the first token of `line` (a run of non-blanks) and the blanks after it.
void SkipToken(std::string& line);

// A QSO line for the reader: longer than 55 characters, and its first ':' at column 19 or later.
bool IsQsoLine(const std::string& line);

}  // namespace cwlog
