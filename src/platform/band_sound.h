// What the sound card plays in a pile-up besides the sidetone: the stations on the frequency,
// each with its own pitch, strength and fading, and the band itself (noise through the receiver's
// filter, static). Plain values that the program hands the machine; the mixing is the machine's.
#pragma once

#include <cstdint>

namespace cwlog {

// One station's signal while its key is down.
struct StationVoice {
  unsigned hz = 0;
  // Its strength in dB below the strongest station (0 the strongest, down to about -14).
  float levelDb = 0;
  // The bandwidth of its fading in Hz: slow fading at a few tenths, flutter at tens; 0 a steady
  // signal.
  float fadeHz = 0;
  bool operator==(const StationVoice&) const = default;
};

// The band between the stations: white noise through the receiver's filter at `noiseLevel` (0
// none, 1..9 louder in steps of 3 dB) and static (clicks and crashes) when `qrn` is set. `seed`
// starts the audio side's own generator, so a run with a fixed seed sounds the same.
struct BandSound {
  uint8_t noiseLevel = 0;
  bool qrn = false;
  // The centre of the receiver's filter: the sidetone's pitch, around which the stations call.
  uint16_t filterHz = 544;
  uint32_t seed = 1;
  bool operator==(const BandSound&) const = default;
  bool silent() const { return noiseLevel == 0 && !qrn; }
};

}  // namespace cwlog
