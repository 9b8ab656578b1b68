#include "log/worked_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

TEST(BandIndexOfTest, NeedsAllThreeCharactersOfTheName) {
  const struct {
    const char* text;
    int band;
  } kCases[] = {
      {"1.8", 1}, {"3.5", 2}, {"7  ", 3},  {"14 ", 4}, {"21 ", 5}, {"28 ", 6},
      {"144", 7}, {"432", 8}, {"1440", 7}, {"2  ", 9}, {"7", 9},   {"7x ", 9},
      {"14", 9},  {"10 ", 9}, {"?  ", 9},  {"", 9},
  };
  for (const auto& c : kCases) EXPECT_EQ(BandIndexOf(c.text), c.band) << "'" << c.text << "'";
}

class WorkedCallsTest : public ::testing::Test {
 protected:
  // Stamps `call` at `minuteOfDay`; true when the QSO counts.
  bool Stamp(const char* call, uint16_t minuteOfDay) {
    program.state.nowMinuteOfDay = minuteOfDay;
    return StampWorkedCall(program, PadCall(call));
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    const WorkedCallIndex& index = program.state.workedCalls;
    for (int i = 1; i <= index.indexCount; ++i) calls.push_back(index.indexCalls[i].str());
    return calls;
  }
  uint16_t TimeOf(const char* call) const {
    const WorkedCallIndex& index = program.state.workedCalls;
    return index.indexTimes[static_cast<std::size_t>(FindIndexEntry(index, PadCall(call)))];
  }

  SimMachine sim;
  Program program{sim};
};

TEST_F(WorkedCallsTest, ACallCountsAgainOnceThePeriodHasPassedAndADupeRestartsIt) {
  // Each case: minutes of day of successive QSOs with one call, and whether each counts.
  const struct {
    uint16_t period;
    std::vector<uint16_t> minutes;
    std::vector<bool> counts;
  } kCases[] = {
      {5, {600, 604}, {true, false}},
      {5, {600, 605}, {true, true}},
      {5, {600, 604, 608}, {true, false, false}},
      {5, {600, 604, 609}, {true, false, true}},
      {5, {600, 604, 608, 613}, {true, false, false, true}},
      {5, {600, 600}, {true, false}},
      {1, {600, 601}, {true, true}},
      // The period goes round midnight: 23:58, then 00:01 is a dupe; 00:03 is five minutes on.
      {5, {1438, 1}, {true, false}},
      {5, {1438, 3}, {true, true}},
      {5, {1439, 0, 5}, {true, false, true}},
      // A repeat later in the same day is measured plainly.
      {5, {3, 1438}, {true, true}},
  };
  for (const auto& c : kCases) {
    SimMachine machine;
    Program p(machine);
    p.state.dupesPeriod = c.period;
    for (std::size_t i = 0; i < c.minutes.size(); ++i) {
      p.state.nowMinuteOfDay = c.minutes[i];
      EXPECT_EQ(StampWorkedCall(p, PadCall("Q1ABC")), c.counts[i])
          << "period " << c.period << ", QSO " << i + 1 << " at minute " << c.minutes[i];
    }
    EXPECT_EQ(p.state.workedCalls.indexCount, 1);
  }
}

TEST_F(WorkedCallsTest, AListedCallNeverWorkedCountsWhateverThePeriodAndTheTime) {
  EXPECT_EQ(MinutesSince(0, kNeverWorked), UINT16_MAX);
  program.state.dupesPeriod = 999;  // the largest the setup dialog takes
  ASSERT_TRUE(InsertIndexEntry(program.state.workedCalls, PadCall("Q1LST"), kNeverWorked));
  EXPECT_TRUE(Stamp("Q1LST", 0));
  EXPECT_EQ(TimeOf("Q1LST"), 0);
  EXPECT_FALSE(Stamp("Q1LST", 998)) << "now worked: within the period";
}

TEST_F(WorkedCallsTest, InsertionKeepsThePlainCharacterOrderInEveryPosition) {
  WorkedCallIndex& index = program.state.workedCalls;
  EXPECT_TRUE(Stamp("Q5M", 10));    // into the empty index
  EXPECT_TRUE(Stamp("Q9Z", 11));    // after the last
  EXPECT_TRUE(Stamp("Q1A", 12));    // before the first
  EXPECT_TRUE(Stamp("Q5MM", 13));   // between: a blank sorts before a letter
  EXPECT_TRUE(Stamp("Q5/P", 14));   // '/' sorts before digits and letters
  EXPECT_TRUE(Stamp("Q5M/P", 15));  // between Q5M and Q5MM
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Q1A       ", "Q5/P      ", "Q5M       ",
                                               "Q5M/P     ", "Q5MM      ", "Q9Z       "}));
  EXPECT_EQ(TimeOf("Q5M/P"), 15);
  EXPECT_EQ(TimeOf("Q9Z"), 11);
  // A call already there is not inserted twice.
  EXPECT_FALSE(InsertIndexEntry(index, PadCall("Q5M"), kNeverWorked));
  EXPECT_EQ(index.indexCount, 6);
  EXPECT_EQ(TimeOf("Q5M"), 10);
  EXPECT_EQ(FindIndexEntry(index, PadCall("Q5")), 0);
  EXPECT_EQ(SearchIndex(index, PadCall("Q5")).position, 2);
}

TEST_F(WorkedCallsTest, AFullIndexRefusesTheNextNewCallAndJudgesItADupe) {
  WorkedCallIndex& index = program.state.workedCalls;
  for (int i = 0; i < kMaxIndexEntries; ++i) {
    ASSERT_TRUE(InsertIndexEntry(index, PadCall("Q" + std::to_string(10000 + i)), kNeverWorked));
  }
  ASSERT_EQ(index.indexCount, 2000);
  EXPECT_FALSE(Stamp("Q2NEW", 100));
  EXPECT_EQ(index.indexCount, 2000);
  EXPECT_EQ(FindIndexEntry(index, PadCall("Q2NEW")), 0);
  // Calls already in the index are still judged as usual.
  EXPECT_TRUE(Stamp("Q10500", 100));
  EXPECT_FALSE(Stamp("Q10500", 101));
  EXPECT_EQ(Calls().front(), "Q10000    ");
  EXPECT_EQ(Calls().back(), "Q11999    ");
}

TEST_F(WorkedCallsTest, ResetLogTotalsKeepsOnlyTheNeverWorkedListedCalls) {
  ProgramState& s = program.state;
  for (const char* listed : {"Q1AA", "Q3CC", "Q5EE"}) {
    InsertIndexEntry(s.workedCalls, PadCall(listed), kNeverWorked);
  }
  Stamp("Q2BB", 10);
  Stamp("Q3CC", 11);  // a listed call that has been worked goes too
  Stamp("Q9ZZ", 12);
  s.qsoCountByBandMode[7][1] = 3;
  s.pointsByBand[7] = 2;
  s.qsoCountByMode[1] = 3;
  s.totalPoints = 2;
  s.lastQsoHourText = "12";
  ResetLogTotals(program);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Q1AA      ", "Q5EE      "}));
  EXPECT_EQ(s.qsoCountByBandMode[7][1], 0);
  EXPECT_EQ(s.pointsByBand[7], 0);
  EXPECT_EQ(s.qsoCountByMode[1], 0);
  EXPECT_EQ(s.totalPoints, 0);
  EXPECT_EQ(s.lastQsoHourText.str(), "24");
  EXPECT_EQ(s.shownHour, 24);

  ResetLogTotals(program);  // listed calls only: nothing changes
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Q1AA      ", "Q5EE      "}));
}

TEST_F(WorkedCallsTest, ResetLogTotalsEmptiesAnIndexOfWorkedCalls) {
  Stamp("Q2BB", 10);
  Stamp("Q1AA", 11);
  ResetLogTotals(program);
  EXPECT_EQ(program.state.workedCalls.indexCount, 0);
}

}  // namespace
}  // namespace cwlog
