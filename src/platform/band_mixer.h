// The sound of a pile-up, sample by sample: the operator's sidetone (ToneGenerator), the keyed
// tones of the stations on the frequency, each at its pitch and strength and fading on its own,
// and the band: white noise through the receiver's filter and static, all summed into one mono
// stream. Pure computation for the audio thread, deterministic for a given seed; no sound device
// here.
//
// A station's tone rises and falls over the sidetone's raised-cosine ramp, so it has no clicks.
// Its fading is Rayleigh: the magnitude of complex Gaussian noise through a two-pole low-pass
// whose cut-off is the station's fade bandwidth, scaled to a mean power of one, worked out a few
// hundred times a second and interpolated in between. The noise is uniform white noise through an
// eighth-order band-pass of about kReceiverBandwidthHz around the filter's pitch, scaled to the
// level's RMS; static is the same noise in bursts (short clicks and longer crashes) at random
// times.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/band_sound.h"
#include "platform/tone_generator.h"

namespace cwlog {

class BandMixer {
 public:
  // Stations sounding at once; a station beyond them takes the place of the one keyed longest ago.
  static constexpr std::size_t kVoices = 32;
  // The steady peak of the strongest station before fading, as a fraction of full scale.
  static constexpr double kStationPeak = 0.25;
  // The noise's RMS at level 1, and the step per level, in dB of full scale.
  static constexpr double kNoiseDbfsAtLevel1 = -42;
  static constexpr double kNoiseDbPerLevel = 3;
  static constexpr double kReceiverBandwidthHz = 500;
  // Second-order sections of the receiver's filter: 24 dB an octave outside its band.
  static constexpr std::size_t kReceiverSections = 4;
  // Static: clicks and crashes per second, and how loud they get (RMS in dB of full scale).
  static constexpr double kClicksPerSecond = 1.5;
  static constexpr double kCrashesPerSecond = 0.25;
  static constexpr double kStaticLoudestDbfs = -12;
  static constexpr double kStaticQuietestDbfs = -32;

  explicit BandMixer(unsigned sampleRate);

  // The sidetone, as ToneGenerator::On (0 Hz is off).
  void SetSidetone(unsigned hz);
  // A station's key down and up. The first key-down of a station that is not sounding anywhere
  // gives it a voice with a fading of its own, which stays with the station from element to
  // element.
  void StationOn(unsigned station, const StationVoice& voice);
  void StationOff(unsigned station);
  // The band from now on; a new seed starts the noise, static and fading generators afresh.
  void SetBand(const BandSound& band);
  // Writes the next `frames` mono samples.
  void Fill(int16_t* out, std::size_t frames);
  // Nothing sounds: no tone rising, steady or falling, and no band.
  bool Silent() const;

  // The noise's RMS at `level` (1..9) as a fraction of full scale.
  static double NoiseRms(int level);
  // A station's steady peak at `levelDb` before fading, as a fraction of full scale.
  static double StationPeak(double levelDb);

 private:
  // A second-order section of the band-pass, direct form I.
  struct Biquad {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Step(double x);
  };
  // A burst of static: its RMS and how much of it is left after each sample.
  struct Burst {
    double rms = 0;
    double decay = 0;
  };
  struct Voice {
    unsigned station = 0;  // 0: free
    uint64_t lastUse = 0;  // for choosing the voice a new station takes
    StationVoice settings;
    double gain = 0;  // the steady peak
    unsigned rampPosition = 0;
    bool rising = false;
    std::complex<double> phasor{1, 0}, rotation{1, 0};
    // The fading: its generator, filter, scale and the gain being interpolated towards.
    uint64_t random = 1;
    double pole = 0, fadeScale = 1;
    std::complex<double> stage1{0, 0}, stage2{0, 0};
    unsigned controlFrames = 0, untilControl = 0;
    double fade = 1, fadeStep = 0;
  };

  Voice* VoiceOf(unsigned station);
  Voice& FreeVoice();
  void StartFading(Voice& voice);
  void StepFading(Voice& voice);
  void MixVoice(Voice& voice, std::size_t frames);
  double BandSample();
  double Uniform();  // in [-1, 1), from the band's generator
  static double Filter(std::array<Biquad, kReceiverSections>& sections, double x);

  unsigned sampleRate_;
  ToneGenerator sidetone_;
  std::vector<int16_t> sidetoneSamples_;
  std::vector<double> mix_;
  std::array<Voice, kVoices> voices_{};
  std::vector<double> envelope_;  // the raised-cosine ramp, 0..rampFrames
  uint64_t uses_ = 0;

  BandSound band_;
  uint64_t random_ = 1;
  std::array<Biquad, kReceiverSections> receiver_{};
  double noiseInputScale_ = 0;  // input per unit of output RMS
  double noiseRms_ = 0;
  std::vector<Burst> bursts_;
  double clickChance_ = 0, crashChance_ = 0;  // per sample
};

}  // namespace cwlog
