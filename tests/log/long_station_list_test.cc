// Whole QSOs on the simulated machine with a large index before the first QSO: a master call list
// of 40,000 lines as the station list, or 2,000 calls already worked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entry_fields.h"
#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "log/worked_calls.h"
#include "main_screen/command_keys.h"
#include "main_screen/entry_keys.h"
#include "main_screen/main_loop.h"
#include "main_screen/status_display.h"
#include "screen/text_window.h"
#include "sim/sim_program.h"
#include "training/station_list.h"

namespace cwlog {
namespace {

// Distinct calls W0AAA, W1AAA, ... W9AAA, W0BAA, ...
std::string MasterCall(int i) {
  std::string call = "W" + std::to_string(i % 10);
  for (int rest = i / 10, n = 0; n < 3; ++n, rest /= 26) call += static_cast<char>('A' + rest % 26);
  return call;
}

// A master list as it comes: comment lines at the top, then 40,000 calls.
std::vector<std::string> MasterList() {
  std::vector<std::string> lines = {"# Master call list", "# one call a line"};
  for (int i = 0; i < 40000; ++i) lines.push_back(MasterCall(i));
  return lines;
}

class LargeIndexScenarioTest : public SimProgramTest {
 protected:
  LargeIndexScenarioTest() {
    sim.SetStart({2002, 8, 2}, {14, 3, 20, 0});
    s.setup.ownCall = "OK1XYZ";
    s.setup.serialNumber = 41;
    s.setup.dupesPeriod = 5;
    BuildKeyHandlers(program);
  }

  // What start-up does after the setup dialog: the log head, then the main screen.
  void StartLog() {
    WriteLogHead(program);
    EnterMainScreen(program);
  }

  // A QSO typed at `ms`: the call, Tab, the exchange and Ctrl+Enter.
  void TypeQso(int ms, const std::string& call, const std::string& exchange) {
    sim.TypeAt(ms, call + "\t" + exchange);
    sim.Press(keys::kCtrlEnter);
  }

  void RunUntilScriptEnds() {
    sim.SetIdleLimit(0);
    EXPECT_THROW(
        {
          for (;;) RunMainIteration(program);
        },
        SimScriptEnded);
  }

  // The points column of the log's QSO lines.
  std::string LoggedPoints() {
    std::vector<std::string> lines;
    EXPECT_TRUE(sim.files().ReadLines(LogFileName(program.state.setup), &lines).ok());
    std::string points;
    for (const std::string& line : lines) {
      if (line.size() > 60 && line[2] != '-' && line.find(':') != std::string::npos) {
        points += line.back();
      }
    }
    return points;
  }
};

TEST_F(LargeIndexScenarioTest, AMasterListEntersTheIndexWholeAndNewStationsScore) {
  sim.files().RewriteFile(std::string(kStationListFile), MasterList());
  LoadStationList(program);
  const WorkedCallIndex& index = s.workedCalls;
  // Every line is a call, the comment lines too (a station list has no comments; in capitals):
  // they sort first.
  ASSERT_EQ(index.indexCount(), 40002);
  EXPECT_EQ(std::string(index.IndexCall(1)), "# MASTER C");
  EXPECT_NE(index.FindIndexEntry(PadCall(MasterCall(1997))), 0);
  EXPECT_NE(index.FindIndexEntry(PadCall(MasterCall(39999))), 0) << "the last line too";
  StartLog();

  TypeQso(0, "dl1abc", "12");                // on no list
  TypeQso(60000, "dl1abc", "13");            // a minute later: a dupe
  TypeQso(120000, MasterCall(30000), "14");  // listed far down the list
  TypeQso(180000, MasterCall(30000), "15");  // a dupe as well
  TypeQso(240000, MasterCall(500), "16");    // in the index from the list
  TypeQso(300000, MasterCall(500), "17");
  TypeQso(600000, "dl1abc", "18");  // ten minutes after its last QSO: counts again
  RunUntilScriptEnds();

  EXPECT_EQ(LoggedPoints(), "1-1-1-1");
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 4);
  EXPECT_EQ(s.log.qsos.qsoCount(), 7);
  EXPECT_EQ(index.indexCount(), 40003) << "the listed calls and DL1ABC";
  // The order holds.
  for (int i = 1; i < index.indexCount(); ++i) {
    ASSERT_LT(std::string(index.IndexCall(i)), std::string(index.IndexCall(i + 1))) << i;
  }
  EXPECT_EQ(index.IndexTime(index.FindIndexEntry(PadCall("DL1ABC"))), 14 * 60 + 13);
}

TEST_F(LargeIndexScenarioTest, AfterTwoThousandWorkedCallsANewCallIsJudgedLikeAnyOther) {
  for (int i = 0; i < 2000; ++i) {
    s.workedCalls.InsertIndexEntry(PadCall(MasterCall(i)), 12 * 60);  // worked at 12:00
  }
  StartLog();
  TypeQso(0, "dl1abc", "12");
  TypeQso(60000, "dl1abc", "13");        // a minute later: a dupe
  TypeQso(120000, MasterCall(7), "14");  // still judged: two hours on, it counts
  TypeQso(180000, MasterCall(7), "15");  // and this one is a dupe
  sim.TypeAt(240000, "q9");
  RunUntilScriptEnds();

  EXPECT_EQ(LoggedPoints(), "1-1-");
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 2);
  EXPECT_EQ(s.workedCalls.indexCount(), 2001);
  // The log window and the entry line are as ever, and the frame above them is bare.
  EXPECT_EQ(sim.Row(3, 4, 49), std::string(46, glyph::kDoubleHorizontal));
  EXPECT_EQ(sim.Row(20, 4, 51),
            "144 CW 14:06:20 " + PadCall(MasterCall(7)).str() + " 004045  001005   -   ");
  EXPECT_EQ(sim.Row(21, 20, 45), "Q9         005046" + std::string(9, ' '));
}

}  // namespace
}  // namespace cwlog
