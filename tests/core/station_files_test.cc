#include "core/station_files.h"

#include <gtest/gtest.h>

#include "core/program.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

TEST(FileBaseNameTest, CutsAtTheBlankTakesEightAndReplacesSlashes) {
  const struct {
    const char* ownCall;
    const char* base;
    const char* ownCallAfter;
  } kCases[] = {
      {"Q1ABC", "Q1ABC", "Q1ABC"},
      {"Q1ABC/QRP", "Q1ABC-QR", "Q1ABC/QRP"},
      {"Q1ABC QRP", "Q1ABC", "Q1ABC"},
      {"Q\\1/ABC", "Q-1-ABC", "Q\\1/ABC"},
      {"", "", ""},
  };
  for (const auto& c : kCases) {
    SimMachine sim;
    Program program(sim);
    program.state.setup.ownCall = c.ownCall;
    EXPECT_EQ(FileBaseName(program), c.base) << c.ownCall;
    EXPECT_EQ(program.state.setup.ownCall.str(), c.ownCallAfter) << c.ownCall;
  }
  SimMachine sim;
  Program program(sim);
  program.state.setup.ownCall = "Q1ABC/QRP";
  EXPECT_EQ(LogFileName(program), "Q1ABC-QR.log");
  EXPECT_EQ(BackupFileName(program), "Q1ABC-QR.bak");
  EXPECT_EQ(SummaryFileName(program), "Q1ABC-QR.sum");
  EXPECT_EQ(MistakesListName(program), "Q1ABC-QR.ubn");
  EXPECT_EQ(UnreadFileName(program), "Q1ABC-QR.unread");
  EXPECT_EQ(StationFileName(program), "Q1ABC-QR.INI");
  EXPECT_EQ(StationFileReadName(program), "Q1ABC-QR.ini");
  EXPECT_EQ(LockFileName(program), ".Q1ABC-QR.lock");
}

}  // namespace
}  // namespace cwlog
