// The simulated stations of TRAINING: the calls generated at start-up, and the caller that
// answers the operator in Morse with its own call, pitch and speed.
#pragma once

namespace cwlog {

class Program;

// Not built yet: generates no call.
void GenerateTrainingCalls(Program& program);
// The simulated caller's answer to what the operator sent. Not built yet: answers nothing.
void AnswerOperator(Program& program);

}  // namespace cwlog
