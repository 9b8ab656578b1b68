// The sidetone through the sound card. A sine is generated on the audio side with a short
// raised-cosine rise and fall (ToneGenerator), so the keyed tone has no clicks; On and Off only
// change the target the generator ramps towards and return at once, safe to call between Morse
// elements. About 5 ms of sound is buffered, so the tone follows the key within a few
// milliseconds and both edges of an element are delayed alike.
#pragma once

#include <memory>
#include <string>

namespace cwlog {

class Tone {
 public:
  virtual ~Tone() = default;
  virtual void On(unsigned hz) = 0;
  virtual void Off() = 0;

  // The default sound device, or a silent tone when there is none; `notice` then gets one line
  // for the operator (and the audio library's own error chatter is kept off the terminal).
  static std::unique_ptr<Tone> OpenDefault(std::string* notice);
  // The same for a named ALSA playback device ("default", "hw:1", ...).
  static std::unique_ptr<Tone> Open(const std::string& device, std::string* notice);
};

}  // namespace cwlog
