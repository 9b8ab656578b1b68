// The quit: the question, the goodbye screen, and the station file, the log and the summary it
// closes, in that order; and two runs of one station that each end with it.
#include "main_screen/quit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/program.h"
#include "log/logging.h"
#include "log/score_samples.h"
#include "main_screen/main_loop.h"
#include "screen/text_window.h"
#include "setup/setup_dialog.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

class ConfirmQuitTest : public SimProgramTest {
 protected:
  ConfirmQuitTest() {
    program.state.setup.ownCall = "Q1ABC";
    LogSampleQsos(program.state.log.qsos);
    sim.files().RewriteFile("Q1ABC.log", {"<START-OF-LOG>"});
    sim.files().RewriteFile("Q1ABC.sum", {"Contest  : X"});
  }
  std::vector<std::string> Lines(const std::string& name) {
    std::vector<std::string> lines;
    sim.files().ReadLines(name, &lines);
    return lines;
  }
  // Runs the quit and returns the exit it ended with.
  ProgramExit Quit() {
    sim.Press(keys::Char('y'));
    try {
      ConfirmQuit(program);
    } catch (const ProgramExit& exit) {
      return exit;
    }
    ADD_FAILURE() << "the quit returned";
    return {};
  }
};

TEST_F(ConfirmQuitTest, AnyOtherKeyReturnsAndRedrawsTheFrameLine) {
  for (keys::PcKey key : {keys::Char('N'), keys::kEsc, keys::kF1, keys::kAltX}) {
    sim.Press(key);
    // A sentinel behind the answer: if the question took too little or too much of the input, the
    // read at the end of the loop would not give 'Z'.
    sim.Type("Z");
    ConfirmQuit(program);
    EXPECT_EQ(sim.Row(22, 7, 46), std::string(40, glyph::kSingleHorizontal));
    EXPECT_EQ(sim.Background(7, 22), kLightGrey);
    EXPECT_EQ(sim.Foreground(7, 22), kBlue);
    EXPECT_EQ(sim.ReadKey(), 'Z') << "the whole key was taken, and no more";
  }
  EXPECT_EQ(Lines("Q1ABC.log"), std::vector<std::string>{"<START-OF-LOG>"});
  EXPECT_FALSE(sim.files().Exists("Q1ABC.INI"));
}

TEST_F(ConfirmQuitTest, TheQuestionStandsOnRowTwentyTwo) {
  // No key is scripted, so the run stops while waiting for the answer and the question is still on
  // the screen to be read.
  EXPECT_THROW(ConfirmQuit(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(22, 7, 46), "   Do you really want to quit?  (Y/N)   ");
  EXPECT_EQ(sim.Background(7, 22), kRed);
  EXPECT_EQ(sim.Foreground(8, 22), kWhite);
}

TEST_F(ConfirmQuitTest, YesWritesTheStationFileTheLogAndTheSummaryAndEnds) {
  program.state.setup.timingFactor = 150;
  ProgramExit exit = Quit();
  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(sim.nowMs(), 600);  // 400 ms scaled by the timing factor
  EXPECT_EQ(Lines("Q1ABC.INI")[0], "Q1ABC");
  std::vector<std::string> log = Lines("Q1ABC.log");
  EXPECT_EQ(log[1], "<END-OF-LOG>");
  EXPECT_EQ(log.back(), "<END-OF-FILE>");
  std::vector<std::string> table = ScoreTable(program.state.log.qsos.counters());
  EXPECT_TRUE(std::equal(table.begin(), table.end(), log.begin() + 2));
  std::vector<std::string> summary = Lines("Q1ABC.sum");
  table.insert(table.begin(), "Contest  : X");
  EXPECT_EQ(summary, table);
  EXPECT_EQ(sim.Background(1, 1), kBlack);  // the screen was reset
}

TEST_F(ConfirmQuitTest, TheGoodbyeScreenStandsWhileTheFilesAreWritten) {
  sim.Press(keys::Char('Y'));
  sim.SetIdleLimit(100);  // stops the run in the closing pause
  EXPECT_THROW(ConfirmQuit(program), SimScriptEnded);
  bool found = false;
  // The search ends at row 20 because row 21 holds the progress message.
  for (int row = 1; row <= 20; ++row) {
    std::string text = sim.Row(row);
    std::size_t x = text.find("GOOD LUCK IN THE CONTEST !");
    if (x == std::string::npos) continue;
    found = true;
    EXPECT_LT(x, 40u);
    // find() counts from 0 and screen columns from 1, so the greeting starts at column x + 1. With
    // x = 10 it starts at column 11, and the 12 characters of the second line fill columns 30 to
    // 41.
    EXPECT_EQ(sim.Row(row + 1, static_cast<int>(x) + 20, static_cast<int>(x) + 31), "73 de VORNEK");
    EXPECT_EQ(sim.Foreground(static_cast<int>(x) + 1, row), kLightCyan);
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(sim.Row(21, 31, 53), "Writing Summary file...");
}

TEST_F(ConfirmQuitTest, AMissingSummaryIsBegunAgainWithItsHead) {
  sim.files().Delete("Q1ABC.sum");
  Quit();
  std::vector<std::string> summary = Lines("Q1ABC.sum");
  EXPECT_EQ(summary[0], "Contest  : RF VHF CHAMPIONSHIP");
  EXPECT_EQ(summary[1], "Station  : Q1ABC");
  EXPECT_EQ(std::count(summary.begin(), summary.end(), "          SCORE TABLE"), 1);
}

TEST_F(ConfirmQuitTest, StationFileAndLogFailuresAreIgnored) {
  sim.FailFileOperations(FileOp::kAppend, "Q1ABC.log", ENOSPC);
  sim.FailFileOperation(1, EACCES);  // the station file
  EXPECT_EQ(Quit().code, 0);
  EXPECT_FALSE(sim.files().Exists("Q1ABC.INI"));
  EXPECT_EQ(Lines("Q1ABC.log"), std::vector<std::string>{"<START-OF-LOG>"});
  EXPECT_EQ(Lines("Q1ABC.sum").size(), 1 + ScoreTable(program.state.log.qsos.counters()).size());
}

TEST_F(ConfirmQuitTest, AMissingLogIsNotCreated) {
  sim.files().Delete("Q1ABC.log");
  Quit();
  EXPECT_FALSE(sim.files().Exists("Q1ABC.log"));
}

TEST_F(ConfirmQuitTest, ASummaryThatCannotBeWrittenEndsWithAnErrorAfterTheLogIsClosed) {
  sim.FailFileOperations(FileOp::kRewrite, "Q1ABC.sum", ENOSPC);
  ProgramExit exit = Quit();
  EXPECT_NE(exit.code, 0);
  EXPECT_NE(exit.message.find("Q1ABC.sum"), std::string::npos);
  EXPECT_EQ(Lines("Q1ABC.log").back(), "<END-OF-FILE>");
  // The failed rewrite leaves the old summary as it was.
  EXPECT_EQ(Lines("Q1ABC.sum"), std::vector<std::string>{"Contest  : X"});
}

// Two runs of the same station.

void CopyDirectory(const SimMachine& from, const SimMachine& to) {
  for (const auto& entry : std::filesystem::directory_iterator(from.directory())) {
    // copy_file without options fails if the target exists, so the receiving machine must not have
    // files of the same names yet.
    std::filesystem::copy_file(entry.path(),
                               std::filesystem::path(to.directory()) / entry.path().filename());
  }
}

void LogOneQso(Program& program, const char* call) {
  ProgramState& s = program.state;
  s.entry.callEntry = call;
  s.entry.exchangeEntry = "12";
  s.clock.hourText = "12";
  s.clock.minuteText = "34";
  s.clock.secondText = "56";
  s.clock.timeText = "12:34";
  s.clock.nowMinuteOfDay = 12 * 60 + 34;
  LogQso(program);
}

void QuitWithYes(SimProgram& run) {
  run.sim.Press(keys::Char('Y'));
  // Catching the exit here lets the test carry on with the next run.
  EXPECT_THROW(ConfirmQuit(run.program), ProgramExit);
}

TEST(TwoRunsTest, LeaveOneClosingBlockAndOneHeadAndTableInTheSummary) {
  SimProgram first;
  first.sim.SetStationArgument("Q1ABC");
  // A new station: the whole dialog, with the "not found" question after the own call.
  first.sim.Press(keys::kEnter);                 // dupes period
  first.sim.Press(keys::kEnter);                 // own call
  first.sim.Press(keys::kEnter);                 // Q1ABC.log is not found. OK?
  first.sim.Type("Anna\rClub\rStreet 1\r\r\r");  // name, team, address, e-mail
  first.sim.Type("\r\r\rY");                     // sent number, run mode, CW port, OK?
  SetUpRun(first.program);
  EXPECT_TRUE(first.sim.ScriptEmpty());
  LogOneQso(first.program, "Q2ZZ");
  QuitWithYes(first);

  SimProgram second;
  CopyDirectory(first.sim, second.sim);
  second.sim.SetStationArgument("Q1ABC");
  // "Previous setup": the station file is complete and the log head names the station, the
  // operator, the team and the address.
  second.sim.Press(keys::kCtrlEnter);
  SetUpRun(second.program);
  EXPECT_TRUE(second.sim.ScriptEmpty());
  EXPECT_EQ(second.s.log.qsos.qsoCount(), 1);
  QuitWithYes(second);

  std::vector<std::string> log, summary;
  second.sim.files().ReadLines("Q1ABC.log", &log);
  second.sim.files().ReadLines("Q1ABC.sum", &summary);
  auto count = [](const std::vector<std::string>& lines, const std::string& text) {
    return std::count(lines.begin(), lines.end(), text);
  };
  EXPECT_EQ(count(log, "<START-OF-HEAD>"), 1);
  EXPECT_EQ(count(log, "<END-OF-LOG>"), 1);
  EXPECT_EQ(count(log, "<END-OF-FILE>"), 1);
  EXPECT_EQ(count(log, "          SCORE TABLE"), 1);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.find("Q2ZZ") != l.npos; }),
            1);
  EXPECT_EQ(count(summary, "Contest  : RF VHF CHAMPIONSHIP"), 1);
  EXPECT_EQ(count(summary, "Name     : Anna"), 1);
  EXPECT_EQ(count(summary, "          SCORE TABLE"), 1);
  EXPECT_EQ(count(summary, "FINAL SCORE:                   1"), 1);
}

}  // namespace
}  // namespace cwlog
