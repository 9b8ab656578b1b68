// The keying port: the serial or parallel port whose register keys the transmitter (one line is
// the Morse key, another PTT), the values written to that register, and the sidetone switch.
#pragma once

#include "platform/pc_keys.h"

namespace cwlog {

class Program;

// The CW port field of the setup dialog, on rows 12..18 from column 32, with the Ctrl+S legend of
// the sidetone below it: Up and Down move through the seven ports (wrapping), Home and PgUp (also
// with Ctrl) go to the first, End and PgDn to the last, and `keyingPort` follows the choice.
// Enter, Tab, Ctrl+Enter or Shift+Tab leave the field: the chosen port stays shown, the port is
// prepared (PrepareKeyingPort) and the key that left is returned. Alt+X ends the program.
keys::PcKey ChooseKeyingPort(Program& program);

// Selects the device behind `keyingPort`: `keyingPortAddress` is the port when a device stands
// behind it, 0 when none does (NONE, or a device that cannot be opened). Not built yet: the three
// register values stay 0.
void PrepareKeyingPort(Program& program);

}  // namespace cwlog
