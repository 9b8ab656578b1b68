// Whole iterations of the main loop on the simulated machine, from the state the setup dialog
// leaves: the station, an empty log with its head, the serial one below the first to send, and
// the main screen as start-up draws it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/entry_fields.h"
#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "main_screen/entry_keys.h"
#include "main_screen/main_loop.h"
#include "main_screen/status_display.h"
#include "sim/sim_machine.h"

namespace cwlog {

class MainLoopTest : public ::testing::Test {
 protected:
  // Call after setting what the station's setup differs in (run mode, index, clock).
  void StartMainLoop() {
    s.setup.ownCall = "OK1XYZ";
    s.log.qsoCapacity = 5000;
    s.setup.serialNumber = 41;
    BuildKeyHandlers(program);
    WriteLogHead(program);
    DrawMainScreen(program);
    SetMode(program, 0);
    ReadDate(program);
    if (s.setup.runMode == RunMode::kWriteLog) s.clock.secondText = "00";
    s.loop.loopRequest = kLogQso;
  }

  // Runs iterations until the script has been used up and the program waits for a key.
  void RunUntilScriptEnds() {
    EXPECT_THROW(
        {
          for (;;) RunMainIteration(program);
        },
        SimScriptEnded);
  }

  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    EXPECT_TRUE(sim.files().ReadLines(LogFileName(program.state.setup), &lines).ok());
    return lines;
  }

  // The log file's bytes as they are on disk.
  std::string LogBytes() {
    std::ifstream file(sim.directory() + "/" + LogFileName(program.state.setup), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  SimMachine sim;
  Program program{sim};
  ProgramState& s = program.state;
};

}  // namespace cwlog
