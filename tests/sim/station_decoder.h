// What the stations of a pile-up sent, decoded from their tones alone, as an operator copies them
// by ear: the tones come from the simulated machine's events or from the lines of a keying trace.
// Each station's unit is its shortest tone (a dot); an element up to twice it is a dot, longer a
// dash; a gap of two units or more ends a character, of four or more a word.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cwlog {

class StationDecoder {
 public:
  // A tone of `station` from `on` to `off` (any unit of time, the same for every call).
  void Add(unsigned station, int64_t on, int64_t off) { tones_[station].push_back({on, off}); }
  void On(unsigned station, int64_t at) { sounding_[station] = at; }
  void Off(unsigned station, int64_t at) {
    auto on = sounding_.find(station);
    if (on == sounding_.end()) return;
    Add(station, on->second, at);
    sounding_.erase(on);
  }

  // What each station sent from `from` on, by station; those silent since are left out.
  std::map<unsigned, std::string> TextsFrom(int64_t from) const {
    std::map<unsigned, std::string> texts;
    for (const auto& [station, tones] : tones_) {
      std::vector<Tone> since;
      for (const Tone& t : tones) {
        if (t.on >= from) since.push_back(t);
      }
      if (since.empty()) continue;
      texts[station] = Decode(since, Unit(tones));
    }
    return texts;
  }

  // When the station's first tone since `from` began; INT64_MAX when it has none.
  int64_t FirstToneFrom(unsigned station, int64_t from) const {
    auto tones = tones_.find(station);
    if (tones == tones_.end()) return INT64_MAX;
    for (const Tone& t : tones->second) {
      if (t.on >= from) return t.on;
    }
    return INT64_MAX;
  }

  // A character by its elements, 1 a dot and 3 a dash; '#' for a pattern it does not know.
  static char MorseChar(std::string_view elements) {
    static const char* kTable[] = {
        "A13",    "B3111",  "C3131",  "D311",   "E1",      "F1131",  "G331",   "H1111",
        "I11",    "J1333",  "K313",   "L1311",  "M33",     "N31",    "O333",   "P1331",
        "Q3313",  "R131",   "S111",   "T3",     "U113",    "V1113",  "W133",   "X3113",
        "Y3133",  "Z3311",  "033333", "113333", "211333",  "311133", "411113", "511111",
        "631111", "733111", "833311", "933331", "?113311", "/31131"};
    for (const char* entry : kTable) {
      if (elements == entry + 1) return entry[0];
    }
    return '#';
  }

 private:
  struct Tone {
    int64_t on, off;
  };

  static int64_t Unit(const std::vector<Tone>& tones) {
    int64_t unit = INT64_MAX;
    for (const Tone& t : tones) unit = std::min(unit, t.off - t.on);
    return unit;
  }

  static std::string Decode(const std::vector<Tone>& tones, int64_t unit) {
    std::string text, elements;
    for (std::size_t i = 0; i < tones.size(); ++i) {
      elements += tones[i].off - tones[i].on <= 2 * unit ? '1' : '3';
      int64_t gap = i + 1 < tones.size() ? tones[i + 1].on - tones[i].off : INT64_MAX;
      if (gap >= 2 * unit) {
        text += MorseChar(elements);
        elements.clear();
      }
      if (gap >= 4 * unit && i + 1 < tones.size()) text += ' ';
    }
    return text;
  }

  std::map<unsigned, std::vector<Tone>> tones_;
  std::map<unsigned, int64_t> sounding_;
};

}  // namespace cwlog
