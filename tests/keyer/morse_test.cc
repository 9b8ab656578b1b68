#include "keyer/morse.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

// A reference clock that a delay does not move: the measurement finds no time at all.
class FrozenClockSim : public SimMachine {
 public:
  int64_t ReferenceNs() override { return 123'456'789; }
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
    // 1200 div WpM: "22 WpM" is 54 counts, as the PARIS standard has it.
    const std::array<uint16_t, 23> kExact = {0,  25, 26, 27, 28, 30, 31, 33,  35,  37,  40, 42,
                                             46, 50, 54, 60, 66, 75, 85, 100, 120, 150, 200};
    EXPECT_EQ(s.keyer.unitLengths, kExact);
    EXPECT_EQ(s.setup.pttDelayUnits, 40);
    EXPECT_EQ(s.keyer.autoCqTickUnits, 20);
    EXPECT_FALSE(sim.KeyPressed());
  }
  {
    // A factor from the station file: no measurement, elapsed 600, base 600:
    // every unit half the nominal one.
    SimMachine sim;
    Program program(sim);
    ProgramState& s = program.state;
    s.setup.timingFactor = 50;
    s.setup.timingFactorStored = true;
    s.setup.autoCqPauseSeconds = 9;
    CalibrateTiming(program);
    EXPECT_EQ(sim.nowMs(), 0);
    EXPECT_EQ(sim.Row(14, 13, 43), std::string(31, ' '));
    EXPECT_EQ(s.keyer.unitLengths[1], 600 / 48);
    EXPECT_EQ(s.keyer.unitLengths[14], 600 / 22);
    EXPECT_EQ(s.keyer.unitLengths[22], 600 / 6);
    EXPECT_EQ(s.setup.pttDelayUnits, 20);
    EXPECT_EQ(s.keyer.autoCqTickUnits, 45);
  }
  {
    // A delay that took no time counts as exact rather than dividing by zero.
    FrozenClockSim sim;
    Program program(sim);
    CalibrateTiming(program);
    EXPECT_EQ(program.state.setup.timingFactor, 100);
    EXPECT_EQ(program.state.keyer.unitLengths[14], 54);
  }
}

// The factor is how fast the delay runs against the reference clock; a step of the time of day in
// the middle of the measurement (a time service setting the clock) changes nothing.
TEST(CalibrateTimingTest, MeasuresAgainstTheReferenceClockNotTheTimeOfDay) {
  const struct {
    const char* name;
    int referenceRate;
    int64_t timeOfDayStepMs;
    int factor;
  } kCases[] = {
      {"exact", 100, 0, 100},
      {"the delay runs a quarter slow", 125, 0, 80},
      {"the time of day steps half a second on", 100, 500, 100},
      {"the time of day steps two seconds back", 100, -2000, 100},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SimMachine sim;
    Program program(sim);
    sim.SetReferenceRate(c.referenceRate);
    bool stepped = false;
    sim.SetShowHook([&] {
      if (!stepped) sim.StepTimeOfDay(c.timeOfDayStepMs);
      stepped = true;
    });
    CalibrateTiming(program);
    EXPECT_EQ(program.state.setup.timingFactor, c.factor);
  }
}

TEST(CalibrateTimingTest, ScaledSettings) {
  EXPECT_EQ(PttDelayUnits(500, 999), 4995);  // no 16-bit overflow in between
  EXPECT_EQ(AutoCqTickUnits(9, 100), 90);
}

class SendCharDirectTest : public KeyerTest {
 protected:
  SendCharDirectTest() { s.loop.sendingAborted = false; }
  // Reads each key as it comes and notes when; an Esc stops the character.
  std::function<void()> Handler() {
    return [this] {
      keys::PcKey key = ReadPcKey(sim);
      handled.push_back(sim.nowMs());
      if (key == keys::kEsc) s.loop.sendingAborted = true;
    };
  }
  std::vector<int64_t> handled;
};

// The element timing rule, after PTT and its delay; a key that comes meanwhile is handled at
// once. A pattern without an element needs no PTT: it only takes the gap after a character.
TEST_F(SendCharDirectTest, KeysThePatternAfterThePttLead) {
  sim.TypeAt(60, "k");
  SendCharDirect(program, MorseIndex('0'), Handler());
  EXPECT_EQ(Writes(), IdealKeying().Ptt().Char("33333").str());
  EXPECT_EQ(handled, std::vector<int64_t>{60});
  sim.ClearEvents();
  SendCharDirect(program, MorseIndex(','), Handler());
  EXPECT_EQ(Writes(), "");
  EXPECT_EQ(sim.nowMs(), IdealKeying().Ptt().Char("33333").Char("").at());
}

// Every key-down waits until PTT has been on for the PTT delay, whenever PTT went on.
TEST_F(SendCharDirectTest, TheFirstKeyDownWaitsWhatIsLeftOfTheLead) {
  const struct {
    const char* name;
    int pttOnBeforeMs;  // -1: PTT off
    int leadMs;
  } kCases[] = {{"PTT off", -1, kPttMs},
                {"PTT on 10 ms before", 10, kPttMs - 10},
                {"PTT on long before", 1000, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PttOff(program);
    sim.Delay(5000);
    if (c.pttOnBeforeMs >= 0) {
      PttOn(program);
      sim.Delay(static_cast<unsigned>(c.pttOnBeforeMs));
    }
    sim.ClearEvents();
    int64_t start = sim.nowMs();
    SendCharDirect(program, MorseIndex('E'), Handler());
    IdealKeying ideal(start);
    if (c.pttOnBeforeMs < 0) ideal.Ptt();
    if (c.pttOnBeforeMs >= 0) ideal.Wait(c.leadMs);
    EXPECT_EQ(Writes(), ideal.Char("1").str());
  }
}

// Stopped in a dash: the dash is completed, the key goes up, one unit passes, and nothing more.
TEST_F(SendCharDirectTest, StopsAfterTheElementUnderWay) {
  sim.PressAt(kPttMs + 60, keys::kEsc);
  SendCharDirect(program, MorseIndex('0'), Handler());
  EXPECT_EQ(Writes(), IdealKeying().Ptt().Char("3").Wait(-2 * kU14).str());
  EXPECT_EQ(sim.nowMs(), kPttMs + 4 * kU14);
}

}  // namespace
}  // namespace cwlog
