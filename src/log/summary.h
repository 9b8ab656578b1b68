// The closing of a run's files: the closing block of the log, and the summary file
// (SummaryFileName) with the station's head and the score table. The summary is created with its
// head at every start; the quit adds the score table of the whole log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cwlog {

class Program;
struct LogCounters;
struct StationData;

// Appends the lines of the score table, from the counters as they stand, to `lines`.
void WriteScoreTable(const LogCounters& log, std::vector<std::string>& lines);
// The counters of the QSO lines of a whole log as they are written: each counted on its band and
// mode, a point for each whose points are "1". Nothing is judged again.
LogCounters TotalsOfLogLines(const std::vector<std::string>& lines);

// The head of the summary: contest, station (`ownCall`), name, team, the address lines that are
// not empty, e-mail, equipment, antennae and comments.
std::vector<std::string> SummaryHeadLines(const StationData& station, std::string_view ownCall);
// Creates the summary (an existing one is replaced) holding its head, in one rewrite; a failure
// ends the program.
void WriteSummaryHead(Program& program);

// "<END-OF-LOG>", `scoreTable` (WriteScoreTable) and "<END-OF-FILE>" at the end of the log in use;
// a log that is missing, or not the one this run wrote, is not written to. Nothing is reported
// when it fails: the next start reads the QSOs back without the block.
void CloseContestLog(Program& program, const std::vector<std::string>& scoreTable);
// Adds `scoreTable` to the summary. The file is read and written back whole in one rewrite, so
// a crash leaves either the head alone or the head with the table. A summary that is missing (or
// cannot be read) is begun again with its head; a failure to write it ends the program.
void AddScoreTableToSummary(Program& program, const std::vector<std::string>& scoreTable);

}  // namespace cwlog
