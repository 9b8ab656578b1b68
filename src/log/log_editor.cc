#include "log/log_editor.h"

namespace cwlog {

void EditLog(Program&) {}

}  // namespace cwlog
