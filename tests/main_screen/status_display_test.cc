#include "main_screen/status_display.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "main_screen/main_screen_fixture.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

using StatusDisplayTest = MainScreenTest;

TEST_F(StatusDisplayTest, MainScreenLayout) {
  s.setup.ownCall = "OK1XYZ";
  s.setup.runMode = RunMode::kTraining;
  s.setup.band = 4;
  DrawMainScreen(program);
  EXPECT_EQ(sim.Row(1, 8, 41), "RF VHF CHAMPIONSHIP  (CW training)");
  EXPECT_EQ(sim.Row(1, 68, 79), "Alt+H = HELP");
  EXPECT_EQ(sim.Foreground(8, 1), kWhite);
  EXPECT_EQ(sim.Foreground(68, 1), kLightGrey);
  EXPECT_EQ(sim.Row(2, 7, 18), " OK1XYZ log ");
  EXPECT_EQ(sim.Foreground(8, 2), kBlue);
  EXPECT_EQ(sim.Row(3, 1, 1), std::string(1, glyph::kDoubleTopLeft));
  EXPECT_EQ(sim.Row(3, 52, 52), std::string(1, glyph::kSingleDoubleTopRight));
  EXPECT_EQ(sim.Row(22, 52, 52), std::string(1, glyph::kSingleBottomRight));
  EXPECT_EQ(sim.Row(21, 3, 18), " 14  CW   :  :  ");
  EXPECT_EQ(sim.Background(60, 10), kLightGrey);
}

// The title (name and run-mode suffix) is cut at column 67, so even the longest name neither
// runs into "Alt+H = HELP" nor wraps the one-row title bar, which would scroll it away.
TEST_F(StatusDisplayTest, LongContestNamesAreCutBeforeTheHelpLabel) {
  const std::pair<RunMode, std::string> modes[] = {{RunMode::kOperating, ""},
                                                   {RunMode::kWriteLog, "  (WriteLog mode)"},
                                                   {RunMode::kTraining, "  (CW training)"}};
  s.setup.ownCall = "OK1XYZ";
  for (const auto& [runMode, suffix] : modes) {
    for (std::size_t length : {55u, 56u, 60u}) {
      std::string name = std::string(length - 1, 'N') + "Z";
      SCOPED_TRACE(suffix + " with a name of " + std::to_string(length));
      s.station.contestName = name;
      s.setup.runMode = runMode;
      DrawMainScreen(program);
      std::string title = (name + suffix).substr(0, 60);
      title.resize(60, ' ');
      EXPECT_EQ(sim.Row(1, 8, 67), title);
      EXPECT_EQ(sim.Row(1, 68, 80), "Alt+H = HELP ");
      EXPECT_EQ(sim.Foreground(67, 1), kWhite);
      EXPECT_EQ(sim.Foreground(68, 1), kLightGrey);
      EXPECT_EQ(sim.Row(2, 7, 18), " OK1XYZ log ");
    }
  }
}

TEST_F(StatusDisplayTest, ClockDrawsTheTimeAndTheRateOncePerMinute) {
  sim.SetStart({2002, 8, 2}, {9, 5, 7, 0});
  s.clock.rateSlots = {0, 6, 6, 0, 0, 0, 0, 12, 0, 0, 0};
  UpdateClock(program);
  EXPECT_EQ(sim.Row(21, 11, 18), "09:05:07");
  EXPECT_EQ(s.clock.timeText.str(), "09:05");
  EXPECT_EQ(s.clock.nowMinuteOfDay, 545);
  EXPECT_EQ(s.clock.rateSlot, 6);
  EXPECT_EQ(sim.Row(2, 37, 51), "  24 QSOs/hour ");
  // Within the minute only the seconds change; the rate stays though its slots change.
  s.clock.rateSlots[1] = 60;
  sim.Delay(2000);
  UpdateClock(program);
  EXPECT_EQ(sim.Row(21, 11, 18), "09:05:09");
  EXPECT_EQ(sim.Row(2, 37, 51), "  24 QSOs/hour ");
  EXPECT_EQ(sim.console().cursorColumn(), 20);
}

// A minute's slot starts empty once, when the minute begins: a full redraw later in the minute
// keeps the QSOs logged meanwhile and shows the same rate; minutes that began while nothing drew
// the clock start empty too, so the rate covers the ten minutes before the current one.
TEST_F(StatusDisplayTest, TheRateKeepsTheMinutesQsosThroughARedrawAndForgetsMinutesUnseen) {
  sim.SetStart({2002, 8, 2}, {9, 5, 7, 0});
  sim.SetIdleLimit(3'600'000);  // the clock is moved on by delays, with no keys
  // Slot of minute m is m mod 10 + 1: two QSOs at 09:00 and 09:01, four at 08:56.
  s.clock.rateSlots = {0, 6, 6, 0, 0, 0, 0, 24, 0, 0, 0};
  UpdateClock(program);
  EXPECT_EQ(sim.Row(2, 37, 51), "  36 QSOs/hour ");
  s.clock.rateSlots[s.clock.rateSlot] += 12;  // two QSOs logged at 09:05
  sim.Delay(30000);
  s.clock.fullRedraw = true;  // the log editor was opened
  UpdateClock(program);
  EXPECT_EQ(sim.Row(2, 37, 51), "  36 QSOs/hour ");
  EXPECT_EQ(s.clock.rateSlots[6], 12);

  struct Step {
    int64_t afterMs;
    const char* rate;
  };
  const Step steps[] = {
      {30000, "  48 QSOs/hour "},   // 09:06: 08:56 .. 09:05
      {60000, "  24 QSOs/hour "},   // 09:07: 08:56 has gone
      {420000, "  12 QSOs/hour "},  // 09:14, first drawn since 09:07: only 09:05 is left
      {120000, "   0 QSOs/hour "},  // 09:16
  };
  for (const Step& step : steps) {
    sim.Delay(static_cast<unsigned>(step.afterMs));
    UpdateClock(program);
    EXPECT_EQ(sim.Row(2, 37, 51), step.rate) << s.clock.timeText.str();
  }
  EXPECT_EQ(s.clock.rateSlots, (std::array<uint16_t, 11>{}));
}

TEST_F(StatusDisplayTest, LogWindowPushesFewQsosToTheBottomAndHighlightsRecentOnes) {
  s.clock.nowMinuteOfDay = 720;
  AddQso("144", "CW", 11, 50, "DL1ABC", "000001", "001002");
  AddQso("432", "FM", 11, 58, "OK2XY", "002002", "003004", '-');
  ShowRecentQsos(program);
  EXPECT_EQ(sim.Row(4, 4, 51), std::string(48, ' '));
  EXPECT_EQ(sim.Row(19, 4, 51), "144 CW 11:50:00 DL1ABC     000001  001002   1   ");
  EXPECT_EQ(sim.Row(20, 4, 51), "432 FM 11:58:00 OK2XY      002002  003004   -   ");
  EXPECT_EQ(sim.Foreground(4, 19), kBlack);
  EXPECT_EQ(sim.Foreground(4, 20), kWhite);
  s.setup.runMode = RunMode::kWriteLog;
  ShowRecentQsos(program);
  EXPECT_EQ(sim.Foreground(4, 20), kBlack);
}

TEST_F(StatusDisplayTest, LogWindowShowsTheNewest17) {
  for (int i = 1; i <= 20; ++i)
    AddQso("144", "CW", 10, i, "K" + std::to_string(i) + "AA", "000001", "000001");
  ShowRecentQsos(program);
  EXPECT_EQ(sim.Row(4, 20, 25), "K4AA  ");
  EXPECT_EQ(sim.Row(20, 20, 25), "K20AA ");
}

TEST_F(StatusDisplayTest, OneCharacterCallMatchesNothing) {
  AddIndexCall("DL1ABC", kNeverWorked);
  SetEntry("D", "");
  ShowPartialMatches(program);
  EXPECT_EQ(sim.Row(2, 53, 80), std::string(28, ' '));
  EXPECT_TRUE(s.entry.completionCall.empty());
  EXPECT_FALSE(s.entry.isDupe);
}

TEST_F(StatusDisplayTest, MatchesShowNeverWorkedWhiteAndRecentRedWithTheirMinute) {
  AddIndexCall("DL1AB", kNeverWorked);
  AddIndexCall("DL1ABC", 717);  // 3 minutes ago, dupe period 5
  AddIndexCall("DL1ABD", 700);
  SetEntry("L1AB", "");
  ShowPartialMatches(program);
  EXPECT_EQ(sim.Row(2, 53, 66), "DL1AB         ");
  EXPECT_EQ(sim.Foreground(53, 2), kWhite);
  EXPECT_EQ(sim.Row(3, 53, 66), "DL1ABC    :57 ");
  EXPECT_EQ(sim.Foreground(53, 3), kRed);
  EXPECT_EQ(sim.Row(4, 53, 66), "DL1ABD    :40 ");
  EXPECT_EQ(sim.Foreground(53, 4), kWhite);
  EXPECT_FALSE(s.entry.isDupe);
  EXPECT_TRUE(s.entry.completionCall.empty());
}

TEST_F(StatusDisplayTest, ExactRecentCallIsReportedAsDupeWithItsLastQso) {
  AddIndexCall("DL1AB", kNeverWorked);
  AddIndexCall("DL1ABC", 717);
  AddIndexCall("DL1ABD", 700);
  AddQso("144", "CW", 11, 40, "DL1ABC", "000001", "001002");
  AddQso("432", "CW", 11, 57, "DL1ABC", "002003", "004005");
  AddQso("144", "CW", 11, 58, "OK1AA", "005006", "007008");
  SetEntry("DL1ABC", "");
  ShowPartialMatches(program);
  EXPECT_TRUE(s.entry.isDupe);
  // The search stops at the dupe, which is not listed.
  EXPECT_EQ(sim.Row(3, 53, 66), std::string(14, ' '));
  EXPECT_EQ(sim.Row(18, 54, 80), "DL1ABC                     ");
  EXPECT_EQ(sim.Row(19, 54, 80), "Mc  MD  UT   Sent   Rcvd   ");
  EXPECT_EQ(sim.Row(20, 54, 80), "432 CW 11:57 002003 004005 ");
  EXPECT_EQ(sim.Foreground(54, 18), kRed);
  EXPECT_EQ(sim.Foreground(54, 20), kWhite);
  EXPECT_EQ(sim.Row(21, 46, 51), " DUPE ");
  EXPECT_EQ(sim.Background(46, 21), kRed);
  EXPECT_EQ(sim.Background(51, 21), kRed);
  EXPECT_EQ(sim.Foreground(47, 21), kYellow);
  // The mark stays within the warning cell: the log frame's edge beside it is untouched.
  EXPECT_EQ(sim.Row(21, 52, 52), std::string(1, glyph::kSingleVertical));
  EXPECT_EQ(sim.Foreground(52, 21), kBlue);
  EXPECT_EQ(sim.Background(52, 21), kLightGrey);
  // A new call clears the report and the mark.
  SetEntry("OK1AA", "");
  ShowPartialMatches(program);
  EXPECT_FALSE(s.entry.isDupe);
  EXPECT_EQ(sim.Row(21, 46, 51), "      ");
  EXPECT_EQ(sim.Row(20, 54, 80), std::string(27, ' '));
}

TEST_F(StatusDisplayTest, OnlyTheFirst38MatchesAreShownAndADupeBeyondThemIsMissed) {
  for (int i = 10; i <= 49; ++i) AddIndexCall("K" + std::to_string(i) + "AB", kNeverWorked);
  AddIndexCall("K99AB", 719);
  SetEntry("AB", "");
  ShowPartialMatches(program);
  EXPECT_EQ(sim.Row(2, 53, 66), "K10AB         ");
  EXPECT_EQ(sim.Row(20, 53, 66), "K28AB         ");
  EXPECT_EQ(sim.Row(2, 67, 80), "K29AB         ");
  EXPECT_EQ(sim.Row(20, 67, 80), "K47AB         ");
  SetEntry("K99AB", "");
  ShowPartialMatches(program);
  EXPECT_TRUE(s.entry.isDupe);
  // 40 calls that contain it and sort before it push the exact call past the 38 shown.
  s.workedCalls.Clear();
  for (int i = 10; i <= 49; ++i) AddIndexCall("A" + std::to_string(i) + "K99AB", kNeverWorked);
  AddIndexCall("K99AB", 719);
  ShowPartialMatches(program);
  EXPECT_EQ(sim.Row(20, 67, 80), "A47K99AB      ");
  EXPECT_FALSE(s.entry.isDupe);
  EXPECT_EQ(sim.Row(21, 46, 51), "      ");
  EXPECT_TRUE(s.entry.completionCall.empty());
}

TEST_F(StatusDisplayTest, SingleMatchOffersCompletion) {
  AddIndexCall("DL1ABC", kNeverWorked);
  AddIndexCall("OK1XYZ", kNeverWorked);
  SetEntry("1AB", "");
  ShowPartialMatches(program);
  EXPECT_EQ(s.entry.completionCall.str(), "DL1ABC");
}

TEST_F(StatusDisplayTest, QsoAt2358IsStillRecentAt0002AndNoLongerAt0003) {
  AddIndexCall("DL1ABC", 23 * 60 + 58);
  AddIndexCall("DL1ABD", 23 * 60 + 58);
  s.clock.nowMinuteOfDay = 2;
  SetEntry("DL1ABD", "");
  ShowPartialMatches(program);
  EXPECT_TRUE(s.entry.isDupe);
  EXPECT_EQ(sim.Row(21, 46, 51), " DUPE ");
  SetEntry("DL1AB", "");
  ShowPartialMatches(program);
  EXPECT_EQ(sim.Row(2, 53, 66), "DL1ABC    :58 ");
  EXPECT_EQ(sim.Foreground(53, 2), kRed);
  s.clock.nowMinuteOfDay = 3;
  ShowPartialMatches(program);
  EXPECT_EQ(sim.Foreground(53, 2), kWhite);
}

TEST_F(StatusDisplayTest, WithHelpShownMatchesCountButAreNotDrawnOrChecked) {
  AddIndexCall("DL1ABC", 719);
  s.loop.helpShown = true;
  sim.console().Window(53, 2, 80, 18);
  sim.console().Write("help text");
  SetEntry("DL1ABC", "");
  ShowPartialMatches(program);
  EXPECT_EQ(sim.Row(2, 53, 61), "help text");
  EXPECT_FALSE(s.entry.isDupe);
  EXPECT_EQ(s.entry.completionCall.str(), "DL1ABC");
}

TEST_F(StatusDisplayTest, StepSerialStaysWithin1To999AndComposesTheExchange) {
  struct Case {
    int serial, step, want;
    const char* exchange;
  };
  const Case cases[] = {{999, +1, 999, "123999"},
                        {1, -1, 1, "123001"},
                        {6, +1, 7, "123007"},
                        {46, -1, 45, "123045"},
                        {100, 0, 100, "123100"}};
  s.setup.passOnGroup = "123";
  for (const Case& c : cases) {
    s.setup.serialNumber = static_cast<uint16_t>(c.serial);
    StepSerial(program, c.step, true);
    EXPECT_EQ(s.setup.serialNumber, c.want);
    EXPECT_EQ(s.setup.sentExchange.str(), c.exchange);
    EXPECT_EQ(sim.Row(21, 31, 36), c.exchange);
  }
}

TEST_F(StatusDisplayTest, StepBandWraps) {
  s.setup.band = 1;
  StepBand(program, 1);
  EXPECT_EQ(s.setup.band, 8);
  EXPECT_EQ(sim.Row(21, 4, 6), "432");
  StepBand(program, 2);
  EXPECT_EQ(s.setup.band, 1);
  EXPECT_EQ(sim.Row(21, 4, 6), "1.8");
  StepBand(program, 0);
  EXPECT_EQ(s.setup.band, 1);
}

// Whatever value the band holds (none but 1..8 should ever come), a step lands on a real band, so
// nothing is read past the band table.
TEST_F(StatusDisplayTest, StepBandLandsOnARealBandFromAnyValue) {
  const struct {
    int8_t band;
    int direction;
    int8_t after;
  } kCases[] = {{9, 2, 1},   {9, 1, 8}, {0, 2, 1}, {-5, 1, 8}, {100, 2, 1},
                {127, 0, 1}, {8, 2, 1}, {7, 2, 8}, {2, 1, 1},  {4, 0, 4}};
  for (const auto& c : kCases) {
    s.setup.band = c.band;
    StepBand(program, c.direction);
    EXPECT_EQ(s.setup.band, c.after) << int{c.band} << " stepped " << c.direction;
  }
}

TEST_F(StatusDisplayTest, SetModeOutsideCwRemovesTheBarAndHalfBaud) {
  ASSERT_EQ(sim.Row(23, 10, 11), "F1");
  EXPECT_EQ(sim.Row(22, 54, 69), "FuncKeys sender:");
  s.loop.halfBaud = true;
  s.loop.cqMode = true;
  SetMode(program, 2);
  EXPECT_EQ(sim.Row(21, 8, 9), "SB");
  EXPECT_FALSE(s.loop.halfBaud);
  EXPECT_EQ(sim.Row(24), std::string(80, ' '));
  EXPECT_EQ(sim.Background(40, 24), kBlue);
  EXPECT_EQ(sim.Row(22, 54, 69), std::string(16, ' '));
  SetMode(program, 1);
  EXPECT_EQ(sim.Row(23, 10, 11), "F1");
  EXPECT_EQ(sim.Row(25, 71, 74), "MIRA");
  EXPECT_FALSE(s.loop.cqMode);
  EXPECT_EQ(sim.console().cursorColumn(), 20);
}

TEST_F(StatusDisplayTest, ReadDateNamesTheMonthAndMendsNineteenHundredYears) {
  const std::tuple<CalendarDate, const char*, const char*> cases[] = {
      {{2002, 8, 2}, "AUG.02", "2002"},
      {{1999, 12, 31}, "DEC.31", "2099"},
      {{2025, 1, 15}, "JAN.15", "2025"}};
  for (auto [date, dateText, yearText] : cases) {
    sim.SetStart(date, {12, 0, 0, 0});
    ReadDate(program);
    EXPECT_EQ(s.clock.dateText.str(), dateText);
    EXPECT_EQ(s.clock.yearText.str(), yearText);
  }
}

TEST_F(StatusDisplayTest, EnterDateRefusesToFinishWhileShortAndKeepsThePositions) {
  // Backspace twice removes "02" of the year; Enter is refused; then 'X' (no letter in the year)
  // and "25" make it whole again; Enter finishes.
  sim.Press(keys::kBackspace);
  sim.Press(keys::kBackspace);
  sim.Press(keys::kEnter);
  sim.Type("x25");
  sim.Press(keys::kHome);
  sim.Press(keys::kDel);
  sim.Type("s");
  sim.Press(keys::kDel);
  sim.Press(keys::kDel);
  sim.Type("EP");
  sim.Press(keys::kEsc);
  EnterDate(program);
  EXPECT_TRUE(sim.ScriptEmpty());
  EXPECT_EQ(s.clock.dateText.str(), "SEP.02");
  EXPECT_EQ(s.clock.yearText.str(), "2025");
  EXPECT_EQ(sim.Background(60, 21), kBlue);
  EXPECT_EQ(sim.Row(21, 57, 77), std::string(21, ' '));
}

TEST_F(StatusDisplayTest, EnterDateIgnoresEnterUntilComplete) {
  sim.Press(keys::kBackspace);
  sim.Press(keys::kEnter);
  sim.SetIdleLimit(0);
  EXPECT_THROW(EnterDate(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(21, 58, 63), "Date :");
  EXPECT_EQ(sim.Row(21, 65, 75), "AUG.02.200 ");
}

TEST_F(StatusDisplayTest, EnterDateFinishesOnlyOnARealDate) {
  // Each case: the date the editor starts with (its seventh character is always the point that
  // joins the date and the year), and whether Enter finishes it.
  const struct {
    const char* date;
    bool finishes;
  } kCases[] = {
      {"AUG.02.2002", true},  {"JAN.01.0000", true},  {"DEC.31.2099", true},
      {"APR.30.2002", true},  {"FEB.28.2003", true},  {"FEB.29.2004", true},
      {"FEB.29.2000", true},  {"FEB.29.2003", false}, {"FEB.29.1900", false},
      {"FEB.30.2004", false}, {"APR.31.2002", false}, {"AUG.32.2002", false},
      {"AUG.00.2002", false}, {"AUX.02.2002", false}, {"AUG,02.2002", false},
      {"AUG.2..2002", false}, {"AUG.0A.2002", false}, {"AUG.02.20X2", false},
      {"aug.02.2002", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.date);
    SimProgram run;
    std::string date = c.date;
    run.s.clock.dateText = date.substr(0, 6);
    run.s.clock.yearText = date.substr(7, 4);
    run.sim.Press(keys::kEnter);
    run.sim.SetIdleLimit(0);
    if (c.finishes) {
      EnterDate(run.program);
      EXPECT_EQ(run.s.clock.dateText.str() + "." + run.s.clock.yearText.str(), date);
    } else {
      EXPECT_THROW(EnterDate(run.program), SimScriptEnded);
      EXPECT_EQ(run.Row(21, 65, 75), date) << "still editing";
    }
  }
}

TEST_F(StatusDisplayTest, EnterDateGoesOnAfterASlipUntilTheDateIsMended) {
  // A letter typed at the front of the full text shifts every point: Enter, Esc and Alt+N are
  // refused. Del takes the letter out again; then the day is made 00 (refused) and 09.
  sim.Press(keys::kHome);
  sim.Type("s");
  sim.Press(keys::kEnter);
  sim.Press(keys::kEsc);
  sim.Press(keys::kAltN);
  sim.Press(keys::kLeft);
  sim.Press(keys::kDel);  // "AUG.02.200"
  sim.Press(keys::kEnd);
  sim.Type("3");  // "AUG.02.2003"
  for (int i = 0; i < 5; ++i) sim.Press(keys::kLeft);
  sim.Press(keys::kBackspace);
  sim.Press(keys::kBackspace);
  sim.Type("00");
  sim.Press(keys::kEnter);
  sim.Press(keys::kBackspace);
  sim.Type("9");
  sim.Press(keys::kAltN);
  EnterDate(program);
  EXPECT_TRUE(sim.ScriptEmpty());
  EXPECT_EQ(s.clock.dateText.str(), "AUG.09");
  EXPECT_EQ(s.clock.yearText.str(), "2003");
}

}  // namespace
}  // namespace cwlog
