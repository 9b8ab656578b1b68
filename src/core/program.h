// One run of the logger: the machine it runs on and its state, and the ways the program ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/program_state.h"
#include "platform/machine.h"

namespace cwlog {

class Program;

// The operations of the main screen that the subsystems below it call while they run: the keyer
// keeps the clock and the partial matches up to date while it sends, shows CQ or Search and the
// sender in use, the help panel in the keyboard sender, the quit question, and the notices of a
// keying device that failed. The main screen, which stands above every subsystem, fills them in
// at start-up (ConnectMainScreen); until then each does nothing, so a subsystem runs on its own in
// its tests.
struct MainScreenCalls {
  void (*updateClock)(Program&) = [](Program&) {};
  void (*showPartialMatches)(Program&) = [](Program&) {};
  void (*showCqSearch)(Program&, bool cq) = [](Program&, bool) {};
  void (*showSenderKind)(Program&, bool keyboard) = [](Program&, bool) {};
  void (*showHelp)(Program&) = [](Program&) {};
  void (*confirmQuit)(Program&) = [](Program&) {};
  // Shows the machine's notices gathered meanwhile, if any, and waits for the operator to see
  // them; the main screen is whole again afterwards.
  void (*showNotices)(Program&) = [](Program&) {};
};

// The devices the command line names: each one given replaces what the station file keeps (the
// text "none" removes it), and the station file keeps them from then on.
struct DeviceOptions {
  // --rig, --rig-device, --rig-speed; a radio given anew takes its device, speed and
  // --rig-follow-only from this command line alone.
  std::optional<std::string> rig, rigDevice, rigSpeed;
  bool rigFollowOnly = false;
  // --winkey, --cwdaemon; the one given last becomes the keying port.
  std::optional<std::string> winkey, cwdaemon;
  int keyerPort = 0;  // kPortWinkey, kPortCwdaemon, or 0 for neither
};

class Program {
 public:
  explicit Program(Machine& m) : machine(m) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Console& console() { return machine.console(); }

  Machine& machine;
  ProgramState state;
  MainScreenCalls mainScreen;
  DeviceOptions deviceOptions;
};

// Adds `note` on a line of its own after the message of `exit`; nothing when it is empty.
void AddToExitMessage(ProgramExit& exit, std::string_view note);
// Resets the screen and ends the program with `code`; a non-empty `message` is printed once the
// terminal is restored.
[[noreturn]] void EndProgram(Machine& machine, int code = 0, std::string message = {});
// Resets the screen and ends the program with exit code 1 and `message`, printed once the terminal
// is restored: a start that cannot go on (the station in use, a log that is not a file).
[[noreturn]] void EndProgramWithError(Machine& machine, std::string message);
// Ends the program with exit code 1 because `name`, a file of the station, is a symbolic link:
// the station's files are kept as plain files under their own names, so a rewrite would replace
// the link (the file it names going stale) and an append would write through it.
[[noreturn]] void RefuseLinkedFile(Machine& machine, std::string_view name);
// Ends the program with exit code 1 because the machine's memory ran out (an allocation failed):
// the message says that every QSO logged before stands in `logName`, followed by `detail` when
// given (the QSO that was being logged).
[[noreturn]] void EndProgramOutOfMemory(Machine& machine, std::string_view logName,
                                        std::string_view detail = {});
// Ends the program after a file operation failed that it cannot go on without: the screen is
// reset and the message (printed once the terminal is restored) names the operation, the file and
// the reason, followed by `detail` when given (the data that could not be written, for example).
[[noreturn]] void FailFileOperation(Machine& machine, std::string_view operation,
                                    std::string_view name, FileStatus status,
                                    std::string_view detail = {});

}  // namespace cwlog
