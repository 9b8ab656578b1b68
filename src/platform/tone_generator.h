// The samples of the sidetone: a sine whose amplitude follows a raised-cosine envelope that rises
// over kRampSeconds when the tone is switched on and falls over the same time when it is switched
// off. The envelope is a position on one ramp, walked up or down by one step per sample, so a
// switch in the middle of a rise or a fall turns it around where it stands; the sine's phase runs
// on through frequency changes. Neither amplitude nor phase ever jumps, which is what keeps the
// keyed tone free of clicks. Pure computation for the audio thread; no sound device here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cwlog {

class ToneGenerator {
 public:
  static constexpr double kRampSeconds = 0.005;
  // Peak level of the steady tone, as a fraction of full scale: loud enough to hear, with room
  // for whatever the sound server mixes in.
  static constexpr double kLevel = 0.3;

  explicit ToneGenerator(unsigned sampleRate);

  // Sounds `hz` from the next sample on: rises from wherever the envelope stands (turning a fall
  // around), or, when already sounding, goes on at the new frequency with the phase carried over.
  // 0 Hz is the same as Off.
  void On(unsigned hz);
  // Falls from wherever the envelope stands (turning a rise around), at the current frequency.
  void Off();
  // Writes the next `frames` mono samples.
  void Fill(int16_t* out, std::size_t frames);

  // The envelope gain, 0..1, of the next sample.
  double envelope() const;
  // Samples of one full rise or fall.
  unsigned rampFrames() const { return rampFrames_; }

 private:
  unsigned sampleRate_;
  unsigned rampFrames_;
  unsigned rampPosition_ = 0;  // 0 (silent) .. rampFrames_ (full level)
  bool rising_ = false;
  double phase_ = 0;      // cycles, 0..1
  double phaseStep_ = 0;  // cycles per sample
};

}  // namespace cwlog
