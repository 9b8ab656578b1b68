// The real machine's waits on a stand-in terminal (a pseudo-terminal inside this process): what
// ends a wait and what does not. Timing figures are the benchmarks' business; these tests only
// check which way a wait ended, with deadlines far enough away (seconds) that a wait which ran to
// its deadline instead of returning for a key cannot be mistaken for one that did.
#include "platform/linux_machine.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim/stand_in_terminal.h"

namespace cwlog {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kFarNs = 10'000 * kMs;

LinuxMachineOptions TestOptions() {
  LinuxMachineOptions options;
  options.audioDevice = "no_such_device";
  return options;
}

// Something that happens to the terminal, `atMs` after the wait began.
struct TerminalStep {
  int atMs;
  std::string bytes;  // typed
  int columns = 0;    // else a resize to columns x rows
  int rows = 0;
};

// Plays `steps` on `terminal` from a thread of its own while the caller waits.
class Operator {
 public:
  Operator(StandInTerminal& terminal, std::vector<TerminalStep> steps)
      : thread_([&terminal, steps = std::move(steps)] {
          auto start = std::chrono::steady_clock::now();
          for (const TerminalStep& step : steps) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(step.atMs));
            if (step.columns > 0) {
              terminal.Resize(step.columns, step.rows);
            } else {
              terminal.Type(step.bytes);
            }
          }
        }) {}
  ~Operator() { thread_.join(); }

 private:
  std::thread thread_;
};

struct WaitCase {
  const char* name;
  std::vector<TerminalStep> steps;
  int64_t deadlineMs;          // after the start of the wait
  std::vector<uint8_t> codes;  // the codes of the key that ends the wait; none: the deadline does
};

struct WaitOutcome {
  bool keyWaiting = false;
  bool beforeDeadline = false;
  std::vector<uint8_t> codes;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class LinuxWaitForKeyTest : public testing::TestWithParam<WaitCase> {};

TEST_P(LinuxWaitForKeyTest, ReturnsForAKeyOrAtTheDeadlineOnly) {
  const WaitCase& c = GetParam();
  // The decoder builds its sequence tables on first use, which in a sanitizer build takes longer
  // than the Esc timeout: built here, before the time between the bytes counts.
  KeyDecoder().Feed("\x1b[A", 0);
  WaitOutcome outcome;
  {
    StandInTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    LinuxMachine machine(TestOptions());
    int64_t deadlineNs = machine.MonotonicNs() + c.deadlineMs * kMs;
    {
      Operator op(terminal, c.steps);
      outcome.keyWaiting = machine.WaitForKeyUntil(deadlineNs);
      outcome.beforeDeadline = machine.MonotonicNs() < deadlineNs;
    }
    while (outcome.keyWaiting && machine.KeyPressed()) outcome.codes.push_back(machine.ReadKey());
  }
  bool keyExpected = !c.codes.empty();
  EXPECT_EQ(outcome.keyWaiting, keyExpected);
  EXPECT_EQ(outcome.beforeDeadline, keyExpected);
  EXPECT_EQ(outcome.codes, c.codes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxWaitForKeyTest,
    testing::Values(
        WaitCase{"NothingComes", {}, 60, {}},
        WaitCase{"KeyInTheMiddle", {{30, "a"}}, kFarNs / kMs, {'a'}},
        // The Esc decoder's deadline passes inside the wait, and its key ends it.
        WaitCase{"LoneEscSettlesInsideTheWait", {{30, "\x1b"}}, kFarNs / kMs, {27}},
        // The rest comes well within the Esc timeout, even on a loaded machine.
        WaitCase{"SequenceInTwoReads", {{30, "\x1b["}, {32, "A"}}, kFarNs / kMs, {0, 72}},
        WaitCase{"CyrillicLetterInTwoReads", {{30, "\xd0"}, {32, "\x90"}}, kFarNs / kMs, {128}},
        // Bytes that make no key when their time is up, and a resize, do not end the wait.
        WaitCase{"ByteThatMakesNoKeyAndResize", {{20, "\xd0"}, {80, "", 100, 30}}, 200, {}},
        // While the terminal is too small, keys other than Esc are dropped and the wait goes on.
        WaitCase{"KeyWhileTooSmall", {{20, "", 60, 20}, {60, "a"}}, 200, {}},
        WaitCase{"EscWhileTooSmall", {{20, "", 60, 20}, {60, "\x1b"}}, kFarNs / kMs, {27}}),
    [](const testing::TestParamInfo<WaitCase>& c) { return c.param.name; });

struct EndingCase {
  const char* name;
  std::function<void(LinuxMachine&)> wait;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class LinuxWaitEndingTest : public testing::TestWithParam<EndingCase> {};

// An ending signal and a terminal that goes away end every kind of wait at once, with the exit
// code of the program's one exit path, instead of when the wait would have ended.
TEST_P(LinuxWaitEndingTest, SignalAndGoneTerminalEndTheWaitAtOnce) {
  struct Ending {
    int code = -1;
    bool beforeDeadline = false;
  } bySignal, byHangUp;
  for (Ending* ending : {&bySignal, &byHangUp}) {
    StandInTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    LinuxMachine machine(TestOptions());
    int64_t startNs = machine.MonotonicNs();
    std::thread trigger([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (ending == &bySignal) {
        kill(getpid(), SIGTERM);
      } else {
        terminal.Close();
      }
    });
    try {
      GetParam().wait(machine);
    } catch (const ProgramExit& exit) {
      ending->code = exit.code;
    }
    ending->beforeDeadline = machine.MonotonicNs() < startNs + kFarNs;
    trigger.join();
  }
  EXPECT_EQ(bySignal.code, 128 + SIGTERM);
  EXPECT_TRUE(bySignal.beforeDeadline);
  EXPECT_EQ(byHangUp.code, 1);
  EXPECT_TRUE(byHangUp.beforeDeadline);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, LinuxWaitEndingTest,
    testing::Values(
        EndingCase{"WaitForKeyUntil",
                   [](LinuxMachine& m) { m.WaitForKeyUntil(m.MonotonicNs() + kFarNs); }},
        EndingCase{"WaitUntil", [](LinuxMachine& m) { m.WaitUntil(m.MonotonicNs() + kFarNs); }},
        EndingCase{"Delay", [](LinuxMachine& m) { m.Delay(kFarNs / kMs); }},
        EndingCase{"ReadKey", [](LinuxMachine& m) { m.ReadKey(); }}),
    [](const testing::TestParamInfo<EndingCase>& c) { return c.param.name; });

// Keys typed and a resize during a plain wait do not cut it short; the keys are there to be read
// afterwards.
TEST(LinuxMachineTest, WaitUntilRunsThroughKeysToItsDeadline) {
  bool reachedDeadline = false;
  std::vector<uint8_t> codes;
  {
    StandInTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    LinuxMachine machine(TestOptions());
    int64_t deadlineNs = machine.MonotonicNs() + 100 * kMs;
    {
      Operator op(terminal, {{10, "x"}, {30, "", 90, 30}, {50, "\x1b"}});
      machine.WaitUntil(deadlineNs);
    }
    reachedDeadline = machine.MonotonicNs() >= deadlineNs;
    // A lone Esc is a key 25 ms after it came; on a busy machine it may have come late in the
    // wait, so it is given its time before the keys are read.
    machine.WaitUntil(machine.MonotonicNs() + 50 * kMs);
    while (machine.KeyPressed()) codes.push_back(machine.ReadKey());
  }
  EXPECT_TRUE(reachedDeadline);
  EXPECT_EQ(codes, (std::vector<uint8_t>{'x', 27}));
}

// Waiting for NextSecondNs lands after the turn of the second of the time of day.
TEST(LinuxMachineTest, NextSecondFallsAfterTheTurnOfTheSecond) {
  ClockTime before, after;
  {
    StandInTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    LinuxMachine machine(TestOptions());
    before = machine.TimeOfDay();
    machine.WaitUntil(machine.NextSecondNs());
    after = machine.TimeOfDay();
  }
  EXPECT_NE(after.second, before.second);
}

// The sound device is opened in the background, but a missing one is known by the time the
// program first looks at the notices, so its line comes with the others.
TEST(LinuxMachineTest, MissingSoundDeviceIsAmongTheFirstNotices) {
  std::vector<std::string> notices;
  {
    StandInTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    LinuxMachine machine(TestOptions());
    notices = machine.TakeNotices();
  }
  EXPECT_EQ(notices, std::vector<std::string>{"No sound card: the sidetone is silent "
                                              "(no_such_device: No such file or directory)"});
}

}  // namespace
}  // namespace cwlog
