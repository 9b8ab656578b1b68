// One run of the logger: the machine it runs on and its state, start-up, the main loop that runs
// one QSO per iteration, and the ways the program ends.
#pragma once

#include <string>
#include <string_view>

#include "core/program_state.h"
#include "platform/machine.h"

namespace cwlog {

class Program {
 public:
  explicit Program(Machine& m) : machine(m) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Console& console() { return machine.console(); }

  Machine& machine;
  ProgramState state;
};

// Start-up, then the main loop for ever; returns only by ProgramExit.
[[noreturn]] void RunProgram(Program& program);

// Console set-up, the key handler table, the banner, the memory check, the tables and files read
// at start-up, the setup dialog, the main screen and, in WRITELOG, the date entry.
void StartUp(Program& program);
// One QSO: reset what the previous iteration asked for, read keys until an action leaves a loop
// request, then run the log editor or log the QSO as requested.
void RunMainIteration(Program& program);
// The first step of an iteration; `previous` is the request that ended the one before.
void BeginIteration(Program& program, LoopRequest previous);
// Sets qsoCapacity from the free memory, or ends the program when there is too little.
void CheckMemory(Program& program);
// Ends the program with the directory and the reason when no file can be created in it: every
// file of the run (log, summary, station file) lives there, and the operator should know before
// typing the setup.
void CheckDirectoryWritable(Program& program);

// Minimum free memory to start, and the memory one QSO record is allowed.
inline constexpr std::size_t kMinimumFreeMemory = 240000;
inline constexpr std::size_t kBytesPerQso = 48;

// Resets the screen and ends the program with `code`.
[[noreturn]] void EndProgram(Machine& machine, int code = 0);
// Resets the screen and ends the program with exit code 1 and `message`, printed once the terminal
// is restored: a start that cannot go on (the station in use, a log that is not a file).
[[noreturn]] void EndProgramWithError(Machine& machine, std::string message);
// Ends the program after a file operation failed that it cannot go on without: the screen is
// reset and the message (printed once the terminal is restored) names the operation, the file and
// the reason, followed by `detail` when given (the data that could not be written, for example).
[[noreturn]] void FailFileOperation(Machine& machine, std::string_view operation,
                                    std::string_view name, FileStatus status,
                                    std::string_view detail = {});

}  // namespace cwlog
