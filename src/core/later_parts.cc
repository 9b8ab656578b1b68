/*
 * Bodies that return at once and leave the program state as it was, so that start-up and the main
 * loop can call them. PrepareKeyingPort alone has an effect: it sets the keying address.
 */
#include "core/later_parts.h"

#include "core/program.h"

namespace cwlog {
void BuildMorseTable(Program&) {}
void EditLog(Program&) {}
void CalibrateTiming(Program&) {}
// Only whether a keying device stands behind the chosen port; the register values come later.
void PrepareKeyingPort(Program& program) {
  // The port's own index, not 0, serves as the address; a refused port gets 0, which means that
  // nothing is written.
  program.state.keyingPortAddress =
      program.machine.SelectKeyingPort(program.state.keyingPort) ? program.state.keyingPort : 0;
}
void GenerateTrainingCalls(Program&) {}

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
void DeleteLastQso(Program&) {}
void RestoreLastQso(Program&) {}

void AnswerOperator(Program&) {}

}  // namespace cwlog
