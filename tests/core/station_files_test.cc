/*
 * Checks the file names derived from the station's own call: first the base name, then each name
 * built on it.
 */
#include "core/station_files.h"

#include <gtest/gtest.h>

#include "core/program_state.h"

namespace cwlog {
namespace {

// "Q1ABC/QRP" is cut to "Q1ABC/QR", then its slash becomes a dash.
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
    // FileBaseName can change the setup, so each case gets its own: a blank shortens the stored
    // call too, while slashes and the eight-character limit affect only the name.
    StationSetup setup;
    setup.ownCall = c.ownCall;
    EXPECT_EQ(FileBaseName(setup), c.base) << c.ownCall;
    EXPECT_EQ(setup.ownCall.str(), c.ownCallAfter) << c.ownCall;
  }
  StationSetup setup;
  setup.ownCall = "Q1ABC/QRP";
  EXPECT_EQ(LogFileName(setup), "Q1ABC-QR.log");
  EXPECT_EQ(BackupFileName(setup), "Q1ABC-QR.bak");
  EXPECT_EQ(SummaryFileName(setup), "Q1ABC-QR.sum");
  EXPECT_EQ(MistakesListName(setup), "Q1ABC-QR.ubn");
  EXPECT_EQ(UnreadFileName(setup), "Q1ABC-QR.unread");
  EXPECT_EQ(StationFileName(setup), "Q1ABC-QR.INI");
  EXPECT_EQ(StationFileReadName(setup), "Q1ABC-QR.ini");
  EXPECT_EQ(LockFileName(setup), ".Q1ABC-QR.lock");
}

}  // namespace
}  // namespace cwlog
