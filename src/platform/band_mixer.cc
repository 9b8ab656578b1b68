#include "platform/band_mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cwlog {
namespace {

constexpr double kFullScale = 32767.0;
// Fading control points per second and Hz of fade bandwidth, and the limits of their spacing in
// samples: a flutter of 33 Hz is worked out every 1.5 ms, a slow fade every 0.1 s.
constexpr double kControlPointsPerHz = 20;
constexpr unsigned kFewestControlFrames = 48;
constexpr unsigned kMostControlFrames = 4800;
// A new station's fading starts from the filter run this many of its time constants, so that it
// does not begin at zero.
constexpr double kWarmUpTimeConstants = 5;
// Static bursts: clicks of a few milliseconds, crashes of a few tenths of a second.
constexpr double kClickShortestS = 0.0005, kClickLongestS = 0.003;
constexpr double kCrashShortestS = 0.08, kCrashLongestS = 0.4;
constexpr double kBurstGoneRms = 1e-5;
constexpr std::size_t kMostBursts = 16;

// SplitMix64: the seeds of the generators, each from the band's seed and what it is for.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// xorshift64*: the next value of `state` as a double in [0, 1).
double Next(uint64_t& state) {
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return static_cast<double>((state * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
}

double Gaussian(uint64_t& state) {
  double u1 = 1 - Next(state), u2 = Next(state);
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

double DbToGain(double db) { return std::pow(10.0, db / 20); }

}  // namespace

double BandMixer::Biquad::Step(double x) {
  double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

double BandMixer::Filter(std::array<Biquad, kReceiverSections>& sections, double x) {
  for (Biquad& section : sections) x = section.Step(x);
  return x;
}

double BandMixer::NoiseRms(int level) {
  return DbToGain(kNoiseDbfsAtLevel1 + kNoiseDbPerLevel * (level - 1));
}

double BandMixer::StationPeak(double levelDb) { return kStationPeak * DbToGain(levelDb); }

BandMixer::BandMixer(unsigned sampleRate)
    : sampleRate_(std::max(sampleRate, 1u)), sidetone_(sampleRate_) {
  unsigned ramp = sidetone_.rampFrames();
  for (unsigned p = 0; p <= ramp; ++p) {
    envelope_.push_back(0.5 - 0.5 * std::cos(std::numbers::pi * p / ramp));
  }
  SetBand(BandSound{});
}

void BandMixer::SetSidetone(unsigned hz) { sidetone_.On(hz); }

BandMixer::Voice* BandMixer::VoiceOf(unsigned station) {
  for (Voice& voice : voices_) {
    if (voice.station == station) return &voice;
  }
  return nullptr;
}

// A free voice, else the quiet one used longest ago, else the one used longest ago at all.
BandMixer::Voice& BandMixer::FreeVoice() {
  Voice* chosen = nullptr;
  for (Voice& voice : voices_) {
    if (voice.station == 0) return voice;
    bool quiet = voice.rampPosition == 0 && !voice.rising;
    bool chosenQuiet = chosen && chosen->rampPosition == 0 && !chosen->rising;
    if (!chosen || (quiet && !chosenQuiet) ||
        (quiet == chosenQuiet && voice.lastUse < chosen->lastUse)) {
      chosen = &voice;
    }
  }
  return *chosen;
}

void BandMixer::StartFading(Voice& voice) {
  voice.fade = 1;
  voice.fadeStep = 0;
  voice.untilControl = 0;
  voice.controlFrames = 0;
  double fadeHz = voice.settings.fadeHz;
  if (fadeHz <= 0) return;
  voice.random = Mix(band_.seed ^ Mix(voice.station)) | 1;
  voice.controlFrames =
      std::clamp(static_cast<unsigned>(sampleRate_ / (kControlPointsPerHz * fadeHz)),
                 kFewestControlFrames, kMostControlFrames);
  double step = 2 * std::numbers::pi * fadeHz * voice.controlFrames / sampleRate_;
  double a = std::exp(-step);
  voice.pole = a;
  // The power of the two-pole filter's output for complex white noise of power 1:
  // (1-a)^4 (1+a^2) / (1-a^2)^3.
  double power = std::pow(1 - a, 4) * (1 + a * a) / std::pow(1 - a * a, 3);
  voice.fadeScale = 1 / std::sqrt(power);
  voice.stage1 = voice.stage2 = {0, 0};
  auto warmUp = static_cast<int>(std::ceil(kWarmUpTimeConstants / step));
  for (int i = 0; i < warmUp; ++i) StepFading(voice);
  voice.fade += voice.fadeStep * voice.controlFrames;  // start on the point reached
  voice.fadeStep = 0;
  voice.untilControl = 0;
}

void BandMixer::StepFading(Voice& voice) {
  std::complex<double> x(Gaussian(voice.random), Gaussian(voice.random));
  x *= std::numbers::sqrt2 / 2;  // power 1
  voice.stage1 = voice.pole * voice.stage1 + (1 - voice.pole) * x;
  voice.stage2 = voice.pole * voice.stage2 + (1 - voice.pole) * voice.stage1;
  double target = std::abs(voice.stage2) * voice.fadeScale;
  voice.fadeStep = (target - voice.fade) / voice.controlFrames;
  voice.untilControl = voice.controlFrames;
}

void BandMixer::StationOn(unsigned station, const StationVoice& settings) {
  Voice* voice = VoiceOf(station);
  if (voice == nullptr) {
    voice = &FreeVoice();
    *voice = Voice{};
    voice->station = station;
    voice->settings = settings;
    StartFading(*voice);
  } else if (!(voice->settings == settings)) {
    bool newFading = voice->settings.fadeHz != settings.fadeHz;
    voice->settings = settings;
    if (newFading) StartFading(*voice);
  }
  double step = 2 * std::numbers::pi * settings.hz / sampleRate_;
  voice->rotation = {std::cos(step), std::sin(step)};
  voice->gain = StationPeak(settings.levelDb);
  voice->rising = true;
  voice->lastUse = ++uses_;
}

void BandMixer::StationOff(unsigned station) {
  if (Voice* voice = VoiceOf(station)) voice->rising = false;
}

void BandMixer::SetBand(const BandSound& band) {
  bool newFilter = band.filterHz != band_.filterHz || noiseInputScale_ == 0;
  bool newSeed = band.seed != band_.seed;
  band_ = band;
  if (newSeed || random_ == 1) random_ = Mix(band.seed) | 1;
  noiseRms_ = band.noiseLevel > 0 ? NoiseRms(band.noiseLevel) : 0;
  clickChance_ = band.qrn ? kClicksPerSecond / sampleRate_ : 0;
  crashChance_ = band.qrn ? kCrashesPerSecond / sampleRate_ : 0;
  if (!newFilter) return;
  // Equal sections of the cookbook band-pass with a peak gain of 1, each as wide as makes the
  // cascade's -3 dB bandwidth kReceiverBandwidthHz: each is down by 3 / n dB at its edges.
  double w0 = 2 * std::numbers::pi * std::max<unsigned>(band.filterHz, 1) / sampleRate_;
  double narrowing = std::sqrt(std::pow(2.0, 1.0 / kReceiverSections) - 1);
  double q = band.filterHz * narrowing / kReceiverBandwidthHz;
  double alpha = std::sin(w0) / (2 * q);
  double a0 = 1 + alpha;
  for (Biquad& section : receiver_) {
    section = Biquad{alpha / a0, 0, -alpha / a0, -2 * std::cos(w0) / a0, (1 - alpha) / a0};
  }
  // The filter's power gain for white noise, from its impulse response, makes the input scale
  // that gives an output of RMS 1 from uniform noise in [-1, 1) (power 1/3).
  std::array<Biquad, kReceiverSections> probe = receiver_;
  double power = 0;
  for (unsigned n = 0; n < sampleRate_; ++n) {
    double y = Filter(probe, n == 0 ? 1.0 : 0.0);
    power += y * y;
  }
  noiseInputScale_ = 1 / std::sqrt(power / 3);
}

double BandMixer::Uniform() { return 2 * Next(random_) - 1; }

double BandMixer::BandSample() {
  double rms = noiseRms_;
  if (bursts_.size() < kMostBursts) {
    auto start = [this](double shortestS, double longestS) {
      double db = kStaticQuietestDbfs + (kStaticLoudestDbfs - kStaticQuietestDbfs) * Next(random_);
      double seconds = shortestS + (longestS - shortestS) * Next(random_);
      bursts_.push_back({DbToGain(db), std::exp(-1 / (seconds * sampleRate_))});
    };
    if (Next(random_) < clickChance_) start(kClickShortestS, kClickLongestS);
    if (Next(random_) < crashChance_) start(kCrashShortestS, kCrashLongestS);
  }
  for (Burst& burst : bursts_) {
    rms += burst.rms;
    burst.rms *= burst.decay;
  }
  std::erase_if(bursts_, [](const Burst& burst) { return burst.rms < kBurstGoneRms; });
  return Filter(receiver_, rms * noiseInputScale_ * Uniform());
}

// The voice's samples added to the mix, its fading worked out at each control point on the way
// (also while it is silent, so that it fades on between elements).
void BandMixer::MixVoice(Voice& voice, std::size_t frames) {
  unsigned ramp = sidetone_.rampFrames();
  std::size_t i = 0;
  while (i < frames) {
    bool fading = voice.controlFrames > 0;
    if (fading && voice.untilControl == 0) StepFading(voice);
    std::size_t run = fading ? std::min<std::size_t>(voice.untilControl, frames - i) : frames - i;
    if (voice.rampPosition == 0 && !voice.rising) {
      voice.fade += voice.fadeStep * static_cast<double>(run);
    } else {
      for (std::size_t k = i; k < i + run; ++k) {
        voice.fade += voice.fadeStep;
        mix_[k] += voice.gain * voice.fade * envelope_[voice.rampPosition] * voice.phasor.imag();
        voice.phasor *= voice.rotation;
        if (voice.rising) {
          voice.rampPosition = std::min(voice.rampPosition + 1, ramp);
        } else if (voice.rampPosition > 0) {
          --voice.rampPosition;
        }
      }
      voice.phasor /= std::abs(voice.phasor);  // rounding must not let the amplitude drift
    }
    if (fading) voice.untilControl -= static_cast<unsigned>(run);
    i += run;
  }
}

void BandMixer::Fill(int16_t* out, std::size_t frames) {
  sidetoneSamples_.resize(frames);
  sidetone_.Fill(sidetoneSamples_.data(), frames);
  mix_.assign(frames, 0.0);
  for (Voice& voice : voices_) {
    if (voice.station != 0) MixVoice(voice, frames);
  }
  if (!band_.silent() || !bursts_.empty()) {
    for (std::size_t i = 0; i < frames; ++i) mix_[i] += BandSample();
  }
  for (std::size_t i = 0; i < frames; ++i) {
    double sample = sidetoneSamples_[i] + mix_[i] * kFullScale;
    out[i] = static_cast<int16_t>(std::lround(std::clamp(sample, -kFullScale, kFullScale)));
  }
}

bool BandMixer::Silent() const {
  if (sidetone_.envelope() > 0 || !band_.silent() || !bursts_.empty()) return false;
  return std::all_of(voices_.begin(), voices_.end(),
                     [](const Voice& v) { return v.rampPosition == 0 && !v.rising; });
}

}  // namespace cwlog
