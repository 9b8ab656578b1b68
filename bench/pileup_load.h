// A pile-up playing on the sound card for the benchmarks: nine stations (or as many as asked)
// calling over and over, each its own call at its own speed, pitch, strength and fading, keyed on
// absolute deadlines by a thread of its own into a Tone, with the band's noise and static under
// them. The Tone's audio thread then mixes what it mixes in a pile-up run.
#pragma once

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/band_sound.h"
#include "platform/tone.h"

namespace cwlog::bench {

class PileUpLoad {
 public:
  static constexpr const char* kKeyingThreadName = "pileup-keys";

  // `stations` calling, with the band's noise and static under them unless `band` is false.
  PileUpLoad(const std::string& device, int stations, bool band = true)
      : tone_(Tone::Open(device)) {
    if (band) {
      BandSound sound;
      sound.noiseLevel = 5;
      sound.qrn = true;
      sound.seed = 17;
      tone_->SetBand(sound);
    }
    for (int i = 0; i < stations; ++i) {
      // 14..30 WpM, 300..790 Hz, 0..-13 dB, three in ten fluttering.
      double wpm = 14 + 2 * (i % 9);
      StationVoice voice{static_cast<unsigned>(300 + 55 * i), -1.5f * (i % 9),
                         i % 10 < 3 ? 3.0f + 3 * i : 0.1f + 0.05f * i};
      stations_.push_back(
          {static_cast<unsigned>(i + 1),
           Edges("DE K" + std::to_string(i) + "ABC", static_cast<int64_t>(1.2e9 / wpm)), voice});
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~PileUpLoad() {
    stop_.store(true);
    thread_.join();
    tone_->SetBand(BandSound{});
  }
  Tone& tone() { return *tone_; }

 private:
  struct Edge {
    int64_t atNs;
    bool on;
  };
  struct Station {
    unsigned number;
    std::vector<Edge> edges;  // of one call, from 0, with a pause after it
    StationVoice voice;
  };

  static int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }

  // The edges of `text` at `unitNs`, element timing as the keyer's, then a second of pause.
  static std::vector<Edge> Edges(const std::string& text, int64_t unitNs) {
    static const std::map<char, std::string> kPatterns = {
        {'A', "13"},    {'B', "3111"},  {'C', "3131"},  {'D', "311"},   {'E', "1"},
        {'K', "313"},   {'0', "33333"}, {'1', "13333"}, {'2', "11333"}, {'3', "11133"},
        {'4', "11113"}, {'5', "11111"}, {'6', "31111"}, {'7', "33111"}, {'8', "33311"}};
    std::vector<Edge> edges;
    int64_t at = 0;
    for (char c : text) {
      if (c == ' ') {
        at += 2 * unitNs;
        continue;
      }
      for (char element : kPatterns.at(c)) {
        edges.push_back({at, true});
        at += (element - '0') * unitNs;
        edges.push_back({at, false});
        at += unitNs;
      }
      at += 2 * unitNs;
    }
    edges.push_back({at + 1'000'000'000, false});  // the pause, then the call again
    return edges;
  }

  // Every station's calls, one after the other, on absolute deadlines from a start each its own.
  void Run() {
    pthread_setname_np(pthread_self(), kKeyingThreadName);
    struct Next {
      std::size_t edge = 0;
      int64_t startNs = 0;
    };
    std::vector<Next> next(stations_.size());
    int64_t start = NowNs();
    for (std::size_t i = 0; i < next.size(); ++i) next[i].startNs = start + 137'000'000 * i;
    while (!stop_.load()) {
      std::size_t soonest = 0;
      int64_t soonestNs = INT64_MAX;
      for (std::size_t i = 0; i < next.size(); ++i) {
        int64_t at = next[i].startNs + stations_[i].edges[next[i].edge].atNs;
        if (at < soonestNs) {
          soonestNs = at;
          soonest = i;
        }
      }
      timespec deadline{static_cast<time_t>(soonestNs / 1'000'000'000),
                        static_cast<long>(soonestNs % 1'000'000'000)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
      const Station& station = stations_[soonest];
      const Edge& edge = station.edges[next[soonest].edge];
      if (edge.on) {
        tone_->StationOn(station.number, station.voice);
      } else {
        tone_->StationOff(station.number);
      }
      if (++next[soonest].edge == station.edges.size()) {
        next[soonest].edge = 0;
        next[soonest].startNs = soonestNs;
      }
    }
    for (const Station& station : stations_) tone_->StationOff(station.number);
  }

  std::unique_ptr<Tone> tone_;
  std::vector<Station> stations_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace cwlog::bench
