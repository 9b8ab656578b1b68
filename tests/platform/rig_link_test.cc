// The radio through the real Hamlib: its dummy radio in this process, and a real rigctld started
// on a free port and driven by rigctl as an operator's radio would be turned; the reading is taken
// without waiting, a tuning is carried out before the next reading, and a radio that goes away
// is found again when it comes back.
#include "platform/rig_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/daemon_process.h"

namespace cwlog {
namespace {

constexpr int64_t kMs = 1'000'000;

// Takes readings until one satisfies `wanted`; the last one taken (none when none came).
std::optional<RigReading> WaitForReading(RigLink& link,
                                         const std::function<bool(const RigReading&)>& wanted,
                                         double seconds = 5) {
  std::optional<RigReading> last;
  test::WaitUntil(
      [&] {
        if (std::optional<RigReading> reading = link.Take()) last = reading;
        return last && wanted(*last);
      },
      seconds);
  return last;
}

bool On(const RigReading& r, int64_t hz, const std::string& mode) {
  return r.connected && r.frequencyHz == hz && r.mode == mode;
}

// rigctld with Hamlib's dummy radio on `port`, ready for clients.
std::unique_ptr<test::DaemonProcess> StartRigctld(int port) {
  auto daemon = std::make_unique<test::DaemonProcess>(std::vector<std::string>{
      "rigctld", "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)});
  std::string probe = "rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " f >/dev/null 2>&1";
  test::WaitUntil([&] { return std::system(probe.c_str()) == 0; }, 5);
  return daemon;
}

// Turns the radio behind rigctld as its knobs would.
void Turn(int port, int64_t hz, const std::string& mode) {
  std::string command = "rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " F " +
                        std::to_string(hz) + " M " + mode + " 0";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(RigLinkTest, TheDummyRadioInThisProcessIsReadAndTuned) {
  RigLink link({1, "", 0}, 20 * kMs, 200 * kMs);
  std::optional<RigReading> first =
      WaitForReading(link, [](const RigReading& r) { return r.connected; });
  ASSERT_TRUE(first && first->connected) << (first ? first->problem : "no reading");
  EXPECT_EQ(first->frequencyHz, 145'000'000);
  EXPECT_EQ(first->mode, "FM");
  link.Tune({14'025'000, "CW"});
  // The first reading after the tuning already has it: none from before is handed over.
  std::optional<RigReading> next = WaitForReading(link, [](const RigReading&) { return true; });
  ASSERT_TRUE(next);
  EXPECT_TRUE(On(*next, 14'025'000, "CW")) << next->frequencyHz << " " << next->mode;
  link.Tune({0, "USB"});
  EXPECT_TRUE(WaitForReading(link, [](const RigReading& r) { return On(r, 14'025'000, "USB"); }));
}

TEST(RigLinkTest, RigctldIsFollowedLostWithOneProblemAndFoundAgain) {
  int port = test::FreePort(SOCK_STREAM);
  auto rigctld = StartRigctld(port);
  ASSERT_TRUE(rigctld->running());
  RigLink link({kRigctldModel, "127.0.0.1:" + std::to_string(port), 0}, 20 * kMs, 200 * kMs);
  ASSERT_TRUE(WaitForReading(link, [](const RigReading& r) { return r.connected; }));
  Turn(port, 7'012'000, "LSB");
  EXPECT_TRUE(WaitForReading(link, [](const RigReading& r) { return On(r, 7'012'000, "LSB"); }));

  rigctld->Stop();
  std::string address = "127.0.0.1:" + std::to_string(port);
  std::optional<RigReading> lost =
      WaitForReading(link, [](const RigReading& r) { return !r.connected; });
  ASSERT_TRUE(lost && !lost->connected);
  EXPECT_EQ(lost->problem, "lost the connection to " + address);
  // The next try finds nothing there.
  std::optional<RigReading> retried = WaitForReading(
      link, [](const RigReading& r) { return r.problem.starts_with("cannot connect"); });
  ASSERT_TRUE(retried);
  EXPECT_EQ(retried->problem, "cannot connect to " + address);

  rigctld = StartRigctld(port);
  Turn(port, 14'025'300, "CW");
  EXPECT_TRUE(WaitForReading(link, [](const RigReading& r) { return On(r, 14'025'300, "CW"); }));
}

TEST(RigLinkTest, ARadioThatCannotBeReachedSaysWhyInAFewWords) {
  const struct {
    RigConnection connection;
    std::string problem;
  } kCases[] = {
      {{999'999, "", 0}, "Hamlib knows no model 999999"},
      {{1035, "/nonexistent/ttyUSB9", 0},
       "cannot open /nonexistent/ttyUSB9: No such file or directory"},
      {{kRigctldModel, "127.0.0.1:" + std::to_string(test::FreePort(SOCK_STREAM)), 0},
       "cannot connect to 127.0.0.1:"},
  };
  for (const auto& c : kCases) {
    RigLink link(c.connection, 20 * kMs, 200 * kMs);
    std::optional<RigReading> reading =
        WaitForReading(link, [](const RigReading&) { return true; });
    ASSERT_TRUE(reading) << c.problem;
    EXPECT_FALSE(reading->connected);
    EXPECT_TRUE(reading->problem.starts_with(c.problem)) << reading->problem;
  }
}

}  // namespace
}  // namespace cwlog
