#include "core/later_parts.h"

#include "core/program.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

inline constexpr uint8_t kScanAltX = 45;

// Reads one key; Alt+X ends the program.
void ReadKeyOrQuit(Program& program) {
  if (program.machine.ReadKey() == 0 && program.machine.ReadKey() == kScanAltX) {
    EndProgram(program.machine);
  }
}

}  // namespace

void BuildKeyHandlers(Program&) {}
void BuildMorseTable(Program&) {}
void LoadMessageTexts(Program&) {}
void DrawMainScreen(Program& program) {
  Console& console = program.console();
  TextWindow(program.machine, 1, 1, 80, 1, kBlue, kWhite);
  console.GotoXY(8, 1);
  console.Write(program.state.contestName);
  TextWindow(program.machine, 1, 2, 80, 22, kLightGrey, kBlue);
}
void SetMode(Program&, int) {}
void ReadDate(Program&) {}
void EnterDate(Program&) {}
void StepSerial(Program& program, int step, bool) {
  program.state.serialNumber = static_cast<uint16_t>(program.state.serialNumber + step);
}
void ShowRecentQsos(Program&) {}
void ShowPartialMatches(Program&) {}
void EnterQsoTime(Program&) {}
void DispatchKey(Program& program) { ReadKeyOrQuit(program); }
void EditLog(Program&) {}
void RestoreEntryCursor(Program&) {}
void CalibrateTiming(Program&) {}
// Only whether a keying device stands behind the chosen port; the register values come later.
void PrepareKeyingPort(Program& program) {
  program.state.keyingPortAddress =
      program.machine.SelectKeyingPort(program.state.keyingPort) ? program.state.keyingPort : 0;
}
void GenerateTrainingCalls(Program&) {}

}  // namespace cwlog
