#include "platform/tone_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace cwlog {
namespace {

constexpr unsigned kRate = 48000;
constexpr double kPeak = ToneGenerator::kLevel * 32767.0;

double RaisedCosine(unsigned position, unsigned ramp) {
  return 0.5 - 0.5 * std::cos(std::numbers::pi * position / ramp);
}

// Samples one at a time, keeping the envelope each sample was made with.
struct Recording {
  std::vector<int16_t> samples;
  std::vector<double> envelope;
};

Recording Record(ToneGenerator& generator, std::size_t frames) {
  Recording recording;
  for (std::size_t i = 0; i < frames; ++i) {
    recording.envelope.push_back(generator.envelope());
    int16_t sample = 0;
    generator.Fill(&sample, 1);
    recording.samples.push_back(sample);
  }
  return recording;
}

// Largest step between neighbouring samples: a sine of `hz` at full level moves at most this far,
// so anything larger is a jump in amplitude or phase (a click).
double MaxSineStep(unsigned hz) { return kPeak * 2 * std::numbers::pi * hz / kRate + 1; }

double LargestStep(const std::vector<int16_t>& samples) {
  double largest = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    largest = std::max(largest, std::abs(double(samples[i]) - samples[i - 1]));
  }
  return largest;
}

int ZeroCrossings(const std::vector<int16_t>& samples, std::size_t from) {
  int crossings = 0;
  for (std::size_t i = from + 1; i < samples.size(); ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  }
  return crossings;
}

TEST(ToneGeneratorTest, RiseFollowsRaisedCosineOverFiveMilliseconds) {
  ToneGenerator generator(kRate);
  ASSERT_EQ(generator.rampFrames(), 240u);  // 5 ms
  generator.On(544);
  Recording rise = Record(generator, 400);
  for (unsigned n = 0; n <= 240; ++n) {
    ASSERT_NEAR(rise.envelope[n], RaisedCosine(n, 240), 1e-9) << "sample " << n;
  }
  for (unsigned n = 240; n < 400; ++n) ASSERT_DOUBLE_EQ(rise.envelope[n], 1.0);
  for (unsigned n = 0; n < 400; ++n) {
    ASSERT_LE(std::abs(rise.samples[n]), kPeak * rise.envelope[n] + 1) << "sample " << n;
  }
  EXPECT_LE(LargestStep(rise.samples), MaxSineStep(544));
}

TEST(ToneGeneratorTest, SteadyToneIsASineAtTheFrequencyAndLevel) {
  ToneGenerator generator(kRate);
  generator.On(544);
  Recording second = Record(generator, kRate + 240);
  // One second after the rise: two zero crossings per cycle.
  EXPECT_NEAR(ZeroCrossings(second.samples, 240), 2 * 544, 2);
  int peak = 0;
  for (int16_t s : second.samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_NEAR(peak, kPeak, 1);
}

// Off in the middle of the rise: the envelope turns around where it stands and walks back down
// the same curve, never jumping, and is silent after as many samples as it had risen.
TEST(ToneGeneratorTest, OffDuringTheRiseTurnsTheEnvelopeAround) {
  for (unsigned risen : {1u, 60u, 120u, 239u}) {
    SCOPED_TRACE(risen);
    ToneGenerator generator(kRate);
    generator.On(544);
    Recording rise = Record(generator, risen);
    generator.Off();
    Recording fall = Record(generator, risen + 500);
    EXPECT_NEAR(fall.envelope[0], RaisedCosine(risen, 240), 1e-9);
    for (unsigned n = 0; n <= risen; ++n) {
      ASSERT_NEAR(fall.envelope[n], RaisedCosine(risen - n, 240), 1e-9) << "sample " << n;
    }
    std::vector<int16_t> all = rise.samples;
    all.insert(all.end(), fall.samples.begin(), fall.samples.end());
    EXPECT_LE(LargestStep(all), MaxSineStep(544));
    for (std::size_t n = risen; n < fall.samples.size(); ++n) ASSERT_EQ(fall.samples[n], 0);
  }
}

TEST(ToneGeneratorTest, OnDuringTheFallRisesAgainFromWhereItStands) {
  ToneGenerator generator(kRate);
  generator.On(544);
  Record(generator, 1000);
  generator.Off();
  Record(generator, 100);
  double before = generator.envelope();
  generator.On(544);
  Recording rise = Record(generator, 300);
  EXPECT_DOUBLE_EQ(rise.envelope[0], before);
  for (unsigned n = 1; n <= 100; ++n) ASSERT_GT(rise.envelope[n], rise.envelope[n - 1]);
  EXPECT_DOUBLE_EQ(rise.envelope[140], 1.0);  // the 140 samples that it had fallen
}

TEST(ToneGeneratorTest, FrequencyChangeKeepsThePhase) {
  // Changes at several points of the cycle, while steady and while rising.
  for (unsigned before : {300u, 333u, 371u, 402u, 120u}) {
    SCOPED_TRACE(before);
    ToneGenerator generator(kRate);
    generator.On(544);
    Recording first = Record(generator, before);
    generator.On(800);
    Recording second = Record(generator, kRate + 240);
    std::vector<int16_t> all = first.samples;
    all.insert(all.end(), second.samples.begin(), second.samples.end());
    EXPECT_LE(LargestStep(all), MaxSineStep(800));
    EXPECT_NEAR(ZeroCrossings(second.samples, 240), 2 * 800, 2);
  }
}

TEST(ToneGeneratorTest, SilentBeforeOnAndAfterTheFall) {
  ToneGenerator generator(kRate);
  Recording idle = Record(generator, 500);
  for (int16_t s : idle.samples) ASSERT_EQ(s, 0);

  generator.On(544);
  Record(generator, 2000);
  generator.Off();
  Recording fall = Record(generator, 240);
  EXPECT_NEAR(fall.envelope[0], 1.0, 1e-12);
  std::vector<int16_t> after(10000, 1);
  generator.Fill(after.data(), after.size());
  for (int16_t s : after) ASSERT_EQ(s, 0);
  EXPECT_EQ(generator.envelope(), 0.0);
}

TEST(ToneGeneratorTest, ZeroHertzSwitchesOff) {
  ToneGenerator generator(kRate);
  generator.On(544);
  Record(generator, 1000);
  generator.On(0);
  Record(generator, 240);
  std::vector<int16_t> after(1000, 1);
  generator.Fill(after.data(), after.size());
  for (int16_t s : after) ASSERT_EQ(s, 0);
}

}  // namespace
}  // namespace cwlog
