// The WRITELOG time entry: typing the hour and minute of each QSO, the hour advance with its beep,
// the keys that leave the entry, and whole typed QSOs down to the log line.
#include "main_screen/time_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log/contest_log.h"
#include "main_screen/loop_fixture.h"
#include "main_screen/main_screen_fixture.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

using keys::PcKey;

std::vector<PcKey> Typed(std::string_view text) {
  std::vector<PcKey> keys;
  for (char c : text) keys.push_back(keys::Char(c));
  return keys;
}

std::vector<PcKey> operator+(std::vector<PcKey> a, const std::vector<PcKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class TimeEntryTest : public MainScreenTest {
 protected:
  TimeEntryTest() { s.setup.runMode = RunMode::kWriteLog; }

  // Runs the time entry over `script`. True when it returned, false when it still waited for a
  // key once the script was used up.
  bool RunEntry(const std::vector<PcKey>& script) {
    for (PcKey key : script) sim.Press(key);
    try {
      EnterQsoTime(program);
    } catch (const SimScriptEnded&) {
      return false;
    }
    return true;
  }

  bool Beeped() {
    return std::any_of(sim.events().begin(), sim.events().end(), [](const SimEvent& e) {
      return e.kind == SimEvent::kToneOn && e.value == 444;
    });
  }
};

struct TimeCase {
  const char* name;
  const char* lastHour;  // the time typed last
  const char* lastMinute;
  std::vector<PcKey> script;
  bool finished;  // the entry returned with a time
  const char* hour;
  const char* minute;
  bool beep;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class TypedTimes : public TimeEntryTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TypedTimes, GiveTheTime) {
  const TimeCase& c = GetParam();
  s.clock.lastQsoHourText = c.lastHour;
  s.clock.lastQsoMinuteText = c.lastMinute;
  EXPECT_EQ(RunEntry(c.script), c.finished);
  EXPECT_EQ(s.clock.hourText.str(), c.hour);
  EXPECT_EQ(s.clock.minuteText.str(), c.minute);
  EXPECT_EQ(Beeped(), c.beep);
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
  EXPECT_EQ(sim.Row(21, 11, 12), (std::string(c.hour) + "  ").substr(0, 2));
  if (!c.finished) return;
  EXPECT_EQ(sim.Row(21, 11, 16), std::string(c.hour) + ":" + c.minute + ":");
  EXPECT_EQ(s.clock.nowMinuteOfDay, std::stoi(c.hour) * 60 + std::stoi(c.minute));
  EXPECT_EQ(s.clock.lastQsoHourText.str(), c.hour);
  EXPECT_EQ(s.clock.lastQsoMinuteText.str(), c.minute);
}

using namespace keys;  // NOLINT: the key names read as the keyboard
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedTimes,
    ::testing::Values(
        TimeCase{"FirstQsoHour24AdvancesToZero", "24", "60", Typed("05"), true, "00", "05", true},
        TimeCase{"EarlierMinuteAdvancesTheHour", "14", "58", Typed("03"), true, "15", "03", true},
        TimeCase{"LaterMinuteKeepsTheHour", "14", "58", Typed("59"), true, "14", "59", false},
        TimeCase{"SameMinuteKeepsTheHour", "14", "58", Typed("58"), true, "14", "58", false},
        TimeCase{"Hour23WrapsToZero", "23", "50", Typed("10"), true, "00", "10", true},
        TimeCase{
            "EnterOnEmptyMinuteRepeatsThePrevious", "14", "58", {kEnter}, true, "14", "58", false},
        TimeCase{"OneDigitMinuteGetsALeadingZero", "14", "58", Typed("3\t"), true, "15", "03",
                 true},
        TimeCase{"LeftAtMinuteColumnOneEditsTheHour", "14", "58",
                 std::vector<PcKey>{kLeft, kBackspace, kBackspace} + Typed("1603"), true, "16",
                 "03", false},
        TimeCase{"BackspaceAtMinuteColumnOneEditsTheHour", "14", "58",
                 std::vector<PcKey>{kBackspace, kEsc} + Typed("2205"), true, "22", "05", false},
        TimeCase{"OneDigitHourGetsALeadingZero", "14", "58",
                 std::vector<PcKey>{kLeft, kEsc} + Typed("1\r05"), true, "01", "05", false},
        // The hour field allows only 00..23: after a 2 the digits 4..9 are refused.
        TimeCase{"Hours24To29CannotBeTyped", "14", "58",
                 std::vector<PcKey>{kLeft, kEsc} + Typed("24567891") + Typed("05"), true, "21",
                 "05", false},
        TimeCase{"NoHourStartsWith3To9", "14", "58",
                 std::vector<PcKey>{kLeft, kEsc} + Typed("345678912") + Typed("05"), true, "12",
                 "05", false},
        // Del leaves the 3 alone; no digit may follow it, and Enter makes it 03.
        TimeCase{"NoHourOver23AfterDel", "23", "50",
                 std::vector<PcKey>{kLeft, kLeft, kLeft, kDel, kRight} + Typed("0\r10"), true, "03",
                 "10", false},
        TimeCase{"NoMinuteStartsWith6To9", "14", "58", Typed("678959"), true, "14", "59", false},
        TimeCase{"TabOnTheUnchanged24Hour", "24", "60",
                 std::vector<PcKey>{kLeft, kTab} + Typed("30"), true, "00", "30", true},
        TimeCase{"NoMinuteToRepeatBeforeTheFirstQso",
                 "24",
                 "60",
                 {kEnter, kTab, Char(' ')},
                 false,
                 "24",
                 "",
                 false},
        TimeCase{"EmptyHourSendsTheCursorBackToIt", "14", "58",
                 std::vector<PcKey>{kLeft, kEsc, kRight} + Typed("05"), false, "", "05", false},
        TimeCase{
            "AnHourTypedThenFinishesTheTime", "14", "58",
            std::vector<PcKey>{kLeft, kEsc, kRight} + Typed("0515") + std::vector<PcKey>{kEnter},
            true, "15", "05", false},
        TimeCase{"AltXAnsweredNoGoesOn", "14", "58", std::vector<PcKey>{kAltX} + Typed("N05"), true,
                 "15", "05", true}),
    [](const ::testing::TestParamInfo<TimeCase>& c) { return c.param.name; });

TEST_F(TimeEntryTest, Hours20To23CanBeTyped) {
  for (std::string hour : {"20", "21", "22", "23"}) {
    s.clock.lastQsoHourText = "14";
    s.clock.lastQsoMinuteText = "58";
    s.clock.minuteText.clear();
    EXPECT_TRUE(RunEntry(std::vector<PcKey>{keys::kLeft, keys::kEsc} + Typed(hour + "05")));
    EXPECT_EQ(s.clock.hourText.str(), hour);
    EXPECT_EQ(s.clock.nowMinuteOfDay, std::stoi(hour) * 60 + 5);
  }
}

TEST_F(TimeEntryTest, DigitsBehindACompleteMinuteAreRefused) {
  // Ctrl+T on a time already typed: the complete minute stays until it is changed or confirmed.
  s.clock.lastQsoHourText = "15";
  s.clock.lastQsoMinuteText = "03";
  s.clock.minuteText = "03";
  // The 7 finds no room; Backspace then takes the 3, and the 5 completes the minute.
  EXPECT_TRUE(RunEntry(Typed("7\b5")));
  EXPECT_EQ(s.clock.hourText.str() + ":" + s.clock.minuteText.str(), "15:05");
  EXPECT_FALSE(Beeped());
}

TEST_F(TimeEntryTest, NoMinuteOver59AfterDel) {
  // Del in front of 59 leaves the 9 alone: no digit may follow it, and Enter makes it 09.
  s.clock.lastQsoHourText = "14";
  s.clock.lastQsoMinuteText = "59";
  s.clock.minuteText = "59";
  EXPECT_TRUE(RunEntry(std::vector<PcKey>{keys::kLeft, keys::kLeft, keys::kDel, keys::kRight} +
                       Typed("5\r")));
  EXPECT_EQ(s.clock.hourText.str() + ":" + s.clock.minuteText.str(), "15:09");
  EXPECT_TRUE(Beeped());
}

struct LeavingKey {
  const char* name;
  PcKey key;
  int band;
  int mode;
  bool editLog;
};

void PrintTo(const LeavingKey& c, std::ostream* os) { *os << c.name; }

class KeysThatLeave : public TimeEntryTest, public ::testing::WithParamInterface<LeavingKey> {};

// The keys that end the iteration leave the entry at once; the time typed last stays the
// reference, so the entry that starts again behaves as the first did.
TEST_P(KeysThatLeave, EndTheEntryAndKeepTheTimeTypedLast) {
  const LeavingKey& c = GetParam();
  s.clock.lastQsoHourText = "14";
  s.clock.lastQsoMinuteText = "58";
  EXPECT_TRUE(RunEntry(std::vector<PcKey>{kLeft, kEsc} + Typed("1") + std::vector<PcKey>{c.key}));
  EXPECT_EQ(s.loop.loopRequest, kEndIteration);
  EXPECT_EQ(s.setup.band, c.band);
  EXPECT_EQ(s.setup.mode, c.mode);
  EXPECT_EQ(s.loop.editLogRequested, c.editLog);
  EXPECT_EQ(s.clock.lastQsoHourText.str(), "14");
  EXPECT_EQ(s.clock.lastQsoMinuteText.str(), "58");
  EXPECT_EQ(s.clock.hourText.str(), "14");
  EXPECT_EQ(sim.Row(21, 11, 12), "14");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysThatLeave,
                         ::testing::Values(LeavingKey{"AltV", kAltV, 6, 1, false},
                                           LeavingKey{"AltF1", kAltF1, 6, 1, false},
                                           LeavingKey{"AltB", kAltB, 8, 1, false},
                                           LeavingKey{"AltF2", kAltF2, 8, 1, false},
                                           LeavingKey{"AltM", kAltM, 7, 2, false},
                                           LeavingKey{"CtrlF1", kCtrlF1, 7, 2, false},
                                           LeavingKey{"CtrlF2", kCtrlF2, 7, 2, false},
                                           LeavingKey{"AltE", kAltE, 7, 1, true}),
                         [](const ::testing::TestParamInfo<LeavingKey>& c) {
                           return c.param.name;
                         });

TEST_F(TimeEntryTest, AMinuteTypedButNotFinishedIsDroppedWhenTheEntryIsLeft) {
  // 5, then 1 typed in front of it: "15" with the cursor inside, not yet finished.
  s.clock.lastQsoHourText = "14";
  s.clock.lastQsoMinuteText = "58";
  EXPECT_TRUE(RunEntry(Typed("5") + std::vector<PcKey>{keys::kLeft} + Typed("1") +
                       std::vector<PcKey>{keys::kAltB}));
  EXPECT_TRUE(s.clock.minuteText.empty());  // so the entry starts again
  EXPECT_EQ(sim.Row(21, 14, 15), "  ");
  EXPECT_EQ(s.clock.lastQsoMinuteText.str(), "58");
}

TEST_F(TimeEntryTest, AltHTogglesTheHelpHeaderInEachField) {
  s.clock.lastQsoHourText = "14";
  s.clock.lastQsoMinuteText = "58";
  EXPECT_FALSE(RunEntry({kAltH}));
  EXPECT_TRUE(s.loop.helpShown);
  EXPECT_EQ(sim.Row(1, 55, 80), "PgUp " + std::string(1, glyph::kUpArrow) + std::string(12, ' ') +
                                    "PgDwn " + glyph::kDownArrow + " ");
  EXPECT_EQ(sim.Foreground(55, 1), kYellow);

  sim.Press(kAltH);
  sim.Press(kLeft);  // into the hour field
  sim.Press(kAltH);
  EXPECT_THROW(EnterQsoTime(program), SimScriptEnded);
  EXPECT_TRUE(s.loop.helpShown);
  EXPECT_EQ(sim.Row(1, 54, 80), "PgUp " + std::string(1, glyph::kUpArrow) + std::string(13, ' ') +
                                    "PgDwn " + glyph::kDownArrow + " ");

  sim.Press(kAltH);
  EXPECT_THROW(EnterQsoTime(program), SimScriptEnded);
  EXPECT_FALSE(s.loop.helpShown);
  EXPECT_EQ(sim.Row(1, 68, 79), "Alt+H = HELP");
  EXPECT_EQ(sim.Foreground(68, 1), kLightGrey);
}

TEST_F(TimeEntryTest, TheHelpHeaderCellIsRedrawnWholeFromEitherField) {
  s.clock.lastQsoHourText = "14";
  s.clock.lastQsoMinuteText = "58";
  const std::string off = std::string(14, ' ') + "Alt+H = HELP ";
  const std::string onFromMinute = " PgUp " + std::string(1, glyph::kUpArrow) +
                                   std::string(12, ' ') + "PgDwn " + glyph::kDownArrow + " ";
  // On in the hour field (from column 54), off in the minute field.
  EXPECT_FALSE(RunEntry({kLeft, kAltH, kRight, kAltH}));
  EXPECT_FALSE(s.loop.helpShown);
  EXPECT_EQ(sim.Row(1, 54, 80), off);
  EXPECT_EQ(sim.Background(54, 1), kBlue);
  // On in the hour field, off and on again in the minute field (from column 55).
  EXPECT_FALSE(RunEntry({kLeft, kAltH, kRight, kAltH, kAltH}));
  EXPECT_TRUE(s.loop.helpShown);
  EXPECT_EQ(sim.Row(1, 54, 80), onFromMinute);
  EXPECT_EQ(sim.Background(54, 1), kBlue);
}

// The date of the QSO after midnight: the previous QSO at 23:50 on `date`, the minute 10 typed.
struct MidnightCase {
  const char* name;
  const char* date;  // dateText and yearText joined, "AUG.02.2002"
  const char* nextDay;
};

void PrintTo(const MidnightCase& c, std::ostream* os) { *os << c.name << " " << c.date; }

class DateAfterMidnight : public TimeEntryTest,
                          public ::testing::WithParamInterface<MidnightCase> {};

TEST_P(DateAfterMidnight, IsTheNextDay) {
  const MidnightCase& c = GetParam();
  s.clock.lastQsoHourText = "23";
  s.clock.lastQsoMinuteText = "50";
  std::string date = c.date;
  s.clock.dateText = date.substr(0, 6);
  s.clock.yearText = date.substr(7);
  ASSERT_TRUE(RunEntry(Typed("10")));
  EXPECT_EQ(s.clock.hourText.str() + ":" + s.clock.minuteText.str(), "00:10");
  EXPECT_EQ(s.clock.dateText.str() + "." + s.clock.yearText.str(), c.nextDay);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DateAfterMidnight,
    ::testing::Values(MidnightCase{"WithinTheMonth", "AUG.02.2002", "AUG.03.2002"},
                      MidnightCase{"MonthOf31Days", "AUG.31.2002", "SEP.01.2002"},
                      MidnightCase{"MonthOf30Days", "APR.30.2003", "MAY.01.2003"},
                      MidnightCase{"YearEnd", "DEC.31.2002", "JAN.01.2003"},
                      MidnightCase{"February28InALeapYear", "FEB.28.2004", "FEB.29.2004"},
                      MidnightCase{"February29", "FEB.29.2004", "MAR.01.2004"},
                      MidnightCase{"February28InACommonYear", "FEB.28.2003", "MAR.01.2003"},
                      MidnightCase{"February28In2100", "FEB.28.2100", "MAR.01.2100"},
                      MidnightCase{"February28In2000", "FEB.28.2000", "FEB.29.2000"}),
    [](const ::testing::TestParamInfo<MidnightCase>& c) { return std::string(c.param.name); });

TEST_F(TimeEntryTest, OnlyTheHour23TurningTo00ChangesTheDate) {
  // The first QSO's "no QSO yet" 24 turns to 00 without a day having passed; nor does an hour
  // advance within the day change the date.
  for (const char* previous : {"24", "14"}) {
    SCOPED_TRACE(previous);
    s.clock.previousQsoTime = {};
    s.clock.minuteText.clear();
    s.clock.lastQsoHourText = previous;
    s.clock.lastQsoMinuteText = "58";
    ASSERT_TRUE(RunEntry(Typed("05")));
    EXPECT_EQ(s.clock.dateText.str() + "." + s.clock.yearText.str(), "AUG.02.2002");
  }
}

// A WRITELOG run from the state the setup dialog leaves, through whole iterations of the loop.
class WriteLogTest : public MainLoopTest {
 protected:
  WriteLogTest() {
    s.setup.runMode = RunMode::kWriteLog;
    StartMainLoop();
  }

  int Beeps() {
    return static_cast<int>(std::count_if(
        sim.events().begin(), sim.events().end(),
        [](const SimEvent& e) { return e.kind == SimEvent::kToneOn && e.value == 444; }));
  }
};

TEST_F(WriteLogTest, TypedTimesCallsAndExchangesGoToTheLog) {
  // First QSO: the hour typed over the "24", then the minute.
  sim.Press(kLeft);
  sim.Press(kEsc);
  sim.Type("1458dl1abc\r12\r");
  // Second QSO: only the minute, earlier than 58, so the hour advances.
  sim.Type("03ok2ab\r5\r");
  RunUntilScriptEnds();

  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "AUG.02.2002  144  CW  14:58:00  DL1ABC     000 042   001 002   1");
  EXPECT_EQ(lines.back(), "AUG.02.2002  144  CW  15:03:00  OK2AB      002 043   000 005   1");
  EXPECT_EQ(Beeps(), 1);
  // The third QSO waits in its time entry with the last hour filled in.
  EXPECT_EQ(sim.Row(21, 11, 16), "15:  :");
  EXPECT_TRUE(s.clock.minuteText.empty());
}

// Today a WRITELOG QSO would go to the log under the hour 24 this way: the band key inside the
// first QSO's entry must not make the half-typed minute the reference for the hour advance.
TEST_F(WriteLogTest, AltBInTheEntryChangesTheBandAndTheEntryStartsAgain) {
  sim.Type("0");
  sim.Press(kAltB);
  sim.Type("5dl1abc\r12\r");
  RunUntilScriptEnds();

  std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "AUG.02.2002  432  CW  00:05:00  DL1ABC     000 042   001 002   1");
  EXPECT_EQ(s.log.qsos.qsoCount(), 1);
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(WriteLogTest, BandChangedAfterTheTimeDoesNotRestartTheEntry) {
  sim.Type("05dl1abc");
  sim.Press(kAltB);
  sim.Type("\r12\r");
  RunUntilScriptEnds();

  std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "AUG.02.2002  432  CW  00:05:00  DL1ABC     000 042   001 002   1");
}

// The time of a QSO typed again, by each of the keys that reopen the entry.
struct ReentryCase {
  const char* name;
  std::vector<PcKey> secondQso;  // after its minute 03: the call, the re-entry and the exchange
};

void PrintTo(const ReentryCase& c, std::ostream* os) { *os << c.name; }

class TimeTypedAgain : public WriteLogTest, public ::testing::WithParamInterface<ReentryCase> {};

// Correcting 15:03 to 15:02 compares the 02 with the QSO before (15:00), not with the 03 being
// corrected: no hour advance, no beep, and the QSO after it keeps the hour 15.
TEST_P(TimeTypedAgain, IsJudgedAgainstThePreviousQso) {
  sim.Press(kLeft);
  sim.Press(kEsc);
  sim.Type("1500dl1abc\r12\r");
  sim.Type("03");
  for (PcKey key : GetParam().secondQso) sim.Press(key);
  sim.Type("05ha5xx\r1\r");
  RunUntilScriptEnds();

  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3],
            "AUG.02.2002  144  CW  15:00:00  DL1ABC     000 042   001 002   1");
  EXPECT_EQ(lines[lines.size() - 2],
            "AUG.02.2002  144  CW  15:02:00  OK2AB      002 043   000 005   1");
  EXPECT_EQ(lines.back(), "AUG.02.2002  144  CW  15:05:00  HA5XX      005 044   000 001   1");
  EXPECT_EQ(Beeps(), 0);
}

std::vector<PcKey> CallThen(std::vector<PcKey> reentry, std::vector<PcKey> exchange) {
  return Typed("ok2ab") + reentry + Typed("\b2") + exchange;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TimeTypedAgain,
    ::testing::Values(ReentryCase{"BackspaceAtTheCallStart", std::vector<PcKey>{kBackspace} +
                                                                 Typed("\b2") +
                                                                 Typed("ok2ab\r5\r")},
                      ReentryCase{"LeftAtTheCallStart",
                                  std::vector<PcKey>{kLeft} + Typed("\b2") + Typed("ok2ab\r5\r")},
                      ReentryCase{"SpaceFromTheExchange", CallThen(Typed("\r "), Typed("\r5\r"))},
                      ReentryCase{"TabFromTheExchange", CallThen(Typed("\r\t"), Typed("\r5\r"))},
                      ReentryCase{"CtrlT", CallThen({kCtrlT}, Typed("\r5\r"))},
                      ReentryCase{"AltT", CallThen({kAltT}, Typed("\r5\r"))}),
    [](const ::testing::TestParamInfo<ReentryCase>& c) { return std::string(c.param.name); });

TEST_F(WriteLogTest, TheQsoAfterMidnightIsLoggedUnderTheNextDay) {
  s.clock.dateText = "DEC.31";
  s.clock.yearText = "2002";
  sim.Press(kLeft);
  sim.Press(kEsc);
  sim.Type("2350dl1abc\r12\r");
  // 10 after 23:50: the hour turns to 00 and the date to the new year. Typed again with Ctrl+T
  // and confirmed with Enter, the time stays and the date moves no further.
  sim.Type("10ok2ab");
  sim.Press(kCtrlT);
  sim.Type("\r\r5\r");
  // The next QSO goes on from 00:10 on the new day.
  sim.Type("15ha5xx\r1\r");
  RunUntilScriptEnds();

  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3],
            "DEC.31.2002  144  CW  23:50:00  DL1ABC     000 042   001 002   1");
  EXPECT_EQ(lines[lines.size() - 2],
            "JAN.01.2003  144  CW  00:10:00  OK2AB      002 043   000 005   1");
  EXPECT_EQ(lines.back(), "JAN.01.2003  144  CW  00:15:00  HA5XX      005 044   000 001   1");
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(WriteLogTest, ATimeCorrectedBackBeforeMidnightTakesTheDateBack) {
  s.clock.dateText = "DEC.31";
  s.clock.yearText = "2002";
  sim.Press(kLeft);
  sim.Press(kEsc);
  sim.Type("2350dl1abc\r12\r");
  // 10 gives 00:10 on JAN.01; typed again as 23:59 the QSO is back on DEC.31.
  sim.Type("10ok2ab");
  sim.Press(kCtrlT);
  sim.Press(kEsc);   // the minute cleared
  sim.Press(kLeft);  // into the hour field
  sim.Press(kEsc);
  sim.Type("2359\r5\r");
  RunUntilScriptEnds();

  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "DEC.31.2002  144  CW  23:59:00  OK2AB      002 043   000 005   1");
}

}  // namespace
}  // namespace cwlog
