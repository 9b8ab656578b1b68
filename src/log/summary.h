// The end of a run: the quit question, the goodbye screen, the closing block of the log, and the
// summary file (SummaryFileName) with the station's head and the score table. The summary is
// created with its head at every start; the quit adds the score table of the whole log.
#pragma once

#include <string>
#include <vector>

namespace cwlog {

class Program;
struct ProgramState;

// Asks "Do you really want to quit?  (Y/N)". Any key but Y returns with the frame line under the
// question redrawn. Y shows the goodbye screen, writes the station file, appends the closing block
// to the log (failures ignored), adds the score table to the summary (recreating its head when the
// file is missing; a failure ends the program) and ends the program with exit code 0.
void ConfirmQuit(Program& program);

// Appends the lines of the score table, from the counters as they stand, to `lines`.
void WriteScoreTable(const ProgramState& s, std::vector<std::string>& lines);

// The head of the summary: contest, station, name, team, the address lines that are not empty,
// e-mail, equipment, antennae and comments.
std::vector<std::string> SummaryHeadLines(const ProgramState& s);
// Creates the summary (an existing one is replaced) holding its head, in one rewrite; a failure
// ends the program.
void WriteSummaryHead(Program& program);

}  // namespace cwlog
