#include "platform/tone.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/deadline_clock.h"

namespace cwlog {
namespace {

int64_t SecondsFromNow(int seconds) { return DeadlineClock::NowNs() + seconds * kNsPerSecond; }

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A device that does not exist stands for a machine without a sound card: the tone still works
// (silently), the operator gets one line naming the device and the reason, once, and the audio
// library prints nothing on the terminal.
TEST(ToneTest, MissingDeviceGivesASilentToneAndOneNotice) {
  testing::internal::CaptureStderr();
  std::unique_ptr<Tone> tone = Tone::Open("no_such_device");
  ASSERT_NE(tone, nullptr);
  tone->Prepare();
  tone->On(544);
  tone->Off();
  EXPECT_EQ(tone->TakeNotice(SecondsFromNow(10)),
            "No sound card: the sidetone is silent (no_such_device: No such file or directory)");
  EXPECT_EQ(tone->TakeNotice(SecondsFromNow(10)), "");
  tone.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Whatever this machine has: a tone that can be keyed and closed, and a notice only without one.
TEST(ToneTest, DefaultDeviceOpensOrExplains) {
  testing::internal::CaptureStderr();
  std::unique_ptr<Tone> tone = Tone::Open("default");
  ASSERT_NE(tone, nullptr);
  tone->On(544);
  tone->Off();
  std::string notice = tone->TakeNotice(SecondsFromNow(10));
  tone.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  if (!notice.empty()) {
    EXPECT_TRUE(notice.starts_with("No sound card: the sidetone is silent (default: ")) << notice;
  }
}

// The voluntary context switches of the one thread of this process that is not the caller's:
// the audio thread. -1 when there is no such thread.
long AudioThreadSwitches() {
  std::string self = std::to_string(gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream status(task.path() / "status");
    std::string field;
    while (status >> field) {
      if (field == "voluntary_ctxt_switches:") {
        long count = -1;
        status >> count;
        return count;
      }
    }
  }
  return -1;
}

// The library's "null" device swallows the sound: the whole audio path runs (the thread, the
// periods, keying from this thread, the shutdown) without a sound card. The audio thread sleeps
// until the tone is wanted, wakes for every period while it sounds, and goes back to sleep about
// a second after the last use.
TEST(ToneTest, NullDevicePlaysOnlyWhileWanted) {
  std::unique_ptr<Tone> tone = Tone::Open("null");
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(tone->TakeNotice(SecondsFromNow(10)), "");
  Sleep(50);  // until the thread has gone to sleep after opening the device
  long before = AudioThreadSwitches();
  ASSERT_GE(before, 0);
  Sleep(200);
  long idle = AudioThreadSwitches() - before;

  tone->Prepare();
  for (int element = 0; element < 20; ++element) {
    tone->On(element % 2 ? 544 : 700);
    Sleep(5);
    tone->Off();
    Sleep(5);
  }
  long sounding = AudioThreadSwitches() - before - idle;

  Sleep(1500);  // past the linger after the last Off
  long stopped = AudioThreadSwitches();
  Sleep(200);
  long afterwards = AudioThreadSwitches() - stopped;
  tone.reset();

  EXPECT_EQ(idle, 0);
  EXPECT_GT(sounding, 20);  // a period is 1.25 ms: many wake-ups in the 200 ms of keying
  EXPECT_EQ(afterwards, 0);
}

}  // namespace
}  // namespace cwlog
