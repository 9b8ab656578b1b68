#include "keyer/texts_file.h"

#include <gtest/gtest.h>

#include "core/program.h"
#include "keyer/keyer_fixture.h"
#include "platform/cp866.h"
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
      {"F1:CQ TEST $", 1, "CQ TEST $"},
      {"SF1:   TU", 11, "TU"},
      {"F1 : X", 1, ": X"},  // the text begins after the first character that is no digit
      {"F3:  lower case stays", 3, "lower case stays"},
      {"xF4:  a prefix", 4, "a prefix"},
      {"Shift F5: x", 15, "x"},
      {"F0: x", 0, ""},
      {"F21: x", 0, ""},
      {"SF11: x", 0, ""},
      // Labels in either case, as an editor may write them.
      {"f1:  lower-case label", 1, "lower-case label"},
      {"sf3: x", 13, "x"},
      {"shift+f10: x", 20, "x"},
      {"SHIFT+F3: x", 13, "x"},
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
  // Four key lines and these 21 fillers make 25, which puts the F3 line at 26, the first one past
  // the limit.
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
  // Slot 25 joins the F5 and F2 texts with a space, using the F2 text that won: "@" and "5NN #".
  EXPECT_EQ(s.keyer.messageTexts[25].str(), "@ 5NN #");
}

// A file a Linux editor wrote in UTF-8 reads as its letters; one of old, in code page 866, as it
// always did. A text is cut at 20 characters, not bytes. The editor writes the file back in the
// same way.
TEST_F(LoadMessageTextsTest, Utf8OrCodePage866) {
  const std::string teSt = "\xD0\xA2\xD0\x95\xD0\xA1\xD0\xA2";  // ТЕСТ
  std::string longCyrillic;
  for (int i = 0; i < 25; ++i) longCyrillic += "\xD0\x96";  // Ж
  const struct {
    const char* name;
    std::string file;
    int slot;
    std::string text;  // code page 866
    bool cp866;
  } kCases[] = {
      {"UTF-8 Cyrillic", "F1:  " + teSt + "\r\n", 1, "\x92\x85\x91\x92", false},
      {"UTF-8 cut at 20 characters", "F2:  " + longCyrillic + "\r\n", 2, std::string(20, '\x86'),
       false},
      {"an accented letter as its plain letter", "F3:  caf\xC3\xA9\r\n", 3, "cafe", false},
      {"a character code page 866 lacks is left out",
       "F4:  A\xE2\x82\xAC"
       "B\r\n",
       4, "AB", false},
      {"code page 866", "F5:  \x92\x85\x91\x92\r\n", 5, "\x92\x85\x91\x92", true},
      {"ASCII only", "F6:  CQ\r\n", 6, "CQ", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteTexts(c.file);
    LoadMessageTexts(program);
    EXPECT_EQ(s.keyer.messageTexts[static_cast<std::size_t>(c.slot)].str(), c.text);
    EXPECT_EQ(s.keyer.textsFileInCp866, c.cp866);

    sim.Press(keys::kEnter);
    EditMessageTexts(program);
    std::vector<std::string> lines;
    ASSERT_TRUE(sim.files().ReadLines("Texts.lst", &lines).ok());
    std::string written = lines[static_cast<std::size_t>(c.slot - 1)];
    std::vector<std::string> back = {written};
    EXPECT_EQ(LinesToCp866(back), !c.cp866) << "written in the encoding it was read in";
    EXPECT_EQ(back[0], "F" + std::to_string(c.slot) + ":  " + c.text);
  }
}

// Without the file the function-key messages are empty, while '+', '-', '\' and the grave
// accent keep their fixed texts, which do not come from the file; Ins, made of F5 and F2, sends
// nothing.
TEST_F(LoadMessageTextsTest, AMissingFileIsReportedAndAnyKeyGoesOnWithTheFixedSlotsOnly) {
  // Old contents show that a failed load empties the slots rather than leaving them alone.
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
  // No key is queued, so the wait for one throws and leaves the message on the screen.
  EXPECT_THROW(LoadMessageTexts(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(8, 15, 44), "File \"Texts.lst\" is not found ");
  EXPECT_EQ(sim.Row(9, 15, 44), "(needed only for  CW sending) ");
  EXPECT_EQ(sim.Row(10, 15, 44), " OK ?    Any key to continue, ");
  EXPECT_EQ(sim.Row(11, 15, 44), "        \"Alt+X\" to EXIT...    ");
}

class EditMessageTextsTest : public KeyerTest {
 protected:
  EditMessageTextsTest() {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the load below reads it.
    std::ofstream(sim.directory() + "/TEXTS.LST", std::ios::binary)
        << "F1:  CQ\r\nF2:  #\r\nF3:  AGN\r\nF4:  ABC\r\nF5:  @\r\nSF10: LAST\r\n";
    LoadMessageTexts(program);
  }
  std::vector<std::string> FileLines() {
    std::vector<std::string> lines;
    EXPECT_TRUE(sim.files().ReadLines("Texts.lst", &lines).ok());
    return lines;
  }
  void Keys(std::string_view typed) {
    for (char c : typed) sim.Press(keys::Char(c));
  }
};

TEST_F(EditMessageTextsTest, ThePanelShowsEveryMessageWithItsKey) {
  EXPECT_THROW(EditMessageTexts(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(1, 53, 80), "   EDIT CW MESSAGES:        ");
  EXPECT_EQ(sim.Row(2, 53, 61), " F1   CQ ");
  EXPECT_EQ(sim.Row(3, 53, 60), " F2   # ");
  // Slot n stands on row n + 1, so F10 is on row 11 and slot 20 on row 21.
  EXPECT_EQ(sim.Row(11, 53, 55), " F1");  // F10
  EXPECT_EQ(sim.Row(12, 53, 55), "SF1");
  EXPECT_EQ(sim.Row(21, 53, 64), "SF10  LAST  ");
  EXPECT_EQ(sim.Background(53, 2), kLightGrey);
}

// Typed texts are upper-cased and only the characters a message can use are taken; Down stores
// the slot and goes on with the next one, cursor after its text; every finish key (Esc too)
// keeps the edits and writes the 28 lines of the file, which read back as the same messages.
TEST_F(EditMessageTextsTest, EditsRoundTripThroughTheFile) {
  Keys(" test $%,.");  // every character the sender knows
  sim.Press(keys::kDown);
  sim.Press(keys::kDown);
  Keys("x   ");
  sim.Press(keys::kDown);
  Keys("y");
  sim.Press(keys::kHome);
  sim.Press(keys::kDel);
  sim.Press(keys::kCtrlEnd);
  sim.Press(keys::kBackspace);
  sim.Press(keys::kLeft);
  Keys("/");
  sim.Press(keys::kCtrlPgUp);
  sim.Press(keys::kEnd);
  Keys("?");
  sim.Press(keys::kEsc);
  EditMessageTexts(program);
  const auto& m = s.keyer.messageTexts;
  EXPECT_EQ(m[1].str(), "CQ TEST $%,.?");
  EXPECT_EQ(m[3].str(), "AGNX") << "trailing spaces removed";
  EXPECT_EQ(m[4].str(), "BCY");
  EXPECT_EQ(m[20].str(), "LA/S");
  EXPECT_EQ(m[25].str(), "@ #");
  std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[0], "F1:  CQ TEST $%,.?");
  EXPECT_EQ(lines[9], "F10:  ");
  EXPECT_EQ(lines[19], "Shift+F10:  LA/S");
  EXPECT_EQ(lines[20], " + : TU $");
  EXPECT_EQ(lines[21], " - : TU #");
  EXPECT_EQ(lines[22], " \\ : ?");
  EXPECT_EQ(lines[23], "Ins = @ #");
  EXPECT_EQ(lines[24], std::string(54, '_'));
  EXPECT_EQ(lines[25], "");
  EXPECT_EQ(lines[26], "$ = Own CallSign,  @ = Other station,  # = Sent Number");
  EXPECT_EQ(lines[27], std::string(54, '_'));
  auto edited = m;
  LoadMessageTexts(program);
  EXPECT_EQ(s.keyer.messageTexts, edited);
  EXPECT_EQ(sim.Row(1, 53, 80), "               Alt+H = HELP ");
  EXPECT_EQ(sim.Row(2, 53, 80), std::string(28, ' '));
}

TEST_F(EditMessageTextsTest, AMessageHoldsTwentyCharacters) {
  // The slot already holds "CQ", so only 18 of the 20 digits fit and the final 9 and 0 are
  // dropped.
  Keys("12345678901234567890");
  sim.Press(keys::kAltT);
  EditMessageTexts(program);
  EXPECT_EQ(s.keyer.messageTexts[1].str(), "CQ123456789012345678");
}

TEST_F(EditMessageTextsTest, AFileThatCannotBeWrittenEndsTheProgram) {
  // Set after the fixture has loaded the file, so only the rewrite on leaving the panel fails.
  sim.FailFileOperations(FileOp::kRewrite, "Texts.lst", ENOSPC);
  sim.Press(keys::kEnter);
  try {
    EditMessageTexts(program);
    FAIL() << "the program went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
    EXPECT_NE(exit.message.find("Texts.lst"), std::string::npos) << exit.message;
  }
}

}  // namespace
}  // namespace cwlog
