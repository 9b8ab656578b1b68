// The sidetone through the sound card, and in a pile-up the stations and the band mixed with it
// (BandMixer). A sine is generated on the audio side with a short raised-cosine rise and fall
// (ToneGenerator), so the keyed tone has no clicks; Prepare, On and Off only change what the audio
// thread aims at, and the stations' edges and the band are handed to it through a queue without a
// lock: every call returns at once, safe to call between Morse elements. About 5 ms of sound is
// buffered, so the tone follows the key within a few milliseconds and both edges of an element
// are delayed alike.
//
// The sound runs only while it may be needed: from Prepare (PTT on) or the first On until about a
// second after the last call, or for as long as the band sounds; otherwise the device is stopped
// and the audio thread sleeps, so an idle program has no audio wake-ups. The device is opened by
// the audio thread, so a slow sound server does not hold up the start of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/band_sound.h"

namespace cwlog {

class Tone {
 public:
  virtual ~Tone() = default;
  // The tone will be needed soon: the sound starts running, silent.
  virtual void Prepare() = 0;
  virtual void On(unsigned hz) = 0;
  virtual void Off() = 0;
  // A station of a pile-up keyed down and up, and the band from now on (Machine::StationToneOn,
  // Machine::SetBandSound).
  virtual void StationOn(unsigned station, const StationVoice& voice) = 0;
  virtual void StationOff(unsigned station) = 0;
  virtual void SetBand(const BandSound& band) = 0;
  // How often since the opening the sound card ran dry because a period came too late (for a
  // device that plays faster than real time, the null device: a period later than the buffer's
  // length on the clock that paces it). For the benchmarks.
  virtual uint64_t Underruns() const = 0;
  // The one line for the operator when there is no sound (the device cannot be opened, no audio
  // thread), once; empty otherwise. Waits for the outcome of the opening until the monotonic time
  // `untilNs` at the latest; an outcome that comes later is given by a later call.
  virtual std::string TakeNotice(int64_t untilNs) = 0;

  // The sidetone on a named ALSA playback device ("default", "hw:1", ...). Without a usable
  // device the tone is silent and TakeNotice tells why; the audio library's own error chatter is
  // kept off the terminal.
  static std::unique_ptr<Tone> Open(const std::string& device);
  // No sound at all and nothing to tell: for a run that needs none (the key test).
  static std::unique_ptr<Tone> Silent();
};

}  // namespace cwlog
