// The keyer of the real binary in a real terminal, seen through its keying trace: F1 keys its
// message with every edge where the unit counts put it, the sidetone follows the key, and a
// program ended by SIGHUP, SIGTERM or a closed terminal in the middle of a message leaves the
// transmitter unkeyed. The trace's times come from the real clock of a machine that may be busy,
// so the edges are checked in units with generous bounds: what is checked is the shape of the
// keying, not its precision (which bench/keyer_bench measures).
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;

void WriteLines(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream file(path, std::ios::binary);
  for (const std::string& line : lines) file << line << "\r\n";
}

struct TraceLine {
  int64_t us;
  std::string what;  // "03", "tone 544", "tone off"
};

std::vector<TraceLine> ReadTrace(const fs::path& path) {
  std::vector<TraceLine> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line);
    TraceLine entry;
    fields >> entry.us;
    std::getline(fields >> std::ws, entry.what);
    lines.push_back(entry);
  }
  return lines;
}

std::vector<TraceLine> RegisterWrites(const std::vector<TraceLine>& trace) {
  std::vector<TraceLine> writes;
  for (const TraceLine& line : trace) {
    if (line.what.size() == 2) writes.push_back(line);
  }
  return writes;
}

// Polls the trace until it holds `count` register writes ending with `last`, or about `seconds`.
bool WaitForWrites(const fs::path& path, std::size_t count, const std::string& last,
                   double seconds = 20) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    std::vector<TraceLine> writes = RegisterWrites(ReadTrace(path));
    if (writes.size() >= count && (last.empty() || writes.back().what == last)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The register values and the unit counts between them of "CQ DE $" with the own call K1Z, after
// the 40 ms PTT delay: C, Q, a word gap, D, E, a word gap, K, 1, Z.
struct Step {
  const char* value;
  int units;  // until the next write
};
std::vector<Step> IdealMessage() {
  std::vector<Step> steps;
  auto character = [&steps](const std::string& pattern, int gapAfter) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      steps.push_back({"03", pattern[i] - '0'});
      steps.push_back({"02", i + 1 < pattern.size() ? 1 : gapAfter});
    }
  };
  character("3131", 3);
  character("3313", 5);
  character("311", 3);
  character("1", 5);
  character("313", 3);
  character("13333", 3);
  character("3311", 3);
  steps.push_back({"00", 0});
  return steps;
}

class KeyingTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/cwlog-keying-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    // COM1 at 22 WpM with the timing factor stored (no measurement at the start), a log whose head
    // names the station, and the F1 message.
    WriteLines(directory_ / "K1Z.INI", {"K1Z", "7111005", "000001", "T191440", "100"});
    WriteLines(directory_ / "K1Z.log",
               {"<START-OF-HEAD>", "Contest  : TEST", "Station  : K1Z", "Name     : Anna",
                "Team     : Club", "Address  : Street 1", "<END-OF-HEAD>", "<START-OF-LOG>"});
    WriteLines(directory_ / "Texts.lst", {"F1:  CQ DE $", "F8:  QSO B4 TU"});
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }

  // Starts the program with no device behind COM1 and takes it to the main screen.
  std::unique_ptr<TmuxSession> StartOnMainScreen() {
    auto session = std::make_unique<TmuxSession>(
        std::vector<std::string>{"--com1=" + (directory_ / "no-device").string(),
                                 "--trace-keying=" + trace().string(), "--audio-device=null",
                                 "K1Z"},
        directory_.string());
    EXPECT_TRUE(session->WaitFor("CTRL+ENTER for previous setup")) << session->CaptureText();
    session->SendKeys({"C-j"});
    // The missing device is told before the main screen.
    EXPECT_TRUE(session->WaitFor("Any key to continue")) << session->CaptureText();
    session->SendKeys({"Space"});
    EXPECT_TRUE(session->WaitFor("K1Z log")) << session->CaptureText();
    return session;
  }

  fs::path trace() const { return directory_ / "trace.txt"; }
  fs::path directory_;
};

TEST_F(KeyingTmuxTest, F1KeysEveryEdgeOnItsUnitAndTheSidetoneFollows) {
  auto session = StartOnMainScreen();
  std::vector<TraceLine> before = RegisterWrites(ReadTrace(trace()));
  ASSERT_EQ(before.size(), 1u) << "the idle value written when the port was prepared";
  EXPECT_EQ(before[0].what, "00");
  session->SendKeys({"F1"});
  const std::vector<Step> ideal = IdealMessage();
  ASSERT_TRUE(WaitForWrites(trace(), ideal.size() + 2, "00")) << session->CaptureText();

  std::vector<TraceLine> all = ReadTrace(trace());
  std::vector<TraceLine> writes = RegisterWrites(all);
  writes.erase(writes.begin());  // the idle value of the start
  ASSERT_EQ(writes.size(), ideal.size() + 1);
  EXPECT_EQ(writes[0].what, "02");
  // PTT on, then 40 ms to the first key down.
  double pttMs = (writes[1].us - writes[0].us) / 1000.0;
  EXPECT_NEAR(pttMs, 40, 15);
  // The unit as the message keyed it: the time from the first key down to the last key up over
  // the units in between; 1200 / 22 = 54 ms at 22 WpM.
  int totalUnits = 0;
  for (std::size_t i = 0; i + 2 < ideal.size(); ++i) totalUnits += ideal[i].units;
  double unitMs = (writes[ideal.size() - 1].us - writes[1].us) / 1000.0 / totalUnits;
  EXPECT_NEAR(unitMs, 54, 2);
  for (std::size_t i = 0; i < ideal.size(); ++i) {
    const TraceLine& write = writes[i + 1];
    EXPECT_EQ(write.what, ideal[i].value) << "write " << i;
    if (i + 1 == ideal.size()) break;
    double units = (writes[i + 2].us - write.us) / 1000.0 / unitMs;
    EXPECT_LT(std::abs(units - ideal[i].units), 0.35) << "write " << i << ": " << units;
  }
  // The sidetone goes on after each key down and off after each key up, at the same moment.
  int tonesOn = 0;
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    if (all[i].what == "03") {
      EXPECT_EQ(all[i + 1].what, "tone 544") << i;
      EXPECT_LT(all[i + 1].us - all[i].us, 5000) << i;
      ++tonesOn;
    }
  }
  EXPECT_EQ(tonesOn, std::count_if(ideal.begin(), ideal.end(), [](const Step& step) {
              return step.value == std::string("03");
            }));
  session->SendKeys({"M-x"});
  EXPECT_TRUE(session->WaitFor("Do you really want to quit?")) << session->CaptureText();
  session->SendKeys({"y"});
  EXPECT_EQ(session->WaitForExit(), 0);
  EXPECT_EQ(RegisterWrites(ReadTrace(trace())).back().what, "00");
}

int64_t MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// What must never be on the air, as the trace shows it: a key-down less than the 40 ms PTT delay
// after PTT went on from idle, a key-down that begins after the Esc typed at `stopUs` has been
// taken (the decoder's wait for the rest of a sequence and the terminal in between are allowed
// for), or a transmitter left with PTT on.
void ExpectSafeKeying(const std::vector<TraceLine>& writes, int64_t stopUs) {
  constexpr int64_t kPttUs = 40'000, kEscTakenUs = 150'000;
  int64_t pttOnUs = -1;
  std::string before = "00";
  for (const TraceLine& write : writes) {
    if (before == "00" && write.what != "00") pttOnUs = write.us;
    if (write.what == "03" && before != "03") {
      EXPECT_GE(write.us - pttOnUs, kPttUs - 1000) << "key down at " << write.us;
      EXPECT_LT(write.us, stopUs + kEscTakenUs) << "key down after Esc, at " << write.us;
    }
    before = write.what;
  }
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back().what, "00");
}

// Esc during F1 with F8 queued: the CQ stops after the element under way and the F8 message never
// goes out; PTT is off.
TEST_F(KeyingTmuxTest, EscStopsTheMessageAndDropsTheQueuedOne) {
  auto session = StartOnMainScreen();
  session->SendKeys({"F1"});
  ASSERT_TRUE(WaitForWrites(trace(), 3, "03")) << session->CaptureText();
  session->SendKeys({"F8"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int64_t stopUs = MonotonicUs();
  session->SendKeys({"Escape"});
  ASSERT_TRUE(WaitForWrites(trace(), 4, "00")) << session->CaptureText();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // what would follow, if anything
  std::vector<TraceLine> writes = RegisterWrites(ReadTrace(trace()));
  ExpectSafeKeying(writes, stopUs);
  EXPECT_LT(writes.size(), IdealMessage().size());
}

// The keyboard sender with 26 letters typed ahead, Esc half a second later: the letter under way
// stops after its element, the rest is dropped, and PTT goes off; the first key-down waited for
// the PTT delay.
TEST_F(KeyingTmuxTest, EscInTheKeyboardSenderDropsTheTypeAhead) {
  auto session = StartOnMainScreen();
  session->SendKeys({"M-k"});
  ASSERT_TRUE(session->WaitFor("KeyBoard sender:")) << session->CaptureText();
  session->SendLiteral("abcdefghijklmnopqrstuvwxyz");
  ASSERT_TRUE(WaitForWrites(trace(), 3, "03")) << session->CaptureText();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(session->WaitFor("XYZ")) << "the type-ahead is shown\n" << session->CaptureText();
  int64_t stopUs = MonotonicUs();
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitFor("FuncKeys sender:")) << session->CaptureText();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  std::vector<TraceLine> writes = RegisterWrites(ReadTrace(trace()));
  ExpectSafeKeying(writes, stopUs);
  EXPECT_EQ(session->CaptureText().find("XYZ"), std::string::npos) << session->CaptureText();
}

class KeyingEndingTmuxTest : public KeyingTmuxTest, public ::testing::WithParamInterface<Ending> {};

// The program is ended while the key is down: it goes at once, the idle value (PTT and key off)
// is its last register write and the sidetone is off, and the terminal is given back as it was.
TEST_P(KeyingEndingTmuxTest, AnEndedProgramLeavesTheTransmitterUnkeyed) {
  auto session = StartOnMainScreen();
  int pid = session->ProgramPid();
  ASSERT_GT(pid, 0);
  session->SendKeys({"F1"});
  // The first dash of the C: PTT, then key down.
  ASSERT_TRUE(WaitForWrites(trace(), 3, "03")) << session->CaptureText();
  EndSession(*session, pid, GetParam());
  ASSERT_TRUE(WaitForProcessGone(pid, 5)) << "still running 5 s later";
  if (GetParam() != Ending::kClosedTerminal) {
    EXPECT_EQ(session->WaitForExit(), StatusAfter(GetParam()));
    EXPECT_TRUE(session->TerminalModesRestored());
  }
  std::vector<TraceLine> writes = RegisterWrites(ReadTrace(trace()));
  ASSERT_GE(writes.size(), 4u);
  EXPECT_EQ(writes.back().what, "00");
  EXPECT_EQ(ReadTrace(trace()).back().what, "tone off");
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, KeyingEndingTmuxTest,
                         ::testing::Values(Ending::kHangUp, Ending::kTerminate,
                                           Ending::kClosedTerminal),
                         [](const ::testing::TestParamInfo<Ending>& c) {
                           switch (c.param) {
                             case Ending::kHangUp:
                               return "HangUp";
                             case Ending::kTerminate:
                               return "Terminate";
                             case Ending::kClosedTerminal:
                               return "ClosedTerminal";
                           }
                           return "";
                         });

}  // namespace
}  // namespace cwlog::tmux
