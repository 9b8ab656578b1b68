#include "keyer/keying_port.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/program.h"
#include "keyer/morse.h"
#include "keyer/outside_keyer.h"
#include "screen/list_chooser.h"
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
  OpenOutsideKeyer(program);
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
  KeyerSettings& keyer = program.state.keyer;
  StartKeyingClock(program);
  keyer.pttHeld = true;
  keyer.pttOnEdgeNs = keyer.lastEdgeNs;
  program.machine.SetKeyingInProgress(true);
  program.machine.PrepareTone();
  OutsideKeyerPtt(program, true);
  return WriteRegister(program, keyer.portPttValue);
}

unsigned PttLeadLeft(Program& program) {
  const KeyerSettings& keyer = program.state.keyer;
  StartKeyingClock(program);
  int64_t leadEndNs =
      keyer.pttOnEdgeNs + static_cast<int64_t>(program.state.setup.pttDelayUnits) * kNsPerCount;
  if (keyer.lastEdgeNs >= leadEndNs) return 0;
  return static_cast<unsigned>((leadEndNs - keyer.lastEdgeNs + kNsPerCount - 1) / kNsPerCount);
}

void PttOff(Program& program) {
  program.state.keyer.pttHeld = false;
  OutsideKeyerPtt(program, false);
  WriteRegister(program, program.state.keyer.portIdleValue);
  program.machine.SetKeyingInProgress(false);
}

void ReleasePtt(Program& program) {
  if (program.state.keyer.pttHeld) PttOff(program);
}

keys::PcKey ChooseKeyingPort(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  Console& console = program.console();
  // The Ctrl+S legend stands below the list, and one row lower when the list reaches its row.
  const std::vector<int> offered = OfferedKeyingPorts(s.setup);
  const int legendTop = offered.size() > 8 ? 21 : 20;
  auto drawLegend = [&](bool withText) {
    TextWindow(machine, 29, legendTop, 41, legendTop + 1, kGreen, kWhite);
    if (!withText) return;
    console.WriteLn("  Ctrl+S =");
    console.Write("Sound On/Off");
  };
  // The legend stands at first whatever the sidetone; afterwards it shows the sidetone's state.
  drawLegend(true);
  TextWindow(machine, 19, 12, 32, 12, kGreen, kWhite);
  console.Write(std::string("CW port ") + glyph::kUpArrow + glyph::kDownArrow + " :");
  ChoiceList ports{
      .left = 32,
      .right = 37,
      .top = 12,
      .ctrlJumps = true,
      .tabLeaves = true,
  };
  int chosen = 1;
  for (int port : offered) {
    std::string_view name = kKeyingPortNames[static_cast<std::size_t>(port)];
    ports.texts.emplace_back(name);
    ports.right = std::max(ports.right, ports.left + static_cast<int>(name.size()));
    if (port == s.setup.keyingPort) chosen = static_cast<int>(ports.texts.size());
  }
  keys::PcKey left = ChooseFromList(machine, ports, chosen, [&](keys::PcKey key) {
    if (key == keys::kCtrlS) {
      s.keyer.sidetoneOn = !s.keyer.sidetoneOn;
      drawLegend(s.keyer.sidetoneOn);
    }
    if (key == keys::kAltX) EndProgram(machine);
  });
  s.setup.keyingPort = static_cast<uint8_t>(offered[static_cast<std::size_t>(chosen - 1)]);
  TextWindow(machine, 32, 12, ports.right, 11 + static_cast<int>(offered.size()), kGreen, kWhite);
  console.Write(kKeyingPortNames[s.setup.keyingPort]);
  PrepareKeyingPort(program);
  return left;
}

std::vector<int> OfferedKeyingPorts(const StationSetup& setup) {
  std::vector<int> ports;
  for (int port = 1; port <= kKeyingPortCount; ++port) ports.push_back(port);
  if (!setup.devices.winkey.empty() || setup.keyingPort == kPortWinkey) {
    ports.push_back(kPortWinkey);
  }
  if (!setup.devices.cwdaemon.empty() || setup.keyingPort == kPortCwdaemon) {
    ports.push_back(kPortCwdaemon);
  }
  return ports;
}

}  // namespace cwlog
