// Operations that start-up and the main loop call and whose full behaviour is still to be built:
// each does the least that keeps a run going (the dispatcher ends the program on Alt+X) and moves
// to its own file when it is built.
#pragma once

namespace cwlog {

class Program;

void BuildKeyHandlers(Program& program);
void BuildMorseTable(Program& program);
void LoadMessageTexts(Program& program);
void DrawMainScreen(Program& program);
void SetMode(Program& program, int mode);
void ReadDate(Program& program);
void EnterDate(Program& program);
void StepSerial(Program& program, int step, bool show);
void ShowRecentQsos(Program& program);
void ShowPartialMatches(Program& program);
void EnterQsoTime(Program& program);
void DispatchKey(Program& program);
void EditLog(Program& program);
void RestoreEntryCursor(Program& program);
void CalibrateTiming(Program& program);
void PrepareKeyingPort(Program& program);
void GenerateTrainingCalls(Program& program);

}  // namespace cwlog
