#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/program.h"
#include "main_screen/main_loop.h"
#include "screen/text_window.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

using CheckMemoryTest = SimProgramTest;

TEST_F(CheckMemoryTest, EnoughMemoryGoesOnAndWritesNothing) {
  ShowBanner(sim);
  sim.SetFreeMemory(240000);
  CheckMemory(program);
  EXPECT_EQ(sim.Row(8, 17, 42), std::string(26, ' '));
  EXPECT_EQ(sim.nowMs(), 0);
}

TEST_F(CheckMemoryTest, TooLittleMemoryShowsTheMessageWaitsAndEndsWithCodeZero) {
  sim.SetFreeMemory(239999);
  ShowBanner(sim);
  std::string row8, row9;
  try {
    CheckMemory(program);
    FAIL() << "the program went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
    EXPECT_TRUE(exit.message.empty());
  }
  EXPECT_EQ(sim.nowMs(), 2000);
  // The screen was reset after the message had stood for two seconds.
  EXPECT_EQ(sim.Row(8), std::string(80, ' '));
  EXPECT_EQ(sim.Background(1, 1), kBlack);
  EXPECT_EQ(sim.Foreground(1, 1), kLightGrey);
}

TEST_F(CheckMemoryTest, TheMessageStandsInTheBannerWhileTheProgramWaits) {
  sim.SetFreeMemory(1000);
  ShowBanner(sim);
  // Read the screen at the moment of the wait by stopping the run there.
  sim.SetIdleLimit(1000);
  EXPECT_THROW(CheckMemory(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(8, 17, 42), " Not enough free memory   ");
  EXPECT_EQ(sim.Row(9, 17, 42), "    for operations!       ");
  EXPECT_EQ(sim.Foreground(17, 8), kWhite);
}

using StartUpTest = SimProgramTest;

TEST_F(StartUpTest, StopsAtTheMemoryCheckBeforeAnyFileIsTouched) {
  sim.SetFreeMemory(100);
  EXPECT_THROW(StartUp(program), ProgramExit);
  EXPECT_TRUE(std::filesystem::is_empty(sim.directory()));
}

TEST_F(StartUpTest, ShowsTheBannerAndTheMachineNotices) {
  sim.SetKeyingDevicePresent(false);
  sim.SelectKeyingPort(1);  // leaves a notice, as a missing sound card would
  // The run stops at the first key wait of the start-up; the banner is on the screen.
  sim.SetIdleLimit(0);
  try {
    StartUp(program);
  } catch (const SimScriptEnded&) {
  }
  EXPECT_EQ(sim.Row(4, 16, 41), " GOOD LUCK IN THE CONTEST!");
  EXPECT_EQ(sim.Row(22, 4, 15), "Keying port ");
}

// The start's notice tells how many known calls the lists gave, beside the machine's notices.
TEST_F(StartUpTest, TheStartsNoticeCountsTheKnownCalls) {
  WriteBytes("Texts.lst", "F1:  CQ TEST\r\n");
  WriteBytes("Stns.lst", "Q1AA\r\nQ2BB\r\n");
  WriteBytes("MASTER.SCP", "# calls\nQ2BB\nQ3CC\n");
  sim.SetKeyingDevicePresent(false);
  sim.SelectKeyingPort(1);
  sim.SetIdleLimit(0);
  try {
    StartUp(program);
  } catch (const SimScriptEnded&) {
  }
  // The run stops at the first key wait, in the setup dialog.
  EXPECT_EQ(sim.Row(22, 4, 15), "Keying port ");
  EXPECT_EQ(sim.Row(23, 4, 47), "3 known calls from Stns.lst and MASTER.SCP  ");
}

// A keying device that cannot be opened is only found when the setup dialog prepares the port; the
// operator has to acknowledge it before the contest starts, since nothing will key the transmitter.
TEST_F(StartUpTest, AKeyingDeviceThatCannotBeOpenedIsAcknowledgedBeforeTheMainScreen) {
  for (bool acknowledged : {false, true}) {
    SimProgram run;
    run.sim.SetKeyingDevicePresent(false);
    run.sim.SetStationArgument("Q1ABC");
    run.sim.files().RewriteFile("Q1ABC.INI", {"Q1ABC", "7111030", "005017", "T191440", "120"});
    run.sim.files().RewriteFile(
        "Q1ABC.log", {"<START-OF-HEAD>", "Contest  : TEST", "Station  : Q1ABC", "Name     : Anna",
                      "Team     : Club", "Address  : Street 1", "<END-OF-HEAD>", "<START-OF-LOG>"});
    run.sim.Type(" ");                // Texts.lst is not found
    run.sim.Press(keys::kCtrlEnter);  // previous setup
    // Typed ahead, the key would be swallowed with the keys typed while the log is read back.
    if (acknowledged) run.sim.TypeAt(1000, " ");
    try {
      StartUp(run.program);
    } catch (const SimScriptEnded&) {
    }
    if (!acknowledged) {
      EXPECT_EQ(run.Row(22, 4, 15), "Keying port ");
      EXPECT_EQ(run.Row(24, 4, 22), "Any key to continue");
    } else {
      EXPECT_EQ(run.Row(1, 8, 11), "TEST") << "the main screen follows";
    }
  }
}

// A directory where no file can be created is said so before the operator types anything.
TEST_F(StartUpTest, ADirectoryThatCannotBeWrittenEndsTheStartBeforeTheDialog) {
  sim.FailFileOperations(FileOp::kCreate, ".cwlog-probe", EROFS);
  sim.SetIdleLimit(0);
  try {
    StartUp(program);
    FAIL() << "the start went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
    EXPECT_EQ(exit.message.substr(0, exit.message.find('\n')), "cwlog: cannot create files in " +
                                                                   sim.files().AbsoluteDirectory() +
                                                                   ": Read-only file system");
  }
  EXPECT_TRUE(sim.ScriptEmpty());
}

// A paper log continued in WRITELOG: the date entry offers the day of the last QSO typed in, not
// the day it is typed; a log without QSOs offers the system date.
TEST_F(StartUpTest, WriteLogOffersTheDateOfTheLastQsoReadBack) {
  const struct {
    std::vector<std::string> qsos;
    const char* offered;
  } kCases[] = {
      {{"JUL.30.2001  144  CW  23:58:00  Q2AAA      000 017   059 012   1",
        "JUL.31.2001  144  CW  00:01:00  Q2BBB      012 018   059 013   1"},
       "JUL.31.2001"},
      {{}, "MAR.05.2024"},
  };
  for (const auto& c : kCases) {
    SimProgram run;
    run.sim.SetStart({2024, 3, 5}, {10, 0, 0, 0});
    run.sim.SetStationArgument("Q1ABC");
    run.sim.files().RewriteFile("Q1ABC.INI", {"Q1ABC", "7127005", "000001", "T191440", "100"});
    std::vector<std::string> log = {"<START-OF-HEAD>", "Station  : Q1ABC",    "Name     : Anna",
                                    "Team     : Club", "Address  : Street 1", "<END-OF-HEAD>",
                                    "<START-OF-LOG>"};
    log.insert(log.end(), c.qsos.begin(), c.qsos.end());
    run.sim.files().RewriteFile("Q1ABC.log", log);
    run.sim.Type(" ");                                   // Texts.lst is not found
    run.sim.Press(keys::kCtrlEnter);                     // previous setup
    EXPECT_THROW(StartUp(run.program), SimScriptEnded);  // waiting in the date entry
    EXPECT_EQ(run.Row(21, 65, 75), c.offered);
  }
}

}  // namespace
}  // namespace cwlog
