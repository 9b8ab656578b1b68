// The Morse table (the element pattern of every character that can be sent), the speeds with
// their unit lengths in delay counts, the start-up calibration of the timing factor that scales
// every delay of the keyer to the machine, and the keyer's clock and element timing.
//
// The keyer's clock. A delay count is a millisecond of the machine's monotonic clock. Every wait
// of the keyer ends at an absolute edge that follows on from the edge before it, so the work done
// between two edges (a key, a redraw) never stretches an element and errors never add up over a
// message, nor over the repetitions and pauses of AUTO-CQ. A wait that begins long after the last
// edge (the keyer was idle, or the machine stalled) starts a new chain from now, so that no
// element is cut short to catch up.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace cwlog {

class Program;
struct KeyerSettings;

inline constexpr int64_t kNsPerCount = 1'000'000;
// A wait that begins this long after the last edge starts a new chain.
inline constexpr int64_t kStaleEdgeNs = 5'000'000;

// Fills the Morse table: every entry empty, then the patterns of the digits, the punctuation that
// has one, the Latin letters and the Cyrillic letters (one set, reached by three code ranges).
void BuildMorseTable(KeyerSettings& keyer);
// The table index of character code `code` (1..89), or 0 for a code without one: 34..90 (double
// quote .. 'Z') give code - 33; code page 866 Cyrillic upper case 128..159 code - 70, lower case
// 160..175 code - 102 and 224..239 code - 150.
int MorseIndex(uint8_t code);

// The PTT delay of `ms` milliseconds and one hundredth of an AUTO-CQ pause of `seconds`, in delay
// counts scaled by the timing factor (percent); at most 65535.
uint16_t PttDelayUnits(unsigned ms, unsigned timingFactor);
uint16_t AutoCqTickUnits(unsigned seconds, unsigned timingFactor);
// The unit lengths of speed indices 1..22 for a measured 3000-count delay of `elapsed`
// hundredths of a second: 1200 x 300 div elapsed, divided by each index's words per minute, so
// that an exact delay gives 1200 div WpM counts (54 at "22 WpM").
std::array<uint16_t, 23> UnitLengthsFor(int elapsed);

// In OPERATING and TRAINING after the setup dialog: unless the timing factor came from the
// station file, measures a 3000-count delay against the machine's reference clock, which no
// change of the time of day can disturb ("Checking CW speed.  Wait..." meanwhile), and sets the
// factor; then the PTT delay and AUTO-CQ tick in counts and the
// unit lengths of every speed. Keys typed meanwhile are dropped. A measurement of no time at all
// counts as the nominal 3 seconds.
void CalibrateTiming(Program& program);

// Begins a new chain of edges at the present moment unless the keyer is still on one: called
// right before the first register write of a message, so that its waits count from that write.
void StartKeyingClock(Program& program);
// Waits `counts` delay counts on the keyer's clock. With `handleKey`, each key that comes during
// the wait is handled at once (it must read the whole key); without, keys wait to be read.
void KeyingWait(Program& program, unsigned counts);
void KeyingWait(Program& program, unsigned counts, const std::function<void()>& handleKey);
// The unit length in delay counts of speed index `speedIndex` (kept within 1..22).
unsigned UnitLength(const Program& program, int speedIndex);

// Keys the pattern of Morse table entry `index` (1..89) at cwSpeedIndex by the element timing
// rule, drawing nothing: each element key down, its length, key up, one unit; after the last
// (also for an empty pattern) two units more. A pattern with an element first puts PTT on when
// it is off and waits until PTT has been on for the PTT delay, so no key-down ever comes without
// its lead. Each key that comes meanwhile is handled at once by `handleKey`; once it has set
// sendingAborted the character ends after the element under way and the unit after it. Stops
// after key up when the keying device fails.
void SendCharDirect(Program& program, int index, const std::function<void()>& handleKey);

}  // namespace cwlog
