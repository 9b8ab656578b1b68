// Writing the log from memory: after a correction (the log editor, deleting or restoring the last
// QSO), every QSO is counted and judged again in log order, and the file gets the head of the
// current setup and one line per QSO, each with its own date and year. The same whole log is
// written when the file under the log's name is no longer the log this run writes (deleted,
// renamed or replaced by hand while it runs), and for a rewrite that still waits for its backup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace cwlog {

class Program;

// Rewrites the log from the in-memory records, after RejudgeLog.
//
// On disk the backup is first made a copy of the log, then the new log replaces it in one
// rename, so that at every instant the log and the backup are each whole. When the backup cannot
// be made the log is not rewritten: the rewrite stays pending (rewritePending), to be tried again
// with the next QSO, the next rewrite and the quit, and the operator is told and has to press a
// key. A file under the log's name that is not the log in use is not copied to the backup (which
// keeps the last log this run wrote) but replaced, and the operator is told so (a key). A new log
// that cannot be written ends the program through FailFileOperation. While it runs,
// "Rewriting Log:" and the running count (shown at most every 20 ms) stand in the log window's
// area, which the caller redraws.
void RewriteLog(Program& program);

// Counts and judges every QSO of memory again in log order after ResetLogTotals: the counters,
// the index of worked calls, every record's points and minute of day are made anew, and the last
// QSO of the log gives the last call, the last sent exchange, the group passed on and the last
// QSO's time. The QSO being entered keeps its own time (nowMinuteOfDay); the QSO before it, which
// its time entry judges against, becomes the new last QSO. Memory only: no file is written.
void RejudgeLog(Program& program);

// The log as memory holds it, line by line into `writer`: the head, then the line of every
// record with its points.
void WriteLogLines(Program& program, LineWriter& writer);
// The same lines, all at once.
std::vector<std::string> LogLinesFromMemory(Program& program);

// For a QSO logged (already in memory) when the file under the log's name is not the log in use
// or a rewrite is pending: the whole log is written from memory, this QSO included, and the
// operator told as RewriteLog tells him. Returns false when the backup of the log in use could
// not be made: the log is left as it was, and the QSO is still to be appended to it. A log in use
// that cannot be written ends the program with `detail`.
bool WriteLogFromMemory(Program& program, std::string_view detail);

// The log as the quit closes it: brought up to date with memory where it is not (a pending
// rewrite, a log deleted, renamed or replaced), without a question. `scoreTable` is the table of
// the log's closing block and of the summary: memory's, or, when the log still lacks a change,
// that of the QSO lines it holds, so that the table agrees with the lines. `note` is what the
// operator is told once the terminal is back ("" when there is nothing to say); `failed` when the
// log lacks what memory holds. A log that cannot be written ends the program through
// FailFileOperation.
struct LogAtQuit {
  bool failed = false;
  std::string note;
  std::vector<std::string> scoreTable;
};
LogAtQuit SettleLogAtQuit(Program& program);

// On a way out other than the quit (a signal, a terminal gone, a fatal error): when the log lacks
// what memory holds, it is written from memory as the quit would, without a question and without
// ending the program, and the log counts as closed. Returns what the operator is told ("" when
// nothing happened).
std::string SaveLogOnExit(Program& program);

}  // namespace cwlog
