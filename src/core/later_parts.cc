#include "core/later_parts.h"

#include "core/program.h"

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

void BuildMorseTable(Program&) {}
void LoadMessageTexts(Program&) {}
void LoadStationList(Program&) {}
void SetupDialog(Program& program) {
  ReadKeyOrQuit(program);
  program.state.serialNumber = 0;
}
void EnterQsoTime(Program&) {}
void EditLog(Program&) {}

void SendMessage(Program&, std::string_view, bool) {}
void KeyboardSender(Program&) {}
void AutoCq(Program&) {}
void ChangeSpeed(Program&, int) {}
void EditSpeed(Program&) {}
void EditCutCharacter(Program&, char) {}
void EditPttDelay(Program&) {}
void EditAutoCqPause(Program&) {}
void EditSentExchange(Program&) {}
void EditMessageTexts(Program&) {}

void ShowHelp(Program&) {}
void CheckCall(Program&) {}
void DeleteLastQso(Program&) {}
void RestoreLastQso(Program&) {}
void ConfirmQuit(Program& program) { EndProgram(program.machine, 0); }

void AnswerOperator(Program&) {}

}  // namespace cwlog
