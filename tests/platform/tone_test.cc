#include "platform/tone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace cwlog {
namespace {

// A device that does not exist stands for a machine without a sound card: the tone still works
// (silently), the operator gets one line, and the audio library prints nothing on the terminal.
TEST(ToneTest, MissingDeviceGivesASilentToneAndOneNotice) {
  std::string notice;
  testing::internal::CaptureStderr();
  std::unique_ptr<Tone> tone = Tone::Open("no_such_device", &notice);
  ASSERT_NE(tone, nullptr);
  tone->On(544);
  tone->Off();
  tone.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(notice,
            "No sound card: the sidetone is silent (no_such_device: No such file or directory)");
}

// Whatever this machine has: a tone that can be keyed and closed, and a notice only without one.
TEST(ToneTest, DefaultDeviceOpensOrExplains) {
  std::string notice;
  testing::internal::CaptureStderr();
  std::unique_ptr<Tone> tone = Tone::OpenDefault(&notice);
  ASSERT_NE(tone, nullptr);
  tone->On(544);
  tone->Off();
  tone.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  if (!notice.empty()) {
    EXPECT_TRUE(notice.starts_with("No sound card: the sidetone is silent (")) << notice;
  }
}

// The library's "null" device swallows the sound: the whole audio path runs (the thread, the
// periods, keying from this thread, the shutdown) without a sound card.
TEST(ToneTest, NullDevicePlaysAndShutsDown) {
  std::string notice;
  std::unique_ptr<Tone> tone = Tone::Open("null", &notice);
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(notice, "");
  for (int element = 0; element < 20; ++element) {
    tone->On(element % 2 ? 544 : 700);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    tone->Off();
  }
  tone.reset();
}

}  // namespace
}  // namespace cwlog
