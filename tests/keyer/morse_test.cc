#include "keyer/morse.h"

#include <gtest/gtest.h>

#include <string>

#include "keyer/keyer_fixture.h"

namespace cwlog {
namespace {

// The pattern a character code keys, through the index rule and the table.
std::string PatternOf(const KeyerSettings& keyer, uint8_t code) {
  int index = MorseIndex(code);
  return index == 0 ? "no index" : keyer.morseTable[static_cast<std::size_t>(index)].str();
}

TEST(MorseTableTest, IndexRuleAndPatterns) {
  KeyerSettings keyer;
  keyer.morseTable[40] = "stale";  // the table is cleared before it is filled
  BuildMorseTable(keyer);
  const struct {
    int code;
    const char* pattern;
  } kCases[] = {
      {'E', "1"},        {'0', "33333"},    {'9', "33331"},
      {'?', "113311"},   {'/', "31131"},    {'"', "11131"},
      {'\'', "11131"},  // both quotes send the same
      {'A', "13"},       {'Z', "3311"},     {'Q', "3313"},
      {'@', ""},  // entries without a Morse form
      {'#', ""},         {'+', ""},         {',', ""},
      {'.', ""},         {':', ""},         {'G', "331"},
      {' ', "no index"}, {'!', "no index"}, {'[', "no index"},
      {'a', "no index"},                  // lower-case Latin letters have no index
      {'z', "no index"}, {128, "13"},     // А
      {160, "13"},                        // а, lower case as upper case
      {144, "131"},                       // Р
      {224, "131"},                       // р
      {159, "1313"},                      // Я
      {239, "1313"},                      // я
      {154, "3113"},                      // Ъ and Ь send the same as X
      {156, "3113"},     {157, "11311"},  // Э
      {175, "1331"},                      // п
      {176, "no index"}, {223, "no index"}, {240, "no index"},
      {255, "no index"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PatternOf(keyer, static_cast<uint8_t>(c.code)), c.pattern) << "code " << c.code;
  }
  EXPECT_EQ(keyer.morseTable[0].str(), "");
}

// A clock of the time of day that a delay does not move: the measurement finds no time at all.
class FrozenClockSim : public SimMachine {
 public:
  ClockTime TimeOfDay() override { return {12, 0, 30, 40}; }
};

TEST(CalibrateTimingTest, MeasuredStoredAndZero) {
  {
    SimMachine sim;
    Program program(sim);
    ProgramState& s = program.state;
    sim.Type("x");  // typed before the measurement: dropped
    // The request to wait stands while the check goes on, and goes with it.
    std::string shownDuringTheCheck;
    sim.SetShowHook([&] {
      if (shownDuringTheCheck.empty()) shownDuringTheCheck = sim.Row(14, 13, 43);
    });
    CalibrateTiming(program);
    EXPECT_EQ(sim.nowMs(), 3000);
    EXPECT_EQ(shownDuringTheCheck, "Checking CW speed.  Wait...    ");
    EXPECT_EQ(sim.Row(14, 13, 43), std::string(31, ' '));
    EXPECT_EQ(s.setup.timingFactor, 100);
    const std::array<uint16_t, 23> kExact = {0,  22, 23, 24, 25, 26, 28, 29, 31,  33,  35, 38,
                                             40, 44, 48, 53, 59, 66, 76, 88, 106, 133, 177};
    EXPECT_EQ(s.keyer.unitLengths, kExact);
    EXPECT_EQ(s.setup.pttDelayUnits, 40);
    EXPECT_EQ(s.keyer.autoCqTickUnits, 20);
    EXPECT_FALSE(sim.KeyPressed());
  }
  {
    // A factor from the station file: no measurement, elapsed 600, base 530.
    SimMachine sim;
    Program program(sim);
    ProgramState& s = program.state;
    s.setup.timingFactor = 50;
    s.setup.timingFactorStored = true;
    s.keyer.autoCqPauseSeconds = 9;
    CalibrateTiming(program);
    EXPECT_EQ(sim.nowMs(), 0);
    EXPECT_EQ(sim.Row(14, 13, 43), std::string(31, ' '));
    EXPECT_EQ(s.keyer.unitLengths[1], 530 / 48);
    EXPECT_EQ(s.keyer.unitLengths[14], 530 / 22);
    EXPECT_EQ(s.keyer.unitLengths[22], 530 / 6);
    EXPECT_EQ(s.setup.pttDelayUnits, 20);
    EXPECT_EQ(s.keyer.autoCqTickUnits, 45);
  }
  {
    // A delay that took no time counts as exact rather than dividing by zero.
    FrozenClockSim sim;
    Program program(sim);
    CalibrateTiming(program);
    EXPECT_EQ(program.state.setup.timingFactor, 100);
    EXPECT_EQ(program.state.keyer.unitLengths[14], 48);
  }
}

TEST(CalibrateTimingTest, ElapsedTimeAcrossTheMinuteAndTheSecond) {
  EXPECT_EQ(ElapsedHundredths(10, 20, 13, 20), 300);
  EXPECT_EQ(ElapsedHundredths(58, 70, 1, 70), 300);   // the minute turned: s2 < s1
  EXPECT_EQ(ElapsedHundredths(10, 90, 13, 10), 220);  // hundredths borrow a second
  EXPECT_EQ(ElapsedHundredths(59, 99, 2, 98), 299);
  EXPECT_EQ(PttDelayUnits(500, 999), 4995);  // no 16-bit overflow in between
  EXPECT_EQ(AutoCqTickUnits(9, 100), 90);
}

using SendCharDirectTest = KeyerTest;

// The element timing rule without key polling: a key typed in the middle waits in the buffer.
TEST_F(SendCharDirectTest, KeysThePatternAndReadsNoKey) {
  sim.TypeAt(60, "k");
  SendCharDirect(program, MorseIndex('0'));
  EXPECT_EQ(Writes(), IdealKeying().Char("33333").str());
  SendCharDirect(program, MorseIndex(','));  // empty: the gap after a character only
  EXPECT_EQ(sim.nowMs(), IdealKeying().Char("33333").Char("").at());
  EXPECT_TRUE(sim.KeyPressed());
  EXPECT_EQ(s.entry.callEntry.str(), "");
}

}  // namespace
}  // namespace cwlog
