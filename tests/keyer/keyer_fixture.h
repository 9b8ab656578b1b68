// The keyer on the simulated machine, on the main screen as start-up leaves it: the Morse table,
// the unit lengths of an exact delay (index 14, 22 WpM, is 54 counts), COM1 with a device behind
// it (idle 00, PTT 02, key down 03), the own call DL1ABC. The keying is read back from the
// recorded register writes, as "VALUE@MS" from the start of the test, and compared with an ideal
// timeline built from unit counts.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "keyer/keying_port.h"
#include "keyer/morse.h"
#include "main_screen/main_screen_fixture.h"
#include "screen/text_window.h"

namespace cwlog {

inline constexpr int kU14 = 54;  // the unit of index 14 at the exact timing, in ms
inline constexpr int kPttMs = 40;

// One register write as the timelines show it: the value in hexadecimal, "@", the time in ms.
inline std::string WriteToken(unsigned value, int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%02x@%lld", value, static_cast<long long>(ms));
  return text;
}

// What a keyer should write, built from unit counts: "02@0 03@40 02@88 00@232".
class IdealKeying {
 public:
  explicit IdealKeying(int64_t startMs = 0) : at_(startMs) {}
  // PTT on, then its delay.
  IdealKeying& Ptt(int ms = kPttMs) {
    Write(2);
    at_ += ms;
    return *this;
  }
  // One character by the element timing rule: each element down, then one unit up; two more
  // units after the last element (also for an empty pattern).
  IdealKeying& Char(std::string_view pattern, int unitMs = kU14) {
    for (char element : pattern) {
      Write(3);
      at_ += (element - '0') * unitMs;
      Write(2);
      at_ += unitMs;
    }
    at_ += 2 * unitMs;
    return *this;
  }
  IdealKeying& Wait(int ms) {
    at_ += ms;
    return *this;
  }
  IdealKeying& Off() {
    Write(0);
    return *this;
  }
  std::string str() const { return text_; }
  int64_t at() const { return at_; }

 private:
  void Write(int value) {
    if (!text_.empty()) text_ += ' ';
    text_ += WriteToken(static_cast<unsigned>(value), at_);
  }
  int64_t at_;
  std::string text_;
};

class KeyerTest : public MainScreenTest {
 protected:
  KeyerTest() {
    BuildMorseTable(s.keyer);
    s.keyer.unitLengths = UnitLengthsFor(300);
    s.setup.ownCall = "DL1ABC";
    s.setup.keyingPort = kPortCom1;
    PrepareKeyingPort(program);
    sim.ClearEvents();
  }

  // The register writes recorded since the test began (or since ClearEvents).
  std::string Writes() const {
    std::string text;
    for (const SimEvent& e : sim.events()) {
      if (e.kind != SimEvent::kKeyingWrite) continue;
      if (!text.empty()) text += ' ';
      text += WriteToken(e.value, e.ms);
    }
    return text;
  }

  // The element patterns keyed since the test began, a character per word: "13 3111".
  std::string KeyedPatterns(int unitMs = kU14) const {
    std::string patterns;
    int64_t downAt = -1, upAt = -1;
    for (const SimEvent& e : sim.events()) {
      if (e.kind != SimEvent::kKeyingWrite) continue;
      if (e.value == s.keyer.portKeyDownValue) {
        // A gap longer than the one inside a character begins the next character.
        if (upAt >= 0 && e.ms - upAt > unitMs && !patterns.empty()) patterns += ' ';
        downAt = e.ms;
      } else if (downAt >= 0) {
        patterns += static_cast<char>('0' + (e.ms - downAt) / unitMs);
        downAt = -1;
        upAt = e.ms;
      }
    }
    return patterns;
  }

  // The sidetone as "on@MS" and "off@MS"; a stop while the tone is off is left out.
  std::string Tones() const {
    std::string text;
    bool on = false;
    for (const SimEvent& e : sim.events()) {
      if (e.kind == SimEvent::kToneOn) {
        text += (text.empty() ? "" : " ") + std::string("on@") + std::to_string(e.ms);
        on = true;
      } else if (e.kind == SimEvent::kToneOff && on) {
        text += " off@" + std::to_string(e.ms);
        on = false;
      }
    }
    return text;
  }
};

}  // namespace cwlog
