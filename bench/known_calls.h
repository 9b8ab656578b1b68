// The known calls of the benchmarks: Debian's MASTER.SCP (hamradio-files) when it is installed,
// else a generated list of as many calls, put in the simulated directory as MASTER.SCP.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "sim/sim_machine.h"

namespace cwlog::bench {

inline constexpr const char* kDebianMasterScp = "/usr/share/hamradio-files/MASTER.SCP";

// Writes MASTER.SCP into the simulated directory; returns where it came from.
inline std::string PutMasterScp(SimMachine& sim) {
  std::string target = sim.directory() + "/MASTER.SCP";
  if (std::filesystem::exists(kDebianMasterScp)) {
    std::filesystem::copy_file(kDebianMasterScp, target,
                               std::filesystem::copy_options::overwrite_existing);
    return kDebianMasterScp;
  }
  std::ofstream out(target, std::ios::binary);
  out << "# generated\nVER20230502\n";
  for (int i = 0; i < 85000; ++i) {
    std::string call = "K" + std::to_string(i % 10);
    for (int rest = i / 10, n = 0; n < 3; ++n, rest /= 26)
      call += static_cast<char>('A' + rest % 26);
    out << call << "\n";
  }
  return "85,000 generated calls";
}

}  // namespace cwlog::bench
