#include "keyer/morse.h"

namespace cwlog {

void BuildMorseTable(Program&) {}
void CalibrateTiming(Program&) {}

}  // namespace cwlog
