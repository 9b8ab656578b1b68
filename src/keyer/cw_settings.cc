#include "keyer/cw_settings.h"

namespace cwlog {

void ChangeSpeed(Program&, int) {}
void EditSpeed(Program&) {}
void EditCutCharacter(Program&, char) {}
void EditPttDelay(Program&) {}
void EditAutoCqPause(Program&) {}
void EditSentExchange(Program&) {}

}  // namespace cwlog
