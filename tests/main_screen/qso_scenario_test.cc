// Whole QSOs on the simulated machine: typed keys through the dispatcher, logging, the log file,
// the log window and the next exchange.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/morse.h"
#include "log/worked_calls.h"
#include "main_screen/loop_fixture.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

class QsoScenarioTest : public MainLoopTest {
 protected:
  // The station list in the index; the program idles no longer than it takes to see the script
  // has run out.
  QsoScenarioTest() {
    sim.SetStart({2002, 8, 2}, {14, 3, 20, 0});
    sim.SetIdleLimit(0);
    for (int i = 10; i <= 49; ++i) {
      s.workedCalls.InsertIndexEntry(PadCall("K" + std::to_string(i) + "AB"), kNeverWorked);
    }
    s.workedCalls.InsertIndexEntry(PadCall("DL1ABC"), kNeverWorked);
    s.workedCalls.InsertIndexEntry(PadCall("DL1ABD"), kNeverWorked);
    StartMainLoop();
  }
};

TEST_F(QsoScenarioTest, TypedCallInsExchangeAndCtrlEnterLogTheQso) {
  sim.Type("l1abc");  // one match: DL1ABC
  sim.Press(keys::kIns);
  sim.Type("12");
  sim.Press(keys::kCtrlEnter);
  RunUntilScriptEnds();

  std::string bytes = LogBytes();
  const std::string line = "AUG.02.2002  144  CW  14:03:20  DL1ABC     000 042   001 002   1\r\n";
  ASSERT_GE(bytes.size(), line.size());
  EXPECT_EQ(bytes.substr(bytes.size() - line.size()), line);
  EXPECT_EQ(sim.Row(20, 4, 51), "144 CW 14:03:20 DL1ABC     000042  001002   1   ");
  EXPECT_EQ(sim.Foreground(4, 20), kWhite);  // within the dupe period
  EXPECT_EQ(s.setup.serialNumber, 43);
  EXPECT_EQ(s.setup.sentExchange.str(), "002043");
  EXPECT_EQ(sim.Row(21, 20, 45), std::string(11, ' ') + "002043" + std::string(9, ' '));
  EXPECT_EQ(s.log.qsos.qsoCount(), 1);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 1);
  EXPECT_EQ(s.entry.activeField, 1);
  EXPECT_TRUE(s.entry.callEntry.empty());
}

// The log is written once the keying is over, so that the file work never runs at the priority
// the machine may give the keying: here '+' typed during F1 sends "TU" and the own call after the
// CQ and logs the QSO.
TEST_F(QsoScenarioTest, TheLogIsWrittenOnceTheKeyingIsOver) {
  BuildMorseTable(s.keyer);
  s.keyer.messageTexts[1] = "TEST";
  s.keyer.messageTexts[21] = "TU $";
  sim.Type("dl1abc 12");
  sim.Press(keys::kF1);
  sim.TypeAt(100, "+");
  sim.SetIdleLimit(10000);  // the messages go on after the last key
  int before = sim.fileOperations();
  RunUntilScriptEnds();
  EXPECT_EQ(s.log.qsos.qsoCount(), 1);
  EXPECT_GT(sim.fileOperations(), before);
  EXPECT_EQ(sim.fileOperationsWhileKeying(), 0);
  EXPECT_FALSE(sim.keyingInProgress());
}

TEST_F(QsoScenarioTest, EnterInMiraAndPlusLogAndARepeatedCallIsADupe) {
  // MIRA: Enter moves from the call to the exchange, then logs the complete entry.
  sim.Type("ok2ab");
  sim.Press(keys::kEnter);
  sim.Type("5");
  sim.Press(keys::kEnter);
  // '+': Tab to the exchange, a full exchange, logged at once.
  sim.TypeAt(60000, "dl1abc\t123456+");
  // The same call again within five minutes: the dupe report and " DUPE ".
  sim.TypeAt(120000, "dl1abc");
  RunUntilScriptEnds();

  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "AUG.02.2002  144  CW  14:03:20  OK2AB      000 042   000 005   1");
  EXPECT_EQ(lines.back(), "AUG.02.2002  144  CW  14:04:20  DL1ABC     005 043   123 456   1");
  EXPECT_EQ(sim.Row(19, 4, 51), "144 CW 14:03:20 OK2AB      000042  000005   1   ");
  EXPECT_EQ(sim.Row(20, 4, 51), "144 CW 14:04:20 DL1ABC     005043  123456   1   ");
  EXPECT_EQ(s.setup.sentExchange.str(), "456044");
  EXPECT_EQ(s.loop.qsoPhase, 1);  // '+' left phase 8, so the next QSO starts as after a CQ

  EXPECT_TRUE(s.entry.isDupe);
  EXPECT_EQ(sim.Row(21, 46, 51), " DUPE ");
  EXPECT_EQ(sim.Row(18, 54, 60), "DL1ABC ");
  EXPECT_EQ(sim.Row(20, 54, 79), "144 CW 14:04 005043 123456");
}

// Tab completes a call as Ins does and judges it the same way: the completed call, worked a
// minute earlier, is reported as a dupe before the exchange is typed.
TEST_F(QsoScenarioTest, TabCompletionToARecentCallShowsTheDupe) {
  sim.Type("q2abc");
  sim.Press(keys::kEnter);
  sim.Type("5");
  sim.Press(keys::kEnter);
  sim.TypeAt(60000, "q2ab\t");
  RunUntilScriptEnds();

  EXPECT_EQ(s.entry.callEntry.str(), "Q2ABC");
  EXPECT_EQ(s.entry.activeField, 2);
  EXPECT_TRUE(s.entry.isDupe);
  EXPECT_EQ(sim.Row(21, 20, 30), "Q2ABC      ");
  EXPECT_EQ(sim.Row(21, 46, 51), " DUPE ");
  EXPECT_EQ(sim.Row(18, 54, 59), "Q2ABC ");
  EXPECT_EQ(sim.Row(20, 54, 79), "144 CW 14:03 000042 000005");
}

// Opening the log editor redraws the whole screen in the minute of the QSO just logged; the QSO
// stays in its minute's slot and counts in the rate once that minute has passed.
TEST_F(QsoScenarioTest, ARedrawInTheMinuteOfAQsoKeepsItInTheRate) {
  sim.Type("ok2ab");
  sim.Press(keys::kEnter);
  sim.Type("5");
  sim.Press(keys::kEnter);
  sim.PressAt(20000, keys::kUp);   // 14:03:40, the log editor
  sim.PressAt(25000, keys::kEsc);  // 14:03:45, left again
  sim.TypeAt(50000, "k");          // 14:04:10
  RunUntilScriptEnds();

  EXPECT_EQ(s.log.qsos.qsoCount(), 1);
  EXPECT_EQ(s.clock.rateSlots[4], 6);
  EXPECT_EQ(sim.Row(2, 37, 51), "   6 QSOs/hour ");
}

// Alt+Y in the minute of two QSOs: the last one leaves the log window and the serial goes back;
// the clock redraws its minute, and both QSOs stay counted in the rate. Alt+U brings the QSO back.
TEST_F(QsoScenarioTest, AltYDeletesTheLastQsoAndAltURestoresIt) {
  sim.Type("ok2ab\t5");
  sim.Press(keys::kCtrlEnter);  // 14:03:20
  sim.TypeAt(10000, "ok2cd\t6");
  sim.PressAt(10000, keys::kCtrlEnter);  // 14:03:30
  sim.PressAt(20000, keys::kAltY);       // 14:03:40
  RunUntilScriptEnds();
  EXPECT_EQ(sim.Row(19, 4, 51), std::string(48, ' '));
  EXPECT_EQ(sim.Row(20, 4, 51), "144 CW 14:03:20 OK2AB      000042  000005   1   ");
  EXPECT_EQ(sim.Row(21, 31, 36), "005043");
  EXPECT_EQ(LogLines().back(), "AUG.02.2002  144  CW  14:03:20  OK2AB      000 042   000 005   1");
  EXPECT_EQ(s.clock.shownMinute, 3);  // redrawn

  sim.PressAt(50000, keys::kAltU);  // 14:04:10
  RunUntilScriptEnds();
  EXPECT_EQ(sim.Row(2, 37, 51), "  12 QSOs/hour ");
  EXPECT_EQ(sim.Row(20, 4, 51), "144 CW 14:03:30 OK2CD      005043  000006   1   ");
  EXPECT_EQ(sim.Row(21, 4, 6), "144");
  EXPECT_EQ(sim.Row(21, 31, 36), "006044");
  EXPECT_EQ(LogLines().back(), "AUG.02.2002  144  CW  14:03:30  OK2CD      005 043   000 006   1");
}

// A known station whose only QSO is deleted is a known station again: typing its call offers it,
// and Tab completes it, as before it was worked; restored, it is worked again.
TEST_F(QsoScenarioTest, AListedCallWhoseOnlyQsoIsDeletedIsOfferedAgain) {
  sim.Type("dl1abc\t5");
  sim.Press(keys::kCtrlEnter);
  sim.PressAt(10000, keys::kAltY);
  sim.TypeAt(20000, "l1abc");
  RunUntilScriptEnds();
  EXPECT_EQ(s.log.qsos.qsoCount(), 0);
  int at = s.workedCalls.FindIndexEntry(PadCall("DL1ABC"));
  ASSERT_GT(at, 0);
  EXPECT_EQ(s.workedCalls.IndexTime(static_cast<std::size_t>(at)), kNeverWorked);
  EXPECT_EQ(s.entry.completionCall.str(), "DL1ABC");
  EXPECT_EQ(sim.Row(2, 53, 66), "DL1ABC        ");
  EXPECT_FALSE(s.entry.isDupe);

  sim.Press(keys::kCtrlW);
  sim.PressAt(30000, keys::kAltU);
  RunUntilScriptEnds();
  at = s.workedCalls.FindIndexEntry(PadCall("DL1ABC"));
  EXPECT_EQ(s.workedCalls.IndexTime(static_cast<std::size_t>(at)), 14 * 60 + 3);
}

TEST_F(QsoScenarioTest, MoreThan38MatchesShowTheFirst38) {
  sim.Type("ab");
  RunUntilScriptEnds();
  // DL1ABC and DL1ABD sort first, then K10AB .. K45AB fill the two columns.
  EXPECT_EQ(sim.Row(2, 53, 66), "DL1ABC        ");
  EXPECT_EQ(sim.Row(4, 53, 66), "K10AB         ");
  EXPECT_EQ(sim.Row(20, 67, 80), "K45AB         ");
  EXPECT_TRUE(s.entry.completionCall.empty());
}

}  // namespace
}  // namespace cwlog
