// Operations that start-up and the main loop call and whose full behaviour is still to be built:
// each does the least that keeps a run going (the keyer keys nothing, the panels show
// nothing) and moves to its own file when it is built.
#pragma once

#include <string_view>

namespace cwlog {

class Program;

void BuildMorseTable(Program& program);
void EditLog(Program& program);
void CalibrateTiming(Program& program);
void PrepareKeyingPort(Program& program);
void GenerateTrainingCalls(Program& program);

// The keyer: keys nothing yet.
void SendMessage(Program& program, std::string_view text, bool pollKeys);
void KeyboardSender(Program& program);
void AutoCq(Program& program);
// Direction 1 one index faster, 2 one slower, 0 no change; then the speed display.
void ChangeSpeed(Program& program, int direction);
void EditSpeed(Program& program);
// `digit` is '0', '1' or '9'.
void EditCutCharacter(Program& program, char digit);
void EditPttDelay(Program& program);
void EditAutoCqPause(Program& program);
void EditSentExchange(Program& program);
void EditMessageTexts(Program& program);

// Panels and dialogs.
void ShowHelp(Program& program);
void DeleteLastQso(Program& program);
void RestoreLastQso(Program& program);

// The simulated caller's answer in TRAINING.
void AnswerOperator(Program& program);

}  // namespace cwlog
