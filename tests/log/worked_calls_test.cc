#include "log/worked_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/program.h"
#include "sim/sim_program.h"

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

// A program with its index, and the ways the tests look at it.
struct IndexHarness : SimProgram {
  // Stamps `call` at `minuteOfDay`; true when the QSO counts.
  bool Stamp(const std::string& call, uint16_t minuteOfDay) {
    program.state.clock.nowMinuteOfDay = minuteOfDay;
    return StampWorkedCall(program, PadCall(call));
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    const WorkedCallIndex& index = program.state.workedCalls;
    for (int i = 1; i <= index.indexCount; ++i) calls.push_back(index.indexCalls[i].str());
    return calls;
  }
  uint16_t TimeOf(const std::string& call) const {
    const WorkedCallIndex& index = program.state.workedCalls;
    return index.indexTimes[static_cast<std::size_t>(FindIndexEntry(index, PadCall(call)))];
  }
};

class WorkedCallsTest : public ::testing::Test, public IndexHarness {};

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
    SimProgram run;
    run.s.setup.dupesPeriod = c.period;
    for (std::size_t i = 0; i < c.minutes.size(); ++i) {
      run.s.clock.nowMinuteOfDay = c.minutes[i];
      EXPECT_EQ(StampWorkedCall(run.program, PadCall("Q1ABC")), c.counts[i])
          << "period " << c.period << ", QSO " << i + 1 << " at minute " << c.minutes[i];
    }
    EXPECT_EQ(run.s.workedCalls.indexCount, 1);
  }
}

TEST_F(WorkedCallsTest, AListedCallNeverWorkedCountsWhateverThePeriodAndTheTime) {
  EXPECT_EQ(MinutesSince(0, kNeverWorked), UINT16_MAX);
  program.state.setup.dupesPeriod = 999;  // the largest the setup dialog takes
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

std::string Listed(int i) { return "Q" + std::to_string(10000 + i); }

// A full index of 2,000 listed calls, Q10000 .. Q11999, as a long station list leaves it.
struct FullIndex : IndexHarness {
  FullIndex() {
    for (int i = 0; i < kMaxIndexEntries; ++i) {
      InsertIndexEntry(program.state.workedCalls, PadCall(Listed(i)), kNeverWorked);
    }
  }
  // The index must stay full, sorted and free of repeats, whatever took a place.
  void ExpectFullAndSorted() const {
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(calls.size(), static_cast<std::size_t>(kMaxIndexEntries));
    EXPECT_TRUE(std::adjacent_find(calls.begin(), calls.end(), std::greater_equal<>()) ==
                calls.end());
  }
  // `before` entries before `call`, the call itself and `after` entries after it, blanks cut off.
  std::vector<std::string> CallsAround(const std::string& call, int before, int after) const {
    int at = FindIndexEntry(program.state.workedCalls, PadCall(call));
    std::vector<std::string> calls;
    for (int i = at - before; i <= at + after; ++i) {
      std::string entry = program.state.workedCalls.indexCalls[static_cast<std::size_t>(i)].str();
      calls.push_back(entry.substr(0, entry.find(' ')));
    }
    return calls;
  }
};

class FullIndexTest : public ::testing::Test, public FullIndex {};

TEST(FullIndexPlaceTest, ANewCallTakesThePlaceOfTheNearestListedCall) {
  // Each case: the listed calls worked first, the new call, the listed call that gives way and
  // what then stands around the new call (`before` entries before it, the rest after).
  const struct {
    std::vector<int> worked;
    const char* call;
    const char* gone;
    int before;
    std::vector<std::string> around;
  } kCases[] = {
      // All listed: of the two neighbours the one before gives way.
      {{}, "Q10500A", "Q10500", 2, {"Q10498", "Q10499", "Q10500A", "Q10501", "Q10502"}},
      // The neighbour before was worked: the one after gives way.
      {{500}, "Q10500A", "Q10501", 2, {"Q10499", "Q10500", "Q10500A", "Q10502", "Q10503"}},
      // Worked calls all round: the nearest listed call, three places off, gives way and the
      // worked calls between it and the new call move by one.
      {{497, 499, 500, 501, 502, 503},
       "Q10500A",
       "Q10498",
       3,
       {"Q10497", "Q10499", "Q10500", "Q10500A", "Q10501", "Q10502"}},
      // Before the first entry and after the last.
      {{}, "Q0", "Q10000", 0, {"Q0", "Q10001", "Q10002"}},
      {{1999}, "Q2", "Q11998", 2, {"Q11997", "Q11999", "Q2"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.call);
    FullIndex index;
    for (int i : c.worked) ASSERT_TRUE(index.Stamp(Listed(i), 600));
    EXPECT_TRUE(index.Stamp(c.call, 601));
    index.ExpectFullAndSorted();
    EXPECT_EQ(index.TimeOf(c.call), 601);
    EXPECT_EQ(FindIndexEntry(index.program.state.workedCalls, PadCall(c.gone)), 0) << c.gone;
    EXPECT_EQ(index.CallsAround(c.call, c.before, static_cast<int>(c.around.size()) - c.before - 1),
              c.around);
    for (int i : c.worked) EXPECT_EQ(index.TimeOf(Listed(i)), 600) << Listed(i);
    EXPECT_FALSE(index.program.state.workedCalls.callsLeftOut);
  }
}

TEST_F(FullIndexTest, NewCallsAreJudgedAsInAnIndexWithRoom) {
  program.state.setup.dupesPeriod = 5;
  EXPECT_TRUE(Stamp("Q2NEW", 100));
  EXPECT_FALSE(Stamp("Q2NEW", 102)) << "within the period";
  EXPECT_TRUE(Stamp("Q2NEW", 107));
  // The listed call that gave way (the last, Q11999) is a new call when it is worked: it counts,
  // takes the place of the next listed call and is then checked for dupes like any other.
  EXPECT_EQ(FindIndexEntry(program.state.workedCalls, PadCall("Q11999")), 0);
  EXPECT_TRUE(Stamp("Q11999", 110));
  EXPECT_FALSE(Stamp("Q11999", 111));
  EXPECT_EQ(FindIndexEntry(program.state.workedCalls, PadCall("Q11998")), 0);
  ExpectFullAndSorted();
}

TEST_F(WorkedCallsTest, AnIndexOfWorkedCallsOnlyLeavesANewCallOutButCountsIt) {
  WorkedCallIndex& index = program.state.workedCalls;
  program.state.setup.dupesPeriod = 5;
  for (int i = 0; i < kMaxIndexEntries; ++i) {
    ASSERT_TRUE(InsertIndexEntry(index, PadCall("Q" + std::to_string(10000 + i)), 100));
  }
  EXPECT_FALSE(index.callsLeftOut);
  EXPECT_TRUE(Stamp("Q2NEW", 101));
  EXPECT_TRUE(index.callsLeftOut);
  EXPECT_EQ(index.indexCount, 2000);
  EXPECT_EQ(FindIndexEntry(index, PadCall("Q2NEW")), 0);
  EXPECT_TRUE(Stamp("Q2NEW", 102)) << "its dupes can no longer be found";
  // The calls in the index are still judged as usual.
  EXPECT_FALSE(Stamp("Q10500", 102));
  EXPECT_TRUE(Stamp("Q10501", 105));
  EXPECT_EQ(Calls().front(), "Q10000    ");
  EXPECT_EQ(Calls().back(), "Q11999    ");
  // The mark stays for the run: the log is not rid of the unchecked QSOs by a reset.
  ResetLogTotals(program);
  EXPECT_TRUE(index.callsLeftOut);
}

// The listed calls stay, and the one that was worked is never worked again: deleting its only QSO
// brings it back to the partial matches and, in training, to the callers.
TEST_F(WorkedCallsTest, ResetLogTotalsKeepsTheListedCallsNeverWorked) {
  for (const char* listed : {"Q1AA", "Q3CC", "Q5EE"}) {
    InsertIndexEntry(s.workedCalls, PadCall(listed), kNeverWorked);
  }
  Stamp("Q2BB", 10);
  Stamp("Q3CC", 11);
  Stamp("Q9ZZ", 12);
  s.log.qsoCountByBandMode[7][1] = 3;
  s.log.pointsByBand[7] = 2;
  s.log.qsoCountByMode[1] = 3;
  s.log.totalPoints = 2;
  s.clock.lastQsoHourText = "12";
  ResetLogTotals(program);
  const std::vector<std::string> listed = {"Q1AA      ", "Q3CC      ", "Q5EE      "};
  EXPECT_EQ(Calls(), listed);
  EXPECT_EQ(TimeOf("Q3CC"), kNeverWorked);
  EXPECT_EQ(s.log.qsoCountByBandMode[7][1], 0);
  EXPECT_EQ(s.log.pointsByBand[7], 0);
  EXPECT_EQ(s.log.qsoCountByMode[1], 0);
  EXPECT_EQ(s.log.totalPoints, 0);
  EXPECT_EQ(s.clock.lastQsoHourText.str(), "24");
  EXPECT_EQ(s.clock.shownHour, 24);

  ResetLogTotals(program);  // listed calls only: nothing changes
  EXPECT_EQ(Calls(), listed);
}

TEST_F(WorkedCallsTest, ResetLogTotalsEmptiesAnIndexOfWorkedCalls) {
  Stamp("Q2BB", 10);
  Stamp("Q1AA", 11);
  ResetLogTotals(program);
  EXPECT_EQ(program.state.workedCalls.indexCount, 0);
}

}  // namespace
}  // namespace cwlog
