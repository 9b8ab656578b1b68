// The simulated machine's waits, which the scenario tests rely on to stand for the real ones: a
// wait for a key ends at the due time of a key that comes in the middle of it, a plain wait does
// not, and the clock display's wake-up falls on the turn of the virtual second.
#include <gtest/gtest.h>

#include "sim/sim_machine.h"

namespace cwlog {
namespace {

constexpr int64_t kMs = 1'000'000;

struct WaitForKeyCase {
  const char* name;
  int64_t startMs;     // where the clock stands before the wait
  int64_t keyDueMs;    // -1: no key in the script
  int64_t deadlineNs;  // absolute
  bool keyWaiting;
  int64_t endNs;  // where the clock stands after it
};

void PrintTo(const WaitForKeyCase& c, std::ostream* os) { *os << c.name; }

class SimWaitForKeyTest : public testing::TestWithParam<WaitForKeyCase> {};

TEST_P(SimWaitForKeyTest, EndsAtTheDeadlineOrAtTheKeysDueTime) {
  const WaitForKeyCase& c = GetParam();
  SimMachine sim;
  if (c.keyDueMs >= 0) sim.TypeAt(c.keyDueMs, "a");
  sim.Delay(static_cast<unsigned>(c.startMs));
  int showsBefore = sim.shows();
  EXPECT_EQ(sim.WaitForKeyUntil(c.deadlineNs), c.keyWaiting);
  EXPECT_EQ(sim.MonotonicNs(), c.endNs);
  EXPECT_EQ(sim.shows(), showsBefore + 1);
  if (c.keyWaiting) {
    EXPECT_EQ(sim.ReadKey(), 'a');
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimWaitForKeyTest,
    testing::Values(WaitForKeyCase{"KeyAlreadyWaiting", 10, 5, 100 * kMs, true, 10 * kMs},
                    WaitForKeyCase{"KeyDueMidWait", 10, 40, 100 * kMs + 7, true, 40 * kMs},
                    WaitForKeyCase{"KeyDueAtTheDeadline", 10, 100, 100 * kMs, true, 100 * kMs},
                    WaitForKeyCase{"KeyDueAfterTheDeadline", 10, 101, 100 * kMs + 7, false,
                                   100 * kMs + 7},
                    WaitForKeyCase{"NoKeyInTheScript", 10, -1, 100 * kMs + 7, false, 100 * kMs + 7},
                    WaitForKeyCase{"DeadlinePassedAlready", 10, 50, 3 * kMs, false, 10 * kMs}),
    [](const testing::TestParamInfo<WaitForKeyCase>& c) { return c.param.name; });

// Keys that come during a plain wait are there to be read after it; the wait is not cut short.
TEST(SimWaitTest, PlainWaitRunsToItsDeadlineThroughKeys) {
  SimMachine sim;
  sim.TypeAt(20, "x");
  sim.WaitUntil(55 * kMs + 3);
  EXPECT_EQ(sim.MonotonicNs(), 55 * kMs + 3);
  EXPECT_TRUE(sim.KeyPressed());
  EXPECT_EQ(sim.ReadKey(), 'x');
  EXPECT_EQ(sim.nowMs(), 55);  // read at once, not at its due time
}

// With the script run out, waits until a deadline are idling: they end the run once the idle
// limit has passed, as delays do, and not before.
TEST(SimWaitTest, WaitsWithAnEmptyScriptEndTheRunAfterTheIdleLimit) {
  SimMachine sim;
  sim.SetIdleLimit(2500);
  EXPECT_FALSE(sim.WaitForKeyUntil(1000 * kMs));
  sim.WaitUntil(2000 * kMs);
  EXPECT_FALSE(sim.WaitForKeyUntil(2500 * kMs));
  EXPECT_THROW(sim.WaitForKeyUntil(2501 * kMs), SimScriptEnded);
  SimMachine other;
  other.SetIdleLimit(2500);
  EXPECT_THROW(other.WaitUntil(2600 * kMs), SimScriptEnded);
}

// Waiting for the next second from anywhere in a second lands on its turn, where the clock shows
// the new second with no hundredths.
TEST(SimWaitTest, NextSecondIsTheTurnOfTheVirtualSecond) {
  SimMachine sim;
  sim.SetStart({2002, 8, 2}, {23, 59, 58, 75});  // 250 ms before a turn
  EXPECT_EQ(sim.NextSecondNs(), 250 * kMs);
  sim.WaitUntil(sim.NextSecondNs());
  ClockTime time = sim.TimeOfDay();
  EXPECT_EQ(time.second, 59);
  EXPECT_EQ(time.hundredths, 0);
  EXPECT_EQ(sim.NextSecondNs(), 1250 * kMs);  // exactly on a turn: the next one
  sim.WaitUntil(sim.NextSecondNs());
  EXPECT_EQ(sim.TimeOfDay().hour, 0);
  EXPECT_EQ(sim.Today().day, 3);
}

TEST(SimWaitTest, PrepareToneIsRecorded) {
  SimMachine sim;
  sim.Delay(30);
  sim.PrepareTone();
  sim.ToneOn(600);
  EXPECT_EQ(sim.events(),
            (std::vector<SimEvent>{{30, SimEvent::kPrepareTone, 0}, {30, SimEvent::kToneOn, 600}}));
}

}  // namespace
}  // namespace cwlog
