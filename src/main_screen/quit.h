// The quit: the question, the goodbye screen, and the closing of the run's files in their order:
// the station file, then the log's closing block, then the summary's score table, then the
// exports of the log.
#pragma once

namespace cwlog {

class Program;

// Asks "Do you really want to quit?  (Y/N)". Any key but Y returns with the frame line under the
// question redrawn. Y shows the goodbye screen, writes the station file, brings the log up to
// date with memory where it lacks something (SettleLogAtQuit), appends the closing block to the
// log (failures ignored), adds the score table to the summary (recreating its head when the file
// is missing; a failure ends the program), writes the Cabrillo and ADIF files of the log
// (ExportAtQuit: a failure is told, not fatal) and ends the program with what the log and the
// export came to as the message for the terminal: exit code 0, or 1 when the log still lacks a
// correction the screen showed.
void ConfirmQuit(Program& program);

}  // namespace cwlog
