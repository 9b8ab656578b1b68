#include "training/callers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "log/worked_calls.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

using GenerateTrainingCallsTest = SimProgramTest;

TEST_F(GenerateTrainingCallsTest, ReplacesTheIndexWithThirtySortedNeverWorkedCalls) {
  for (const char* call : {"DL1ABC", "OK1XYZ", "ZZ9ZZZ", "A1A"}) {
    ASSERT_TRUE(s.workedCalls.InsertIndexEntry(PadCall(call), 700));
  }
  // First letters Z, Y, ... then second letters; calls 1 and 27 are both R3ZZA.
  std::vector<unsigned> draws;
  for (unsigned i = 0; i < 30; ++i) draws.push_back(25 - i % 26);
  for (unsigned i = 0; i < 30; ++i) draws.push_back(i % 26 == 0 ? 0 : 7);
  sim.ScriptRandom(draws);
  GenerateTrainingCalls(program);
  EXPECT_TRUE(sim.RandomScriptEmpty());

  const WorkedCallIndex& index = s.workedCalls;
  ASSERT_EQ(index.indexCount(), 30);
  EXPECT_EQ(std::string(index.IndexCall(1)), "R3ZAH     ");
  EXPECT_EQ(std::string(index.IndexCall(29)), "R3ZZA     ");
  EXPECT_EQ(std::string(index.IndexCall(30)), "R3ZZA     ");  // the same call twice is kept
  for (int i = 1; i <= 30; ++i) {
    EXPECT_EQ(index.IndexTime(i), kNeverWorked) << i;
    if (i > 1) {
      EXPECT_LE(std::string(index.IndexCall(i - 1)), std::string(index.IndexCall(i))) << i;
    }
  }
  EXPECT_EQ(index.FindIndexEntry(PadCall("DL1ABC")), 0);
}

class NewCallerTest : public SimProgramTest {
 protected:
  NewCallerTest() {
    for (const char* call : {"R3ZAB", "R3ZCD"}) {
      EXPECT_TRUE(s.workedCalls.InsertIndexEntry(PadCall(call), kNeverWorked));
    }
  }
};

// The draws in order: the index entry (without a typed call), the number's offset, the group, the
// character for zero, the pitch, the speed.
TEST_F(NewCallerTest, DrawsTheCallNumberGroupCutPitchAndSpeed) {
  struct Case {
    const char* typed;
    int serial;
    std::vector<unsigned> draws;
    const char* call;
    const char* exchange;
    const char* keyed;
    int hz;
    int step;
  };
  const Case cases[] = {
      // Serial 1: the number is always 001, the group 001..101.
      {"", 1, {1, 0, 100, 0, 399, 9}, "R3ZCD", "101001", "1T1TT1", 699, 5},
      {"", 1, {0, 0, 0, 3, 0, 0}, "R3ZAB", "001001", "OO1OO1", 300, 14},
      // A typed call of three characters or more is the caller; 'B' (66) is even: at or above.
      {"Q1AB", 50, {49, 0, 5, 0, 0}, "Q1AB", "001074", "001074", 300, 14},
      // 'C' (67) is odd: at or below.
      {"Q1AC", 50, {49, 149, 2, 0, 0}, "Q1AC", "150026", "15TT26", 300, 14},
      // No 4th character: above. Two characters typed are no call: the index is drawn.
      {"Q1A", 10, {9, 41, 5, 0, 0}, "Q1A", "042014", "042014", 300, 14},
      {"Q1", 10, {0, 9, 41, 5, 0, 0}, "R3ZAB", "042006", "042006", 300, 14},
      // Four-digit values: the group keeps its first three digits, the exchange its first six.
      {"Q1AB", 999, {998, 1098, 5, 0, 0}, "Q1AB", "109149", "109149", 300, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call + std::string(" ") + c.exchange);
    s.entry.callEntry = c.typed;
    s.setup.serialNumber = static_cast<uint16_t>(c.serial);
    sim.ScriptRandom(c.draws);
    NewCaller(program);
    EXPECT_TRUE(sim.RandomScriptEmpty());
    const TrainingStation& caller = s.qso.trainingCaller;
    EXPECT_EQ(caller.callerCall.str(), c.call);
    EXPECT_EQ(caller.expectedCall.str(), c.call);
    EXPECT_EQ(caller.expectedExchange.str(), c.exchange);
    EXPECT_EQ(caller.keyedExchange.str(), c.keyed);
    EXPECT_EQ(caller.toneHz, c.hz);
    EXPECT_EQ(caller.speedStep, c.step);
  }
}

// The index may lose every call (a rewrite of the log after all its QSOs were deleted): the caller
// then gets a generated call rather than none.
TEST_F(NewCallerTest, AnEmptyIndexGivesAGeneratedCall) {
  s.workedCalls.Clear();
  sim.ScriptRandom({0, 1, 2, 0, 0, 0, 0, 0});
  NewCaller(program);
  EXPECT_EQ(s.qso.trainingCaller.callerCall.str(), "R3ZBC");
}

TEST(ComposeAnswerTest, EveryPhaseAndDraw) {
  TrainingStation caller;
  caller.callerCall = "R3ZAB";
  caller.keyedExchange = "T45123";
  struct Row {
    int phase;
    unsigned firstR, lastR;
    const char* text;
    int next;
    bool leaves;
  };
  const Row rows[] = {
      {1, 0, 2, "DE R3ZAB", 2, false},
      {1, 3, 15, "R3ZAB", 2, false},
      {3, 0, 0, "NR T45123", 4, false},
      {3, 1, 1, "UR T45123", 4, false},
      {3, 2, 2, "TU T45123", 4, false},
      {3, 3, 3, "CFM T45123", 4, false},
      {3, 4, 13, "T45123", 4, false},
      {3, 14, 14, "?", 2, false},
      {3, 15, 15, "NR ?", 2, false},
      {5, 0, 0, "QRZ? R3ZAB", 4, false},
      {5, 1, 15, "Q9XYZ T45123", 6, false},
      {7, 0, 0, "?", 6, false},
      {7, 1, 1, "NR ?", 6, false},
      {7, 2, 2, "TU", 0, true},
      {7, 3, 3, "CFM", 0, true},
      {7, 4, 4, "QSL", 0, true},
      {7, 5, 5, "CFM TU", 0, true},
      {7, 6, 6, "QSL TU", 0, true},
      {7, 7, 7, "TU TEST R3ZAB", 0, true},
      {7, 8, 8, "CFM R3ZAB TEST", 0, true},
      {7, 9, 9, "QSL TEST R3ZAB", 0, true},
      {7, 10, 10, "CFM TU R3ZAB TEST", 0, true},
      {7, 11, 11, "QSL TU R3ZAB TEST", 0, true},
      {7, 12, 12, "TU 73 TEST R3ZAB", 0, true},
      {7, 13, 13, "CFM 73 R3ZAB TEST", 0, true},
      {7, 14, 14, "73 TEST R3ZAB", 0, true},
      {7, 15, 15, "CFM GL R3ZAB TEST", 0, true},
  };
  for (int phase = 0; phase <= 8; ++phase) {
    for (unsigned r = 0; r < 16; ++r) {
      SCOPED_TRACE("phase " + std::to_string(phase) + " r " + std::to_string(r));
      CallerAnswer expected{"", static_cast<uint8_t>(phase), false};  // phases that wait
      for (const Row& row : rows) {
        if (row.phase == phase && r >= row.firstR && r <= row.lastR) {
          expected = {row.text, static_cast<uint8_t>(row.next), row.leaves};
        }
      }
      CallerAnswer answer = ComposeAnswer(static_cast<uint8_t>(phase), r, caller, "Q9XYZ");
      EXPECT_EQ(answer.text, expected.text);
      EXPECT_EQ(answer.nextPhase, expected.nextPhase);
      EXPECT_EQ(answer.callerLeaves, expected.callerLeaves);
    }
  }
  // A long call makes a composition longer than the 18 characters of an answer.
  caller.callerCall = "Q1ABCDEFGH";
  EXPECT_EQ(ComposeAnswer(7, 11, caller, "Q9XYZ").text, "QSL TU Q1ABCDEFGH ");
}

}  // namespace
}  // namespace cwlog
