#include "keyer/keying_port.h"

#include <string>

#include "core/program.h"
#include "screen/list_chooser.h"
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
  const ChoiceList ports{
      .left = 32,
      .right = 37,
      .top = 12,
      .texts = {kKeyingPortNames.begin() + 1, kKeyingPortNames.end()},
      .ctrlJumps = true,
      .tabLeaves = true,
  };
  int port = s.setup.keyingPort;
  keys::PcKey left = ChooseFromList(machine, ports, port, [&](keys::PcKey key) {
    if (key == keys::kCtrlS) {
      s.keyer.sidetoneOn = !s.keyer.sidetoneOn;
      drawLegend(s.keyer.sidetoneOn);
    }
    if (key == keys::kAltX) EndProgram(machine);
  });
  s.setup.keyingPort = static_cast<uint8_t>(port);
  TextWindow(machine, 32, 12, 37, 18, kGreen, kWhite);
  console.Write(kKeyingPortNames[s.setup.keyingPort]);
  PrepareKeyingPort(program);
  return left;
}

}  // namespace cwlog
