// The run of the logger: start-up, then the main loop that runs one QSO per iteration for ever.
// The main screen stands above every subsystem, and this is where their steps are put in order:
// start-up runs the tables and files, the setup dialog and what its run mode needs, and an
// iteration reads keys through the dispatcher, then opens the log editor or logs the QSO.
#pragma once

#include <cstddef>

#include "core/program.h"

namespace cwlog {

// Start-up, then the main loop for ever; returns only by ProgramExit.
[[noreturn]] void RunProgram(Program& program);

// Fills the program's MainScreenCalls with the main screen's operations, so that the subsystems
// below it (the keyer) keep the main screen up to date while they run; EnterMainScreen does it
// first.
void ConnectMainScreen(Program& program);
// The machine's notices gathered during the run (a keying device that failed), in the log window
// in yellow on red with "Any key to continue"; the log window is drawn again after the key.
void ShowRunNotices(Program& program);

// Console set-up, the key handler table, the banner, the memory check, the tables and files read
// at start-up, the setup dialog and what its run needs, then the main screen.
void StartUp(Program& program);
// The setup dialog, then what the run it chose needs before the main screen: the keying port
// when the dialog did not prepare it, by run mode the timing, the station list or the training
// calls and the mistakes list, the summary head, the old log read back, and `serialNumber` left
// one below the serial to send next.
void SetUpRun(Program& program);
// From the run the setup prepared to the main screen: its operations connected for the
// subsystems (ConnectMainScreen), the machine's notices acknowledged, the
// screen and the mode panels drawn, the date read (in WRITELOG offered from the last QSO read back
// and typed by the operator), the rate window emptied, and the first iteration asked to take the
// serial as a logged QSO would.
void EnterMainScreen(Program& program);
// One QSO: reset what the previous iteration asked for, read keys until an action leaves a loop
// request, then run the log editor (with the full redraw of the clock set; the next iteration
// redraws the log window) or log the QSO as requested. When the program ends in it other than by
// the quit, a log that lacks what memory holds is written first (SaveLogOnExit).
void RunMainIteration(Program& program);
// The end of an iteration that logs its QSO: lastLoggedCall and lastSentExchange are taken, the
// received exchange is completed to six digits, in TRAINING the mistake lines are written, then
// LogQso counts and writes the QSO; its second exchange group becomes passOnGroup and its hour and
// minute the last QSO's time.
void LogEnteredQso(Program& program);
// The first step of an iteration; `previous` is the request that ended the one before.
void BeginIteration(Program& program, LoopRequest previous);
// Ends the program when too little memory is free to start with; the log itself has no fixed
// size, only the memory the machine gives it limits it.
void CheckMemory(Program& program);
// Ends the program with the directory and the reason when no file can be created in it: every
// file of the run (log, summary, station file) lives there, and the operator should know before
// typing the setup.
void CheckDirectoryWritable(Program& program);

// Minimum free memory to start.
inline constexpr std::size_t kMinimumFreeMemory = 240000;

}  // namespace cwlog
