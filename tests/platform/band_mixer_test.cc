// The pile-up's sound rendered into buffers: each station's energy at its own pitch and strength,
// the depth of the fading, the noise's level and band, static, and no clicks at the keying edges.
#include "platform/band_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace cwlog {
namespace {

constexpr unsigned kRate = 48000;

std::vector<double> Render(BandMixer& mixer, double seconds) {
  std::vector<int16_t> samples(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t at = 0; at < samples.size(); at += 60) {  // in periods, as the audio thread
    mixer.Fill(samples.data() + at, std::min<std::size_t>(60, samples.size() - at));
  }
  std::vector<double> out;
  for (int16_t s : samples) out.push_back(s / 32767.0);
  return out;
}

// The amplitude of the sine at `hz` in `x`, by Goertzel's algorithm over whole periods.
double Amplitude(const std::vector<double>& x, double hz, std::size_t from = 0,
                 std::size_t count = 0) {
  if (count == 0) count = x.size() - from;
  double w = 2 * std::numbers::pi * hz / kRate, coeff = 2 * std::cos(w), s1 = 0, s2 = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    double s0 = x[i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2 * std::sqrt(power) / count;
}

double Rms(const std::vector<double>& x, std::size_t from = 0, std::size_t count = 0) {
  if (count == 0) count = x.size() - from;
  double sum = 0;
  for (std::size_t i = from; i < from + count; ++i) sum += x[i] * x[i];
  return std::sqrt(sum / count);
}

double Db(double ratio) { return 20 * std::log10(ratio); }

// Three stations keyed down at once, each heard at its own pitch at its own strength; a fourth
// keyed down and up again is silent once its fall is over.
TEST(BandMixerTest, EachStationAtItsPitchAndStrength) {
  BandMixer mixer(kRate);
  struct Station {
    unsigned number, hz;
    float levelDb;
  };
  const Station stations[] = {{1, 450, 0}, {2, 600, -6}, {3, 750, -13.5f}};
  for (const Station& s : stations) mixer.StationOn(s.number, {s.hz, s.levelDb, 0});
  mixer.StationOn(4, {900, 0, 0});
  mixer.StationOff(4);
  std::vector<double> x = Render(mixer, 1.01);
  // One second after the rise, in whole periods of every pitch (50 Hz divides them all).
  std::size_t from = kRate / 100;
  for (const Station& s : stations) {
    EXPECT_NEAR(Db(Amplitude(x, s.hz, from, kRate) / BandMixer::StationPeak(s.levelDb)), 0, 0.1)
        << s.hz;
  }
  EXPECT_LT(Amplitude(x, 900, from, kRate), 1e-4);
}

// Keying a station down and up every 2.5 ms, in the middle of its 5 ms rise and fall: the output
// never jumps by more than the steepest slope of the tone itself.
TEST(BandMixerTest, KeyingEdgesAreClickFree) {
  BandMixer mixer(kRate);
  constexpr unsigned kHz = 800;
  double slope = 2 * std::numbers::pi * kHz / kRate * BandMixer::StationPeak(0);
  double steepest = 0, previous = 0;
  std::vector<int16_t> samples(120);
  for (int edge = 0; edge < 200; ++edge) {
    if (edge % 2 == 0) {
      mixer.StationOn(1, {kHz, 0, 0});
    } else {
      mixer.StationOff(1);
    }
    mixer.Fill(samples.data(), samples.size());
    for (int16_t s : samples) {
      steepest = std::max(steepest, std::abs(s / 32767.0 - previous));
      previous = s / 32767.0;
    }
  }
  EXPECT_GT(steepest, 0.25 * slope);  // it did sound
  EXPECT_LE(steepest, slope * 1.02);
}

// The power of a keyed-down station in 5 ms blocks, against its steady power.
std::vector<double> BlockPowers(double fadeHz, double seconds, uint32_t seed = 5) {
  BandMixer mixer(kRate);
  BandSound band;
  band.seed = seed;
  mixer.SetBand(band);
  mixer.StationOn(7, {600, 0, static_cast<float>(fadeHz)});
  std::vector<double> x = Render(mixer, seconds);
  double steady = std::pow(BandMixer::StationPeak(0), 2) / 2;
  std::vector<double> powers;
  for (std::size_t at = kRate / 100; at + 240 <= x.size(); at += 240) {
    powers.push_back(std::pow(Rms(x, at, 240), 2) / steady);
  }
  return powers;
}

// Rayleigh fading: a mean power of one, below -10 dB about 9.5 % of the time (1 - e^-0.1) and
// below -20 dB about 1 % (with a fade of 5 Hz, slow against the 5 ms blocks); a fade of 0.3 Hz
// changes far less from block to block; without fading the strength is steady.
TEST(BandMixerTest, FadingIsRayleighAtItsBandwidth) {
  std::vector<double> flutter = BlockPowers(5, 120);
  double mean = 0, below10 = 0, below20 = 0;
  for (double p : flutter) {
    mean += p;
    below10 += p < 0.1;
    below20 += p < 0.01;
  }
  double n = static_cast<double>(flutter.size());
  EXPECT_NEAR(mean / n, 1, 0.1);
  EXPECT_NEAR(below10 / n, 0.095, 0.03);
  EXPECT_NEAR(below20 / n, 0.01, 0.007);

  std::vector<double> slow = BlockPowers(0.3, 120);
  auto [low, high] = std::minmax_element(slow.begin(), slow.end());
  EXPECT_GT(10 * std::log10(*high / *low), 20);  // deep fades
  auto meanStep = [](const std::vector<double>& p) {
    double sum = 0;
    for (std::size_t i = 1; i < p.size(); ++i) sum += std::abs(10 * std::log10(p[i] / p[i - 1]));
    return sum / static_cast<double>(p.size() - 1);
  };
  EXPECT_LT(meanStep(slow), 0.1);  // dB per 5 ms
  EXPECT_GT(meanStep(flutter), 5 * meanStep(slow));

  for (double p : BlockPowers(0, 2)) ASSERT_NEAR(10 * std::log10(p), 0, 0.01);
}

// The noise at levels 1, 5 and 9: its RMS as set, 3 dB a level, and its energy inside the
// receiver's filter: the spectrum near the filter's pitch stands about 3 dB above that at the
// filter's edges (350 and 850 Hz) and 25 dB above that at 2.5 kHz.
TEST(BandMixerTest, NoiseAtItsLevelThroughTheReceiverFilter) {
  for (uint8_t level : {1, 5, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    BandMixer mixer(kRate);
    BandSound band;
    band.noiseLevel = level;
    mixer.SetBand(band);
    std::vector<double> x = Render(mixer, 4);
    EXPECT_NEAR(Db(Rms(x) / BandMixer::NoiseRms(level)), 0, 0.3);
    EXPECT_NEAR(Db(BandMixer::NoiseRms(level)), -42 + 3 * (level - 1), 1e-9);
    double inside = 0, edges = 0, outside = 0;
    for (std::size_t at = 0; at + 4800 <= x.size(); at += 4800) {
      inside += std::pow(Amplitude(x, 540, at, 4800), 2);
      edges +=
          (std::pow(Amplitude(x, 350, at, 4800), 2) + std::pow(Amplitude(x, 850, at, 4800), 2)) / 2;
      outside += std::pow(Amplitude(x, 2500, at, 4800), 2);
    }
    EXPECT_NEAR(10 * std::log10(inside / edges), 3, 1.5);
    EXPECT_GT(10 * std::log10(inside / outside), 25);
  }
}

// Static: clicks and crashes standing well above a quiet band; without it and without noise the
// band is silent, sample for sample, and the mixer says so.
TEST(BandMixerTest, StaticComesInBursts) {
  BandMixer mixer(kRate);
  BandSound band;
  band.noiseLevel = 1;
  band.qrn = true;
  band.seed = 3;
  mixer.SetBand(band);
  std::vector<double> x = Render(mixer, 20);
  std::vector<double> blocks;
  for (std::size_t at = 0; at + 480 <= x.size(); at += 480) blocks.push_back(Rms(x, at, 480));
  std::sort(blocks.begin(), blocks.end());
  double median = blocks[blocks.size() / 2], loudest = blocks.back();
  EXPECT_NEAR(Db(median / BandMixer::NoiseRms(1)), 0, 3);  // mostly the band's noise
  EXPECT_GT(Db(loudest / median), 15);
  EXPECT_FALSE(mixer.Silent());

  mixer.SetBand(BandSound{});
  Render(mixer, 1);  // the last bursts die away
  EXPECT_TRUE(mixer.Silent());
  std::vector<double> quiet = Render(mixer, 0.5);
  EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](double s) { return s == 0; }));
}

// The same seed sounds the same, another seed otherwise.
TEST(BandMixerTest, TheSeedFixesTheSound) {
  auto render = [](uint32_t seed) {
    BandMixer mixer(kRate);
    BandSound band;
    band.noiseLevel = 4;
    band.qrn = true;
    band.seed = seed;
    mixer.SetBand(band);
    mixer.StationOn(3, {650, -4, 5});
    return Render(mixer, 0.5);
  };
  EXPECT_EQ(render(11), render(11));
  EXPECT_NE(render(11), render(12));
}

}  // namespace
}  // namespace cwlog
