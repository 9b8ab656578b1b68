// What the fuzz targets share: the input as text, a check that stops the run with a message (so
// that libFuzzer keeps the input as a finding), and files on the simulated machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/sim_machine.h"

namespace cwlog::fuzz {

inline std::string AsText(const uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Stops the run as a crash when `holds` is false: libFuzzer keeps the input that did it.
inline void Check(bool holds, const char* what, const std::string& detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The lines of a file of the simulated directory; none when it is missing.
inline std::vector<std::string> Lines(SimMachine& sim, const std::string& name) {
  std::vector<std::string> lines;
  sim.files().ReadLines(name, &lines);
  return lines;
}

inline void WriteFile(SimMachine& sim, const std::string& name, const std::string& bytes) {
  std::FILE* file = std::fopen((sim.directory() + "/" + name).c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace cwlog::fuzz
