#include "keyer/texts_file.h"

#include <gtest/gtest.h>

#include "core/program.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

TEST(ParseTextsLineTest, FillsSlotsFromPlainAndShiftLines) {
  const struct {
    const char* line;
    int slot;
    const char* text;
  } kCases[] = {
      {"F1:  CQ TEST $", 1, "CQ TEST $"},
      {"F10: @ TU", 10, "@ TU"},
      {"SF3:  AGN", 13, "AGN"},
      {"Shift+F10:  QRZ?", 20, "QRZ?"},
      {"F2:#", 2, "#"},
      {"F5:  123456789012345678901234", 5, "12345678901234567890"},
      {"F7:", 7, ""},
      {"F123: x", 12, "x"},  // the first two digits make the number
      {"F0: x", 0, ""},
      {"F21: x", 0, ""},
      {"SF11: x", 0, ""},
      {"no key here", 0, ""},
      {"x: F1 after the colon", 0, ""},
      {"", 0, ""},
      {" + : TU $", 0, ""},
      {"$ = Own CallSign,  @ = Other station,  # = Sent Number", 0, ""},
  };
  for (const auto& c : kCases) {
    TextsLine parsed = ParseTextsLine(c.line);
    EXPECT_EQ(parsed.slot, c.slot) << c.line;
    if (c.slot != 0) {
      EXPECT_EQ(parsed.text, c.text) << c.line;
    }
  }
}

class LoadMessageTextsTest : public SimProgramTest {
 protected:
  void WriteTexts(const std::string& bytes) { WriteBytes("texts.LST", bytes); }
};

TEST_F(LoadMessageTextsTest, ReadsTheFirst25LinesAndSetsTheFixedSlots) {
  std::string file = "F1:  CQ TEST $\r\nF2:  #\r\nF5:  @\r\nF2:  5NN #\r\n";
  for (int i = 0; i < 21; ++i) file += "comment\r\n";
  file += "F3:  beyond line 25\r\n";
  WriteTexts(file);
  LoadMessageTexts(program);
  EXPECT_EQ(s.keyer.messageTexts[1].str(), "CQ TEST $");
  EXPECT_EQ(s.keyer.messageTexts[2].str(), "5NN #") << "a later line replaces an earlier one";
  EXPECT_EQ(s.keyer.messageTexts[3].str(), "");
  EXPECT_EQ(s.keyer.messageTexts[21].str(), "TU $");
  EXPECT_EQ(s.keyer.messageTexts[22].str(), "TU #");
  EXPECT_EQ(s.keyer.messageTexts[23].str(), "?");
  EXPECT_EQ(s.keyer.messageTexts[24].str(), "?");
  EXPECT_EQ(s.keyer.messageTexts[25].str(), "@ 5NN #");
}

// Without the file the function-key messages are empty, while '+', '-', '\' and the grave
// accent keep their fixed texts, which do not come from the file; Ins, made of F5 and F2, sends
// nothing.
TEST_F(LoadMessageTextsTest, AMissingFileIsReportedAndAnyKeyGoesOnWithTheFixedSlotsOnly) {
  s.keyer.messageTexts[1] = "old";
  s.keyer.messageTexts[25] = "old";
  sim.Type(" ");
  LoadMessageTexts(program);
  for (int slot = 1; slot <= 25; ++slot) {
    if (slot < 21 || slot == 25) {
      EXPECT_TRUE(s.keyer.messageTexts[slot].empty()) << slot;
    }
  }
  EXPECT_EQ(s.keyer.messageTexts[21].str(), "TU $");
  EXPECT_EQ(s.keyer.messageTexts[22].str(), "TU #");
  EXPECT_EQ(s.keyer.messageTexts[23].str(), "?");
  EXPECT_EQ(s.keyer.messageTexts[24].str(), "?");
  EXPECT_EQ(sim.Row(8, 15, 44), std::string(30, ' ')) << "the message is cleared after the key";
}

TEST_F(LoadMessageTextsTest, AMissingFileShowsTheMessageAndAltXEnds) {
  sim.Press(keys::kAltX);
  try {
    LoadMessageTexts(program);
    FAIL() << "Alt+X did not end the program";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
}

TEST_F(LoadMessageTextsTest, TheMissingFileMessageStandsWhileTheProgramWaits) {
  EXPECT_THROW(LoadMessageTexts(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(8, 15, 44), "File \"Texts.lst\" is not found ");
  EXPECT_EQ(sim.Row(9, 15, 44), "(needed only for  CW sending) ");
  EXPECT_EQ(sim.Row(10, 15, 44), " OK ?    Any key to continue, ");
  EXPECT_EQ(sim.Row(11, 15, 44), "        \"Alt+X\" to EXIT...    ");
}

}  // namespace
}  // namespace cwlog
