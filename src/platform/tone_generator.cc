/*
 * Turns key changes into samples: On and Off only set frequency and direction, and Fill walks the
 * ramp one step per sample.
 */
#include "platform/tone_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cwlog {

// At 48000 Hz the ramp is 240 samples; the minimum of 1 keeps envelope() from dividing by zero.
ToneGenerator::ToneGenerator(unsigned sampleRate)
    : sampleRate_(std::max(sampleRate, 1u)),
      rampFrames_(std::max(1u, static_cast<unsigned>(std::lround(sampleRate_ * kRampSeconds)))) {}

void ToneGenerator::On(unsigned hz) {
  if (hz == 0) {
    Off();
    return;
  }
  phaseStep_ = static_cast<double>(hz) / sampleRate_;
  rising_ = true;
}

void ToneGenerator::Off() { rising_ = false; }

double ToneGenerator::envelope() const {
  return 0.5 - 0.5 * std::cos(std::numbers::pi * rampPosition_ / rampFrames_);
}

void ToneGenerator::Fill(int16_t* out, std::size_t frames) {
  constexpr double kPeak = kLevel * 32767.0;
  for (std::size_t i = 0; i < frames; ++i) {
    // Silence writes exact zeros, and the phase rests so nothing is computed for it.
    if (rampPosition_ == 0 && !rising_) {
      out[i] = 0;
      continue;
    }
    out[i] = static_cast<int16_t>(
        std::lround(kPeak * envelope() * std::sin(2 * std::numbers::pi * phase_)));
    phase_ += phaseStep_;
    // Whole cycles are dropped so that a long tone loses no precision.
    phase_ -= std::floor(phase_);
    if (rising_) {
      rampPosition_ = std::min(rampPosition_ + 1, rampFrames_);
    } else {
      // Cannot wrap below 0, since the silent branch has already taken that case.
      --rampPosition_;
    }
  }
}

}  // namespace cwlog
