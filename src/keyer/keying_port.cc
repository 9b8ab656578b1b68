#include "keyer/keying_port.h"

#include <string>

#include "core/program.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

// The register addresses of ports 1..6: base + 4 for the serial ports' modem control register,
// base + 2 for the parallel ports' control register.
constexpr uint16_t kRegisterAddresses[] = {0x3FC, 0x2FC, 0x3EC, 0x2EC, 0x37A, 0x27A};
constexpr int kFirstParallelPort = 5;

// Writes `value` to the register unless the port is NONE; false when the device failed.
bool WriteRegister(Program& program, uint8_t value) {
  KeyerSettings& keyer = program.state.keyer;
  if (keyer.keyingPortAddress == 0) return true;
  if (program.machine.WriteKeyingRegister(value)) return true;
  keyer.deviceFailed = true;
  return false;
}

}  // namespace

KeyingPortValues PortTableEntry(int port, uint8_t registerRead) {
  if (port < 1 || port >= kPortNone) return {0, 0, 2, 3};
  uint16_t address = kRegisterAddresses[port - 1];
  if (port < kFirstParallelPort) return {address, 0, 2, 3};
  uint8_t high = registerRead & 0xF0;
  return {address, static_cast<uint8_t>(high | 0x8), static_cast<uint8_t>(high | 0xD),
          static_cast<uint8_t>(high | 0x5)};
}

void PrepareKeyingPort(Program& program) {
  KeyerSettings& keyer = program.state.keyer;
  Machine& machine = program.machine;
  int port = program.state.setup.keyingPort;
  machine.SelectKeyingPort(port);
  // A port without a device has its values all the same, so that a keying trace records what the
  // device would have been given.
  uint8_t read = port == kPortNone ? 0 : machine.ReadKeyingRegister();
  KeyingPortValues values = PortTableEntry(port, read);
  keyer.keyingPortAddress = values.address;
  keyer.portIdleValue = values.idle;
  keyer.portPttValue = values.ptt;
  keyer.portKeyDownValue = values.keyDown;
  keyer.pttHeld = false;
  machine.SetKeyingIdleValue(values.idle);
  WriteRegister(program, values.idle);
}

bool KeyDown(Program& program) {
  KeyerSettings& keyer = program.state.keyer;
  bool ok = WriteRegister(program, keyer.portKeyDownValue);
  if (ok && keyer.sidetoneOn) program.machine.ToneOn(keyer.sidetonePitch);
  return ok;
}

bool KeyUp(Program& program) {
  bool ok = WriteRegister(program, program.state.keyer.portPttValue);
  program.machine.ToneOff();
  return ok;
}

bool PttOn(Program& program) {
  program.state.keyer.pttHeld = true;
  program.machine.PrepareTone();
  return WriteRegister(program, program.state.keyer.portPttValue);
}

void PttOff(Program& program) {
  program.state.keyer.pttHeld = false;
  WriteRegister(program, program.state.keyer.portIdleValue);
}

void ReleasePtt(Program& program) {
  if (program.state.keyer.pttHeld) PttOff(program);
}

keys::PcKey ChooseKeyingPort(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  Console& console = program.console();
  auto drawLegend = [&](bool withText) {
    TextWindow(machine, 29, 20, 41, 21, kGreen, kWhite);
    if (!withText) return;
    console.WriteLn("  Ctrl+S =");
    console.Write("Sound On/Off");
  };
  // The legend stands at first whatever the sidetone; afterwards it shows the sidetone's state.
  drawLegend(true);
  TextWindow(machine, 19, 12, 32, 12, kGreen, kWhite);
  console.Write(std::string("CW port ") + glyph::kUpArrow + glyph::kDownArrow + " :");
  for (;;) {
    for (int i = 1; i <= kKeyingPortCount; ++i) {
      bool chosen = i == s.setup.keyingPort;
      TextWindow(machine, 32, 11 + i, 37, 11 + i, chosen ? kLightGrey : kGreen,
                 chosen ? kBlack : kWhite);
      console.Write(kKeyingPortNames[static_cast<std::size_t>(i)]);
    }
    TextWindow(machine, 31, 12, 31, 12, kGreen, kGreen);
    keys::PcKey key = ReadPcKey(machine);
    int port = s.setup.keyingPort;
    bool leaves = key == keys::kEnter || key == keys::kTab || key == keys::kCtrlEnter;
    if (key == keys::kCtrlS) {
      s.keyer.sidetoneOn = !s.keyer.sidetoneOn;
      drawLegend(s.keyer.sidetoneOn);
    }
    if (key.code == 0) {
      switch (key.scan) {
        case keys::kUp.scan:
          port = port == 1 ? kKeyingPortCount : port - 1;
          break;
        case keys::kDown.scan:
          port = port == kKeyingPortCount ? 1 : port + 1;
          break;
        case keys::kHome.scan:
        case keys::kPgUp.scan:
        case keys::kCtrlHome.scan:
        case keys::kCtrlPgUp.scan:
          port = 1;
          break;
        case keys::kEnd.scan:
        case keys::kPgDn.scan:
        case keys::kCtrlEnd.scan:
        case keys::kCtrlPgDn.scan:
          port = kKeyingPortCount;
          break;
        case keys::kShiftTab.scan:
          leaves = true;
          break;
        case keys::kAltX.scan:
          EndProgram(machine);
        default:
          break;
      }
    }
    s.setup.keyingPort = static_cast<uint8_t>(port);
    if (!leaves) continue;
    TextWindow(machine, 32, 12, 37, 18, kGreen, kWhite);
    console.Write(kKeyingPortNames[s.setup.keyingPort]);
    PrepareKeyingPort(program);
    return key;
  }
}

}  // namespace cwlog
