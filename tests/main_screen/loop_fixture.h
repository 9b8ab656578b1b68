// Whole iterations of the main loop on the simulated machine, from the state the setup dialog
// leaves: the station, an empty log with its head, the serial one below the first to send, and
// the main screen as start-up enters it.
#pragma once

#include <gtest/gtest.h>

#include "core/entry_fields.h"
#include "core/program.h"
#include "log/contest_log.h"
#include "main_screen/entry_keys.h"
#include "main_screen/main_loop.h"
#include "sim/sim_program.h"

namespace cwlog {

class MainLoopTest : public SimProgramTest {
 protected:
  // Call after setting what the station's setup differs in (run mode, index, clock). In WRITELOG
  // the date entry of start-up takes the date offered.
  void StartMainLoop() {
    s.setup.ownCall = "OK1XYZ";
    s.setup.serialNumber = 41;
    BuildKeyHandlers(program);
    WriteLogHead(program);
    if (s.setup.runMode == RunMode::kWriteLog) sim.Press(keys::kEnter);
    EnterMainScreen(program);
  }

  // Runs iterations until the script has been used up and the program waits for a key.
  void RunUntilScriptEnds() {
    EXPECT_THROW(
        {
          for (;;) RunMainIteration(program);
        },
        SimScriptEnded);
  }
};

}  // namespace cwlog
