// Raw bytes of files in the simulated directory, for the contest log tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "sim/sim_machine.h"

namespace cwlog {

inline std::string FileBytes(const SimMachine& sim, const std::string& name) {
  std::ifstream in(sim.directory() + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const SimMachine& sim, const std::string& name, const std::string& bytes) {
  std::ofstream(sim.directory() + "/" + name, std::ios::binary) << bytes;
}

// Lines joined with CR LF, each line ended.
inline std::string CrLf(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace cwlog
