// The keying port: the serial or parallel port whose register keys the transmitter (one line is
// the Morse key, another PTT), the values written to that register, and the sidetone switch.
#pragma once

namespace cwlog {

class Program;

// Selects the device behind `keyingPort`: `keyingPortAddress` is the port when a device stands
// behind it, 0 when none does (NONE, or a device that cannot be opened). Not built yet: the three
// register values stay 0.
void PrepareKeyingPort(Program& program);

}  // namespace cwlog
