// The keying port: the serial or parallel port whose register keys the transmitter (one line is
// the Morse key, another PTT), the values written to that register, the order in which the
// senders write them (PTT on, key down and up, PTT off), and the sidetone that follows the key.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc_keys.h"

namespace cwlog {

class Program;
struct StationSetup;

// The register of keying port 1..7 by the PC's port table, and the values written to it. The
// standard base addresses of COM1, COM2, LPT1 and LPT2 stand in for the BIOS table.
struct KeyingPortValues {
  uint16_t address = 0;  // 0 for NONE
  uint8_t idle = 0;      // PTT off, key up
  uint8_t ptt = 0;       // PTT on, key up
  uint8_t keyDown = 0;   // PTT on, key down
};
// A serial port's modem control register: DTR (bit 0) keys, RTS (bit 1) is PTT; the other bits are
// 0. A parallel port's control register keeps the upper four bits of `registerRead` and has
// strobe and initialise set while PTT is on and select-in cleared while the key is down.
KeyingPortValues PortTableEntry(int port, uint8_t registerRead);

// The CW port field of the setup dialog, on rows 12..18 from column 32, with the Ctrl+S legend of
// the sidetone below it: Up and Down move through the ports offered (wrapping), Home and PgUp (also
// with Ctrl) go to the first, End and PgDn to the last, and `keyingPort` follows the choice.
// Enter, Tab, Ctrl+Enter or Shift+Tab leave the field: the chosen port stays shown, the port is
// prepared (PrepareKeyingPort) and the key that left is returned. Alt+X ends the program.
keys::PcKey ChooseKeyingPort(Program& program);

// The ports the CW port field offers: the seven of the PC, then WINKEY and CWDAEMON, each once
// its device is known or it is the port chosen, so that a station without an outside keyer is
// offered what it always was.
std::vector<int> OfferedKeyingPorts(const StationSetup& setup);

// Selects the device behind `keyingPort` (a device that cannot be opened leaves a notice and is
// keyed like NONE), sets the register's address and values from the port table, the parallel
// port's upper bits as the register reads, and writes the idle value; for WINKEY and CWDAEMON
// opens the keyer outside the program (OpenOutsideKeyer), which has no register.
void PrepareKeyingPort(Program& program);

// The register writes of the senders; nothing is written while the address is 0 (NONE). Each
// returns false when the keying device failed at the write (deviceFailed is then set).
// Key down: the key-down value, then the sidetone when it is on.
bool KeyDown(Program& program);
// Key up: the PTT value (PTT stays on), then the sidetone stops.
bool KeyUp(Program& program);
// PTT on: the PTT value, and the sound gets ready for the first element; the machine is told
// that Morse is timed from now (Machine::SetKeyingInProgress). The moment (the edge of the
// keyer's clock it falls on) is kept for PttLeadLeft. cwdaemon's PTT on.
bool PttOn(Program& program);
// The delay counts still to wait on the keyer's clock before a key-down may follow PTT on: what
// is left of the PTT delay since PTT went on, 0 once it has passed.
unsigned PttLeadLeft(Program& program);
// PTT off: the idle value; the timing of Morse is over. cwdaemon's PTT off.
void PttOff(Program& program);
// PTT off when a message left it on for a next one that did not come.
void ReleasePtt(Program& program);

}  // namespace cwlog
