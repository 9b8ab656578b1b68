#include "training/callers.h"

namespace cwlog {

void GenerateTrainingCalls(Program&) {}
void AnswerOperator(Program&) {}

}  // namespace cwlog
