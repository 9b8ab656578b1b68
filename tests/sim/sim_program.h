// A program on a fresh simulated machine, the set-up most tests start from: the machine, the
// program that owns its state, and helpers that read the screen and the files of the simulated
// directory. SimProgramTest is the same as a test fixture (using FooTest = SimProgramTest, or a
// fixture of its own that derives from it); a test that needs a second run, or a fresh one per
// case, makes a local SimProgram.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/station_files.h"
#include "sim/sim_machine.h"

namespace cwlog {

class SimProgram {
 public:
  SimProgram() = default;
  SimProgram(const SimProgram&) = delete;
  SimProgram& operator=(const SimProgram&) = delete;

  // Bytes of a screen row (1..25), or of columns from..to of it.
  std::string Row(int row, int from = 1, int to = Console::kColumns) {
    return sim.Row(row, from, to);
  }

  // A file of the simulated directory as it is on disk; empty when it does not exist.
  std::string FileBytes(const std::string& name) const {
    std::ifstream in(sim.directory() + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Writes a file of the simulated directory byte for byte, past the program's own file layer.
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(sim.directory() + "/" + name, std::ios::binary) << bytes;
  }
  // The lines of a file read through the program's file layer; a failed read fails the test.
  std::vector<std::string> FileLines(const std::string& name) {
    std::vector<std::string> lines;
    EXPECT_TRUE(sim.files().ReadLines(name, &lines).ok()) << name;
    return lines;
  }
  // The station's log, named from the current setup.
  std::string LogBytes() { return FileBytes(LogFileName(s.setup)); }
  std::vector<std::string> LogLines() { return FileLines(LogFileName(s.setup)); }

  SimMachine sim;
  Program program{sim};
  ProgramState& s = program.state;
};

class SimProgramTest : public ::testing::Test, public SimProgram {};

// Lines joined with CR LF, each line ended.
inline std::string CrLf(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace cwlog
