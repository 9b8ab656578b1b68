#include "training/mistakes_list.h"

#include <gtest/gtest.h>

#include "core/program.h"
#include "log/log_files.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

TEST(OpenMistakesListTest, CreatesTheHeadOnceAndLeavesAnExistingListAlone) {
  SimMachine sim;
  Program program(sim);
  program.state.setup.ownCall = "Q1ABC/P";
  OpenMistakesList(program);
  const std::string head = CrLf({"Contest: RF VHF CHAMPIONSHIP", "         Q1ABC/P mistakes list",
                                 "", "BAND MODE UT STATION SENT RCVD  Mistakes:", ""});
  EXPECT_EQ(FileBytes(sim, "Q1ABC-P.ubn"), head);
  WriteBytes(sim, "Q1ABC-P.ubn", head + "a line of an earlier run\r\n");
  OpenMistakesList(program);
  EXPECT_EQ(FileBytes(sim, "Q1ABC-P.ubn"), head + "a line of an earlier run\r\n");
}

}  // namespace
}  // namespace cwlog
