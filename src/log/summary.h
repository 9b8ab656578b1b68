// The closing of a run's files: the closing block of the log, and the summary file
// (SummaryFileName) with the station's head and the score table. The summary is created with its
// head at every start; the quit adds the score table of the whole log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cwlog {

class Program;
struct LogTotals;
struct StationData;

// Appends the lines of the score table, from the counters as they stand, to `lines`.
void WriteScoreTable(const LogTotals& log, std::vector<std::string>& lines);

// The head of the summary: contest, station (`ownCall`), name, team, the address lines that are
// not empty, e-mail, equipment, antennae and comments.
std::vector<std::string> SummaryHeadLines(const StationData& station, std::string_view ownCall);
// Creates the summary (an existing one is replaced) holding its head, in one rewrite; a failure
// ends the program.
void WriteSummaryHead(Program& program);

// "<END-OF-LOG>", the score table and "<END-OF-FILE>" at the end of the log; a log that is missing
// is not created. Nothing is reported when it fails: the next start reads the QSOs back without
// the block.
void CloseContestLog(Program& program);
// Adds the score table to the summary, followed by the lines of `trainingScore` (the score of a
// pile-up). The file is read and written back whole in one rewrite, so a crash leaves either the
// head alone or the head with the table. A summary that is missing (or cannot be read) is begun
// again with its head; a failure to write it ends the program.
void AddScoreTableToSummary(Program& program, const std::vector<std::string>& trainingScore = {});

}  // namespace cwlog
