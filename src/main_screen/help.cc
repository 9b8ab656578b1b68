#include "main_screen/help.h"

namespace cwlog {

void ShowHelp(Program&) {}

}  // namespace cwlog
