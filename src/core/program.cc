#include "core/program.h"

#include <algorithm>

#include "screen/text_window.h"

namespace cwlog {

std::string_view SpeedLabel(int speedIndex) {
  static constexpr std::array<std::string_view, kSpeedCount + 1> kLabels = {
      "",   "48", "46", "44", "42", "40", "38", "36", "34", "32", "30", "28",
      "26", "24", "22", "20", "18", "16", "14", "12", "10", "8",  "6"};
  // An index outside 1..22 takes the nearest label, so 0 reads "48" and 30 reads "6"; the unused
  // element 0 is not reached.
  return kLabels[static_cast<std::size_t>(std::clamp(speedIndex, 1, kSpeedCount))];
}

void AddToExitMessage(ProgramExit& exit, std::string_view note) {
  if (note.empty()) return;
  if (!exit.message.empty()) exit.message += "\n";
  exit.message += note;
}

void EndProgram(Machine& machine, int code, std::string message) {
  ResetScreen(machine);
  throw ProgramExit{code, std::move(message)};
}

void EndProgramWithError(Machine& machine, std::string message) {
  ResetScreen(machine);
  throw ProgramExit{1, std::move(message)};
}

void RefuseLinkedFile(Machine& machine, std::string_view name) {
  EndProgramWithError(machine, "cwlog: " + std::string(name) +
                                   " is a symbolic link. A station's files are kept as plain files "
                                   "under their own names: put the file it names in its place, "
                                   "or start with another call.");
}

void EndProgramOutOfMemory(Machine& machine, std::string_view logName, std::string_view detail) {
  std::string message = "cwlog: the memory ran out, and cwlog cannot go on. " +
                        std::string(logName) + " holds every QSO logged before.";
  if (!detail.empty()) message += "\n" + std::string(detail);
  EndProgramWithError(machine, message);
}

void FailFileOperation(Machine& machine, std::string_view operation, std::string_view name,
                       FileStatus status, std::string_view detail) {
  std::string message =
      "cwlog: cannot " + std::string(operation) + " " + std::string(name) + ": " + status.Reason();
  if (!detail.empty()) message += "\n" + std::string(detail);
  EndProgramWithError(machine, message);
}

}  // namespace cwlog
