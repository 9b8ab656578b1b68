// The station's files at the start of a run, before anything is written: the lock that keeps a
// second run of the station out, the temporaries a run cut short left behind, and a log that is
// not a log file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "core/program.h"
#include "main_screen/main_loop.h"
#include "screen/text_window.h"
#include "setup/setup_dialog.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

const std::vector<std::string> kStationFile = {"Q1ABC", "7111030", "005017", "T191440", "120"};
const std::vector<std::string> kLogHead = {
    "<START-OF-HEAD>",
    "Contest  : OLD TEST",
    "Station  : Q1ABC",
    "Name     : Anna",
    "Team     : Club",
    "Address  : Street 1",
    "<END-OF-HEAD>",
    "<START-OF-LOG>",
    "AUG.02.2002  144  CW  12:34:56  Q2AAA      005 017   059 012   1"};

std::set<std::string> Entries(const SimMachine& sim) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(sim.directory())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class StationStartTest : public SimProgramTest {
 protected:
  StationStartTest() {
    sim.SetStationArgument("Q1ABC");
    ShowBanner(sim);
    sim.files().RewriteFile("Q1ABC.INI", kStationFile);
  }
  // Runs the dialog, which must end the program; its exit.
  ProgramExit DialogExit() {
    try {
      SetUpRun(program);
    } catch (const ProgramExit& exit) {
      return exit;
    }
    ADD_FAILURE() << "the dialog went on";
    return {};
  }
};

// A second run of a station that is running: refused at the log check, before the station's log
// is read back or any of its files written, and named with the process that holds it.
TEST_F(StationStartTest, ASecondRunOfTheStationIsRefusedNamingTheFirst) {
  sim.files().RewriteFile("Q1ABC.log", kLogHead);
  Files running(sim.directory());
  long holder = 0;
  ASSERT_TRUE(running.Lock(".Q1ABC.lock", &holder).ok());
  const std::set<std::string> before = Entries(sim);
  sim.Press(keys::kCtrlEnter);  // previous setup
  ProgramExit exit = DialogExit();
  EXPECT_EQ(exit.code, 1);
  EXPECT_EQ(exit.message, "cwlog: Q1ABC is in use by another cwlog (process " +
                              std::to_string(::getpid()) + ") in this directory");
  EXPECT_EQ(Entries(sim), before);
  EXPECT_FALSE(program.state.log.logExists) << "the log head was not read";

  // Once the first run has ended, the station starts.
  running.Unlock();
  Program next(sim);
  sim.Press(keys::kCtrlEnter);
  SetUpRun(next);
  EXPECT_EQ(next.state.log.qsos.qsoCount(), 1);
}

// The operator types one call and then another: the first station is free again at once.
TEST_F(StationStartTest, TheLockFollowsTheCallTheOperatorSettlesOn) {
  sim.Type("\r");                                   // dupes period
  sim.Type("\r\r");                                 // own call Q1ABC; the log is not found: OK
  sim.Press(keys::kShiftTab);                       // from the name back to the own call
  sim.Type("\x1bQ2XYZ\r\r");                        // another call; its log is not found either
  EXPECT_THROW(SetUpRun(program), SimScriptEnded);  // waiting in the name field
  Files other(sim.directory());
  long holder = 0;
  EXPECT_TRUE(other.Lock(".Q2XYZ.lock", &holder).inUse());
  EXPECT_TRUE(other.Lock(".Q1ABC.lock", &holder).ok());
}

// Hidden temporaries of the station's rewrites, left by a kill during a quit or a start, go once
// the station is locked, and so does the probe of a start killed while it checked the directory;
// those of other stations and every other file stay.
TEST_F(StationStartTest, TheStationsStaleTemporariesAreRemoved) {
  sim.files().RewriteFile("Q1ABC.log", kLogHead);
  const std::set<std::string> stale = {".Q1ABC.log.Ab12Cd", ".Q1ABC.bak.Ab12Cd",
                                       ".Q1ABC.sum.x1y2z3", ".Q1ABC.ubn.123456",
                                       ".Q1ABC.INI.qwerty", ".Q1ABC.unread.zzzzzz",
                                       ".cwlog-probe.Xy12Zw"};
  const std::set<std::string> kept = {".Q2XYZ.log.Ab12Cd", "notes.txt"};
  for (const std::set<std::string>& names : {stale, kept}) {
    for (const std::string& name : names) WriteBytes(name, "x");
  }
  sim.Press(keys::kCtrlEnter);
  SetUpRun(program);
  std::set<std::string> entries = Entries(sim);
  for (const std::string& name : stale) EXPECT_EQ(entries.count(name), 0u) << name;
  for (const std::string& name : kept) EXPECT_EQ(entries.count(name), 1u) << name;
}

// A log that is there but is no log file is said to be so at the log check, and the run ends
// before the rest of the dialog; so does one that cannot be read. Nothing is written.
TEST_F(StationStartTest, ALogThatIsNotAReadableFileEndsTheStartAtTheLogCheck) {
  const struct {
    const char* what;
    bool directory;
    int readError;
    const char* message;
  } kCases[] = {
      {"a directory", true, 0,
       "cwlog: Q1ABC.log is a directory, not a log file; move it away or start with another "
       "call."},
      {"unreadable", false, EACCES, "cwlog: cannot read Q1ABC.log: Permission denied"},
  };
  for (const auto& c : kCases) {
    SimProgram run;
    run.sim.SetStationArgument("Q1ABC");
    run.sim.files().RewriteFile("Q1ABC.INI", kStationFile);
    if (c.directory) {
      std::filesystem::create_directory(run.sim.directory() + "/Q1ABC.log");
    } else {
      run.sim.files().RewriteFile("Q1ABC.log", kLogHead);
      run.sim.FailFileOperations(FileOp::kRead, "Q1ABC.log", c.readError);
    }
    run.sim.Press(keys::kCtrlEnter);
    try {
      SetUpRun(run.program);
      ADD_FAILURE() << c.what << ": went on";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 1) << c.what;
      EXPECT_EQ(exit.message.substr(0, std::strlen(c.message)), c.message) << c.what;
    }
    EXPECT_FALSE(run.sim.files().Exists("Q1ABC.sum")) << c.what;
  }
}

// A file of the station that is a symbolic link ends the start, named, before anything is written:
// a rewrite would replace the link and an append write through it.
TEST_F(StationStartTest, AStationFileThatIsALinkEndsTheStartNamingIt) {
  for (const char* linked : {"Q1ABC.log", "Q1ABC.bak", "Q1ABC.INI", "Q1ABC.sum", "Q1ABC.ubn"}) {
    SimProgram run;
    run.sim.SetStationArgument("Q1ABC");
    run.sim.files().RewriteFile("Q1ABC.INI", kStationFile);
    run.sim.files().RewriteFile("Q1ABC.log", kLogHead);
    run.sim.files().RewriteFile("Q1ABC.bak", kLogHead);
    // The link names the file that stood there, or one of its own.
    const std::string path = run.sim.directory() + "/" + linked;
    if (std::filesystem::exists(path)) {
      std::filesystem::rename(path, run.sim.directory() + "/elsewhere");
    } else {
      run.WriteBytes("elsewhere", "a file of its own\r\n");
    }
    std::filesystem::create_symlink("elsewhere", run.sim.directory() + "/" + linked);
    const std::string before = run.FileBytes("elsewhere");
    const std::set<std::string> entries = Entries(run.sim);
    run.sim.Press(keys::kCtrlEnter);
    try {
      SetUpRun(run.program);
      ADD_FAILURE() << linked << ": went on";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 1) << linked;
      EXPECT_NE(exit.message.find("symbolic link"), std::string::npos) << exit.message;
      EXPECT_NE(exit.message.find(std::string(linked).substr(0, 6)), std::string::npos)
          << exit.message;
    }
    EXPECT_EQ(run.FileBytes("elsewhere"), before) << linked;
    std::set<std::string> after = Entries(run.sim);
    after.erase(".Q1ABC.lock");
    EXPECT_EQ(after, entries) << linked;
  }
}

// Files written by other editors: a station file with a byte-order mark and a log with CR alone
// as the line end are read line by line, under the station's own name.
TEST_F(StationStartTest, AByteOrderMarkAndCrLineEndsAreReadAsTheLoggerWritesThem) {
  std::string stationFile = "\xEF\xBB\xBF";
  for (const std::string& line : kStationFile) stationFile += line + "\r\n";
  std::string log;
  for (const std::string& line : kLogHead) log += line + "\r";
  log += "AUG.02.2002  144  CW  12:36:00  Q2BBB      012 018   059 013   1\r";
  WriteBytes("Q1ABC.INI", stationFile);
  WriteBytes("Q1ABC.log", log);
  sim.Press(keys::kCtrlEnter);
  SetUpRun(program);
  EXPECT_EQ(program.state.setup.ownCall.str(), "Q1ABC");
  EXPECT_EQ(program.state.setup.settingsFound, 6);
  EXPECT_EQ(program.state.station.operatorName.str(), "Anna");
  EXPECT_EQ(program.state.log.qsos.qsoCount(), 2);
  EXPECT_EQ(Entries(sim), (std::set<std::string>{".Q1ABC.lock", "Q1ABC.INI", "Q1ABC.bak",
                                                 "Q1ABC.log", "Q1ABC.sum"}));
}

// The question names the file that is looked for: a call with '/' has a '-' in its file name.
TEST_F(StationStartTest, TheNotFoundQuestionNamesTheRealFile) {
  SimProgram run;
  run.sim.SetStationArgument("q1abc/p");
  run.sim.Type("\r\r");  // dupes period, own call
  EXPECT_THROW(SetUpRun(run.program), SimScriptEnded);
  EXPECT_EQ(run.Row(10, 16, 44), "Q1ABC-P.log is not found. OK?");
}

}  // namespace
}  // namespace cwlog
