#include "keyer/keying_port.h"

#include <string>

#include "core/program.h"
#include "screen/text_window.h"

namespace cwlog {

void PrepareKeyingPort(Program& program) {
  program.state.keyer.keyingPortAddress =
      program.machine.SelectKeyingPort(program.state.setup.keyingPort)
          ? program.state.setup.keyingPort
          : 0;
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
