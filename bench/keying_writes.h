// What the keying benchmarks read back from a run of the real binary and how they sum it up: the
// register writes of its keying trace, the end of the keying, and the median, p99, largest and
// smallest of a series.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace cwlog::bench {

// A write of the keying register: the trace's microsecond and the value.
struct Write {
  int64_t us;
  int value;
};

// The register writes of a keying trace ("MICROSECONDS VALUE" lines, the value in two hex
// digits); its tone, caller and keyer lines are passed over.
inline std::vector<Write> ReadWrites(const std::filesystem::path& trace) {
  std::vector<Write> writes;
  std::ifstream file(trace);
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line);
    int64_t us;
    std::string what;
    if (fields >> us >> what && what.size() == 2)
      writes.push_back({us, std::stoi(what, nullptr, 16)});
  }
  return writes;
}

struct Figures {
  double median, p99, max, min;
};

inline Figures Summarise(std::vector<double> values) {
  if (values.empty()) return {0, 0, 0, 0};
  std::sort(values.begin(), values.end());
  std::size_t p99 = (values.size() * 99 + 99) / 100 - 1;
  return {values[values.size() / 2], values[p99], values.back(), values.front()};
}

// Waits until the keying has ended, the trace's last write the idle value 0, for at most
// `seconds`.
inline void WaitForIdleKeying(const std::filesystem::path& trace, double seconds) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
       std::chrono::steady_clock::now() < end;) {
    std::vector<Write> writes = ReadWrites(trace);
    if (!writes.empty() && writes.back().value == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A text file of the station (Texts.lst, a log) with DOS line ends, as cwlog writes them.
inline void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream file(path, std::ios::binary);
  for (const std::string& line : lines) file << line << "\r\n";
}

}  // namespace cwlog::bench
