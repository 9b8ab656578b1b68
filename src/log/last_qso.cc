#include "log/last_qso.h"

namespace cwlog {

void DeleteLastQso(Program&) {}
void RestoreLastQso(Program&) {}

}  // namespace cwlog
