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
    return program.state.workedCalls.StampWorkedCall(PadCall(call), minuteOfDay,
                                                     program.state.setup.dupesPeriod);
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    const WorkedCallIndex& index = program.state.workedCalls;
    index.ForEach([&calls](std::string_view call, uint16_t) { calls.emplace_back(call); });
    return calls;
  }
  uint16_t TimeOf(const std::string& call) const {
    uint16_t minute = 0;
    EXPECT_TRUE(program.state.workedCalls.LastWorked(PadCall(call), &minute)) << call;
    return minute;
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
      EXPECT_EQ(run.s.workedCalls.StampWorkedCall(PadCall("Q1ABC"), c.minutes[i], c.period),
                c.counts[i])
          << "period " << c.period << ", QSO " << i + 1 << " at minute " << c.minutes[i];
    }
    EXPECT_EQ(run.s.workedCalls.indexCount(), 1);
  }
}

TEST_F(WorkedCallsTest, AListedCallNeverWorkedCountsWhateverThePeriodAndTheTime) {
  EXPECT_EQ(MinutesSince(0, kNeverWorked), UINT16_MAX);
  program.state.setup.dupesPeriod = 999;  // the largest the setup dialog takes
  ASSERT_TRUE(program.state.workedCalls.InsertIndexEntry(PadCall("Q1LST"), kNeverWorked));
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
  EXPECT_FALSE(index.InsertIndexEntry(PadCall("Q5M"), kNeverWorked));
  EXPECT_EQ(index.indexCount(), 6);
  EXPECT_EQ(TimeOf("Q5M"), 10);
  EXPECT_EQ(index.FindIndexEntry(PadCall("Q5")), 0);
  EXPECT_EQ(index.Search(PadCall("Q5")).position, 2);
}

std::string Listed(int i) { return "Q" + std::to_string(10000 + i); }

// A large index of 2,000 listed calls, Q10000 .. Q11999, as a long station list leaves it.
struct LargeIndex : IndexHarness {
  LargeIndex() {
    for (int i = 0; i < 2000; ++i) {
      program.state.workedCalls.InsertIndexEntry(PadCall(Listed(i)), kNeverWorked);
    }
  }
  // The index must stay sorted and free of repeats, whatever was put in it.
  void ExpectSorted() const {
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(calls.size(), static_cast<std::size_t>(program.state.workedCalls.indexCount()));
    EXPECT_TRUE(std::adjacent_find(calls.begin(), calls.end(), std::greater_equal<>()) ==
                calls.end());
  }
  // `before` entries before `call`, the call itself and `after` entries after it, blanks cut off.
  std::vector<std::string> CallsAround(const std::string& call, int before, int after) const {
    int at = program.state.workedCalls.FindIndexEntry(PadCall(call));
    std::vector<std::string> calls;
    for (int i = at - before; i <= at + after; ++i) {
      std::string entry = std::string(program.state.workedCalls.IndexCall(i));
      calls.push_back(entry.substr(0, entry.find(' ')));
    }
    return calls;
  }
};

class LargeIndexTest : public ::testing::Test, public LargeIndex {};

TEST(LargeIndexPlaceTest, ANewCallGoesToItsPlaceAndNoCallGivesWay) {
  // Each case: the listed calls worked first, the new call and what then stands around it
  // (`before` entries before it, the rest after).
  const struct {
    std::vector<int> worked;
    const char* call;
    int before;
    std::vector<std::string> around;
  } kCases[] = {
      {{}, "Q10500A", 2, {"Q10499", "Q10500", "Q10500A", "Q10501", "Q10502"}},
      {{497, 499, 500, 501, 502, 503},
       "Q10500A",
       3,
       {"Q10498", "Q10499", "Q10500", "Q10500A", "Q10501", "Q10502"}},
      // Before the first entry and after the last.
      {{}, "Q0", 0, {"Q0", "Q10000", "Q10001"}},
      {{1999}, "Q2", 2, {"Q11998", "Q11999", "Q2"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.call);
    LargeIndex index;
    for (int i : c.worked) ASSERT_TRUE(index.Stamp(Listed(i), 600));
    EXPECT_TRUE(index.Stamp(c.call, 601));
    index.ExpectSorted();
    EXPECT_EQ(index.program.state.workedCalls.indexCount(), 2001);
    EXPECT_EQ(index.TimeOf(c.call), 601);
    EXPECT_EQ(index.CallsAround(c.call, c.before, static_cast<int>(c.around.size()) - c.before - 1),
              c.around);
    for (int i : c.worked) EXPECT_EQ(index.TimeOf(Listed(i)), 600) << Listed(i);
  }
}

TEST_F(LargeIndexTest, NewCallsAreJudgedAsInASmallIndex) {
  program.state.setup.dupesPeriod = 5;
  EXPECT_TRUE(Stamp("Q2NEW", 100));
  EXPECT_FALSE(Stamp("Q2NEW", 102)) << "within the period";
  EXPECT_TRUE(Stamp("Q2NEW", 107));
  EXPECT_TRUE(Stamp("Q11999", 110)) << "listed, first worked";
  EXPECT_FALSE(Stamp("Q11999", 111));
  EXPECT_NE(program.state.workedCalls.FindIndexEntry(PadCall("Q11998")), 0);
  ExpectSorted();
}

TEST_F(WorkedCallsTest, AnIndexOfWorkedCallsOnlyTakesANewCallAndFindsItsDupes) {
  WorkedCallIndex& index = program.state.workedCalls;
  program.state.setup.dupesPeriod = 5;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(index.InsertIndexEntry(PadCall("Q" + std::to_string(10000 + i)), 100));
  }
  EXPECT_TRUE(Stamp("Q2NEW", 101));
  EXPECT_EQ(index.indexCount(), 2001);
  EXPECT_NE(index.FindIndexEntry(PadCall("Q2NEW")), 0);
  EXPECT_FALSE(Stamp("Q2NEW", 102)) << "its dupe is found";
  // The calls in the index are still judged as usual.
  EXPECT_FALSE(Stamp("Q10500", 102));
  EXPECT_TRUE(Stamp("Q10501", 105));
  EXPECT_EQ(Calls().front(), "Q10000    ");
  EXPECT_EQ(Calls().back(), "Q2NEW     ");
  // None of them was known before the QSOs: a reset leaves none.
  ResetLogTotals(index, program.state.clock);
  EXPECT_EQ(index.indexCount(), 0);
}

// The listed calls stay, and the one that was worked is never worked again: deleting its only QSO
// brings it back to the partial matches and, in training, to the callers.
TEST_F(WorkedCallsTest, ResetLogTotalsKeepsTheListedCallsNeverWorked) {
  for (const char* listed : {"Q1AA", "Q3CC", "Q5EE"}) {
    s.workedCalls.InsertIndexEntry(PadCall(listed), kNeverWorked);
  }
  Stamp("Q2BB", 10);
  Stamp("Q3CC", 11);
  Stamp("Q9ZZ", 12);
  s.clock.lastQsoHourText = "12";
  ResetLogTotals(s.workedCalls, s.clock);
  const std::vector<std::string> listed = {"Q1AA      ", "Q3CC      ", "Q5EE      "};
  EXPECT_EQ(Calls(), listed);
  EXPECT_EQ(TimeOf("Q3CC"), kNeverWorked);
  EXPECT_EQ(s.clock.lastQsoHourText.str(), "24");
  EXPECT_EQ(s.clock.shownHour, 24);

  ResetLogTotals(s.workedCalls, s.clock);  // listed calls only: nothing changes
  EXPECT_EQ(Calls(), listed);
}

TEST_F(WorkedCallsTest, ResetLogTotalsEmptiesAnIndexOfWorkedCalls) {
  Stamp("Q2BB", 10);
  Stamp("Q1AA", 11);
  ResetLogTotals(program.state.workedCalls, program.state.clock);
  EXPECT_EQ(program.state.workedCalls.indexCount(), 0);
}

}  // namespace
}  // namespace cwlog
