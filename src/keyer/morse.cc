#include "keyer/morse.h"

#include <algorithm>

#include "core/program.h"
#include "keyer/keying_port.h"
#include "platform/edge_wait.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

struct PatternEntry {
  int index;
  std::string_view pattern;
};

// Digits, the quotes, '/' and '?'; every other punctuation character has no Morse form.
constexpr PatternEntry kPunctuationAndDigits[] = {
    {1, "11131"},  {6, "11131"},  {14, "31131"}, {15, "33333"},  {16, "13333"},
    {17, "11333"}, {18, "11133"}, {19, "11113"}, {20, "11111"},  {21, "31111"},
    {22, "33111"}, {23, "33311"}, {24, "33331"}, {30, "113311"},
};

// 'A'..'Z', indices 32..57.
constexpr std::string_view kLatinLetters[] = {"13",   "3111", "3131", "311",  "1",    "1131", "331",
                                              "1111", "11",   "1333", "313",  "1311", "33",   "31",
                                              "333",  "1331", "3313", "131",  "111",  "3",    "113",
                                              "1113", "133",  "3113", "3133", "3311"};

// А..Я in code page 866 order, indices 58..89.
constexpr std::string_view kCyrillicLetters[] = {
    "13",   "3111", "133",  "331",  "311",  "1",    "1113", "3311",  "11",   "1333", "313",
    "1311", "33",   "31",   "333",  "1331", "131",  "111",  "3",     "113",  "1131", "1111",
    "3131", "3331", "3333", "3313", "3113", "3133", "3113", "11311", "1133", "1313"};

constexpr int kFirstLatinIndex = 32;
constexpr int kFirstCyrillicIndex = 58;

// The time of the calibration: 3000 counts, 300 hundredths of a second when the delay is exact.
constexpr unsigned kCalibrationCounts = 3000;
constexpr int kNominalElapsed = 300;
constexpr int64_t kNsPerHundredth = 10'000'000;

}  // namespace

void BuildMorseTable(KeyerSettings& keyer) {
  for (auto& entry : keyer.morseTable) entry.clear();
  for (const PatternEntry& entry : kPunctuationAndDigits) {
    keyer.morseTable[static_cast<std::size_t>(entry.index)] = entry.pattern;
  }
  for (std::size_t i = 0; i < std::size(kLatinLetters); ++i) {
    keyer.morseTable[kFirstLatinIndex + i] = kLatinLetters[i];
  }
  for (std::size_t i = 0; i < std::size(kCyrillicLetters); ++i) {
    keyer.morseTable[kFirstCyrillicIndex + i] = kCyrillicLetters[i];
  }
}

int MorseIndex(uint8_t code) {
  if (code >= 34 && code <= 90) return code - 33;
  if (code >= 128 && code <= 159) return code - 70;
  if (code >= 160 && code <= 175) return code - 102;
  if (code >= 224 && code <= 239) return code - 150;
  return 0;
}

uint16_t PttDelayUnits(unsigned ms, unsigned timingFactor) {
  return static_cast<uint16_t>(std::min(ms * timingFactor / 100, 65535u));
}

uint16_t AutoCqTickUnits(unsigned seconds, unsigned timingFactor) {
  return static_cast<uint16_t>(std::min(seconds * timingFactor / 10, 65535u));
}

std::array<uint16_t, 23> UnitLengthsFor(int elapsed) {
  std::array<uint16_t, 23> lengths{};
  // A unit is 1200 ms divided by the words per minute (the length of PARIS, 50 units, once a
  // minute), scaled by how long the 3000-count delay really took.
  int base = 1200 * kNominalElapsed / elapsed;
  for (int k = 1; k <= kSpeedCount; ++k) {
    lengths[static_cast<std::size_t>(k)] = static_cast<uint16_t>(base / (50 - 2 * k));
  }
  return lengths;
}

void CalibrateTiming(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  int elapsed;
  if (!s.setup.timingFactorStored) {
    Console& console = machine.console();
    console.Window(13, 14, 43, 14);
    console.TextColor(kWhite);
    console.Write("Checking CW speed.  Wait...");
    // The keyer's own wait is what the factor scales, so it is what is measured, against the
    // machine's reference clock rather than the time of day: a time service that steps the clock
    // during the 3 seconds would otherwise leave a wrong factor in the station file for good.
    int64_t before = machine.ReferenceNs();
    machine.WaitUntil(machine.MonotonicNs() + kCalibrationCounts * kNsPerCount);
    int64_t after = machine.ReferenceNs();
    elapsed = static_cast<int>((after - before) / kNsPerHundredth);
    // A delay that took no time at all would divide by zero below; it cannot be told from an
    // exact one, so it is taken as exact.
    if (elapsed <= 0) elapsed = kNominalElapsed;
    s.setup.timingFactor = static_cast<uint16_t>(30000 / elapsed);
    // The check is over: what comes next (a device's notice, the main screen) must not stand
    // beside a request to wait.
    console.ClrScr();
  } else {
    elapsed = 30000 / std::max<int>(s.setup.timingFactor, 1);
  }
  s.setup.pttDelayUnits = PttDelayUnits(s.setup.pttDelayMs, s.setup.timingFactor);
  s.keyer.autoCqTickUnits = AutoCqTickUnits(s.setup.autoCqPauseSeconds, s.setup.timingFactor);
  s.keyer.unitLengths = UnitLengthsFor(std::max(elapsed, 1));
  while (machine.KeyPressed()) machine.ReadKey();
}

namespace {

// The edge `counts` after the last one, or after now when the last one is stale.
int64_t NextEdgeNs(Program& program, unsigned counts) {
  StartKeyingClock(program);
  int64_t& last = program.state.keyer.lastEdgeNs;
  last += static_cast<int64_t>(counts) * kNsPerCount;
  return last;
}

}  // namespace

void StartKeyingClock(Program& program) {
  int64_t& last = program.state.keyer.lastEdgeNs;
  int64_t now = program.machine.MonotonicNs();
  if (last == INT64_MIN || now - last > kStaleEdgeNs) last = now;
}

void KeyingWait(Program& program, unsigned counts) {
  program.machine.WaitUntil(NextEdgeNs(program, counts));
}

void KeyingWait(Program& program, unsigned counts, const std::function<void()>& handleKey) {
  WaitForEdge(program.machine, NextEdgeNs(program, counts), handleKey);
}

unsigned UnitLength(const Program& program, int speedIndex) {
  return program.state.keyer
      .unitLengths[static_cast<std::size_t>(std::clamp(speedIndex, 1, kSpeedCount))];
}

void SendCharDirect(Program& program, int index, const std::function<void()>& handleKey) {
  ProgramState& s = program.state;
  const ShortString<6>& pattern = s.keyer.morseTable[static_cast<std::size_t>(index)];
  StartKeyingClock(program);
  auto unit = [&] { return UnitLength(program, s.setup.cwSpeedIndex); };
  auto stopped = [&] { return s.loop.sendingAborted; };
  if (!pattern.empty()) {
    if (!s.keyer.pttHeld && !PttOn(program)) return;
    KeyingWait(program, PttLeadLeft(program), handleKey);
    if (stopped()) return;
  }
  for (char element : pattern.view()) {
    bool keyed = KeyDown(program);
    if (keyed) KeyingWait(program, static_cast<unsigned>(element - '0') * unit(), handleKey);
    if (!KeyUp(program) || !keyed) return;
    KeyingWait(program, unit(), handleKey);
    if (stopped()) return;
  }
  KeyingWait(program, 2 * unit(), handleKey);
}

}  // namespace cwlog
