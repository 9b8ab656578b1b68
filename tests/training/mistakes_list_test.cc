/*
 * Checks that opening the mistakes list writes a head only when the file does not exist yet, and
 * that mistake lines wait for a first caller. Both tests compare the file's complete bytes, so
 * line ends count too.
 */
#include "training/mistakes_list.h"

#include <gtest/gtest.h>

#include "core/program.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

using OpenMistakesListTest = SimProgramTest;

TEST_F(OpenMistakesListTest, CreatesTheHeadOnceAndLeavesAnExistingListAlone) {
  program.state.setup.ownCall = "Q1ABC/P";
  OpenMistakesList(program);
  const std::string head = CrLf({"Contest: RF VHF CHAMPIONSHIP", "         Q1ABC/P mistakes list",
                                 "", "BAND MODE UT STATION SENT RCVD  Mistakes:", ""});
  // The slash of Q1ABC/P becomes a dash in the file name, while the head keeps it.
  EXPECT_EQ(FileBytes("Q1ABC-P.ubn"), head);
  // The extra line would vanish if the second open rewrote the file.
  WriteBytes("Q1ABC-P.ubn", head + "a line of an earlier run\r\n");
  OpenMistakesList(program);
  EXPECT_EQ(FileBytes("Q1ABC-P.ubn"), head + "a line of an earlier run\r\n");
}

// Before the first caller of the run there is nothing to compare with: no "Bad call:  is correct".
TEST_F(OpenMistakesListTest, NothingIsWrittenBeforeTheFirstCaller) {
  program.state.setup.ownCall = "Q1ABC";
  OpenMistakesList(program);
  std::string head = FileBytes("Q1ABC.ubn");
  program.state.entry.callEntry = "Q1XYZ";
  program.state.entry.exchangeEntry = "001002";
  WriteMistakeLines(program);
  EXPECT_EQ(FileBytes("Q1ABC.ubn"), head);
}

}  // namespace
}  // namespace cwlog
