#include "keyer/keying_port.h"

#include "core/program.h"

namespace cwlog {

void PrepareKeyingPort(Program& program) {
  program.state.keyingPortAddress =
      program.machine.SelectKeyingPort(program.state.keyingPort) ? program.state.keyingPort : 0;
}

}  // namespace cwlog
