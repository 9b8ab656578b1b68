// Whole QSOs on the simulated machine with an index that is full before the first QSO: a master
// call list of 40,000 lines as the station list, or 2,000 calls already worked.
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

class FullIndexScenarioTest : public SimProgramTest {
 protected:
  FullIndexScenarioTest() {
    sim.SetStart({2002, 8, 2}, {14, 3, 20, 0});
    s.setup.ownCall = "OK1XYZ";
    s.log.qsoCapacity = 5000;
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

TEST_F(FullIndexScenarioTest, AMasterListFillsTheIndexAndNewStationsStillScore) {
  sim.files().RewriteFile(std::string(kStationListFile), MasterList());
  LoadStationList(program);
  const WorkedCallIndex& index = s.workedCalls;
  ASSERT_EQ(index.indexCount, kMaxIndexEntries);
  // The comment lines are calls like any other (in capitals): they sort first.
  EXPECT_EQ(index.indexCalls[1].str(), "# MASTER C");
  EXPECT_NE(FindIndexEntry(index, PadCall(MasterCall(1997))), 0);
  EXPECT_EQ(FindIndexEntry(index, PadCall(MasterCall(1998))), 0)
      << "only the first 2,000 lines fit";
  StartLog();

  TypeQso(0, "dl1abc", "12");                // on no list
  TypeQso(60000, "dl1abc", "13");            // a minute later: a dupe
  TypeQso(120000, MasterCall(30000), "14");  // listed, but past the lines that fit
  TypeQso(180000, MasterCall(30000), "15");  // a dupe as well
  TypeQso(240000, MasterCall(500), "16");    // in the index from the list
  TypeQso(300000, MasterCall(500), "17");
  TypeQso(600000, "dl1abc", "18");  // ten minutes after its last QSO: counts again
  RunUntilScriptEnds();

  EXPECT_EQ(LoggedPoints(), "1-1-1-1");
  EXPECT_EQ(s.log.totalPoints, 4);
  EXPECT_EQ(s.log.qsoCount, 7);
  EXPECT_EQ(index.indexCount, kMaxIndexEntries);
  EXPECT_FALSE(index.callsLeftOut);
  EXPECT_EQ(sim.Row(3, 4, 49).find("Dupes"), std::string::npos) << "no notice";
  // The worked calls each took one listed call's place; the order holds.
  for (int i = 1; i < index.indexCount; ++i) {
    ASSERT_LT(index.indexCalls[i].str(), index.indexCalls[i + 1].str()) << i;
  }
  EXPECT_EQ(index.indexTimes[FindIndexEntry(index, PadCall("DL1ABC"))], 14 * 60 + 13);
}

TEST_F(FullIndexScenarioTest, WhenAllEntriesAreWorkedANewCallCountsAndTheNoticeIsShown) {
  for (int i = 0; i < kMaxIndexEntries; ++i) {
    InsertIndexEntry(s.workedCalls, PadCall(MasterCall(i)), 12 * 60);  // worked at 12:00
  }
  StartLog();
  TypeQso(0, "dl1abc", "12");
  TypeQso(60000, "dl1abc", "13");        // cannot be found: counts again
  TypeQso(120000, MasterCall(7), "14");  // still judged: two hours on, it counts
  TypeQso(180000, MasterCall(7), "15");  // and this one is a dupe
  sim.TypeAt(240000, "q9");
  RunUntilScriptEnds();

  EXPECT_EQ(LoggedPoints(), "111-");
  EXPECT_EQ(s.log.totalPoints, 3);
  EXPECT_TRUE(s.workedCalls.callsLeftOut);
  EXPECT_EQ(sim.Row(3, 4, 49), std::string(kCallsLeftOutNotice));
  EXPECT_EQ(sim.Foreground(5, 3), kRed);
  EXPECT_EQ(sim.Background(5, 3), kLightGrey);
  // The log window and the entry line are as ever.
  EXPECT_EQ(sim.Row(20, 4, 51),
            "144 CW 14:06:20 " + PadCall(MasterCall(7)).str() + " 004045  001005   -   ");
  EXPECT_EQ(sim.Row(21, 20, 45), "Q9         005046" + std::string(9, ' '));
}

}  // namespace
}  // namespace cwlog
