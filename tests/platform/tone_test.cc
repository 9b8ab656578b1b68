#include "platform/tone.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/band_mixer.h"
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

// The amplitude of the sine at `hz` in `count` samples from `from`, by Goertzel's algorithm.
double Amplitude(const std::vector<int16_t>& x, double hz, std::size_t from, std::size_t count) {
  double w = 2 * std::numbers::pi * hz / 48000, coeff = 2 * std::cos(w), s1 = 0, s2 = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    double s0 = x[i] / 32767.0 + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 2 * std::sqrt(s1 * s1 + s2 * s2 - coeff * s1 * s2) / static_cast<double>(count);
}

// What the sound card would play, recorded by the library's file plugin: a pile-up's band noise
// from the start, and a station keyed down in the middle of it at its pitch and strength.
TEST(ToneTest, TheFilePluginRecordsTheBandAndAStationMixed) {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("cwlog-played-" + std::to_string(getpid()));
  std::unique_ptr<Tone> tone = Tone::Open("file:FILE=" + path.string() + ",FORMAT=raw");
  ASSERT_EQ(tone->TakeNotice(SecondsFromNow(10)), "");
  BandSound band;
  band.noiseLevel = 5;
  band.seed = 9;
  tone->SetBand(band);
  Sleep(400);
  tone->StationOn(1, {700, -6, 0});
  Sleep(400);
  tone->StationOff(1);
  Sleep(100);
  tone->SetBand(BandSound{});
  tone.reset();

  std::ifstream file(path, std::ios::binary);
  std::vector<int16_t> played;
  for (int16_t sample; file.read(reinterpret_cast<char*>(&sample), sizeof sample);) {
    played.push_back(sample);
  }
  std::filesystem::remove(path);
  ASSERT_GT(played.size(), 48000u * 8 / 10);
  // The noise alone at first: its RMS as the level sets it.
  double sum = 0;
  for (std::size_t i = 4800; i < 14400; ++i) sum += std::pow(played[i] / 32767.0, 2);
  EXPECT_NEAR(20 * std::log10(std::sqrt(sum / 9600) / BandMixer::NoiseRms(5)), 0, 1);
  EXPECT_LT(Amplitude(played, 700, 4800, 9600), BandMixer::StationPeak(-6) / 10);
  // The station in 100 ms windows: at its strength in the loudest one.
  double loudest = 0;
  for (std::size_t at = 0; at + 4800 <= played.size(); at += 4800) {
    loudest = std::max(loudest, Amplitude(played, 700, at, 4800));
  }
  EXPECT_NEAR(20 * std::log10(loudest / BandMixer::StationPeak(-6)), 0, 1);
}

}  // namespace
}  // namespace cwlog
