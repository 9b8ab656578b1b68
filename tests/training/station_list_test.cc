#include "training/station_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/program.h"
#include "main_screen/status_display.h"
#include "screen/text_window.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

std::vector<std::string> IndexCalls(const Program& program) {
  const WorkedCallIndex& index = program.state.workedCalls;
  std::vector<std::string> calls;
  for (int i = 1; i <= index.indexCount(); ++i) {
    calls.push_back(std::string(index.IndexCall(static_cast<std::size_t>(i))));
    EXPECT_EQ(index.IndexTime(static_cast<std::size_t>(i)), kNeverWorked) << calls.back();
  }
  return calls;
}

// The lines go into the file as they stand, while the expected index texts are padded to ten
// characters. The case name also ends the test name, so it may hold only letters, digits and
// underscores.
struct ListCase {
  const char* what;
  std::vector<std::string> lines;
  std::vector<std::string> index;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class LoadStationListTest : public SimProgramTest,
                            public ::testing::WithParamInterface<ListCase> {};

TEST_P(LoadStationListTest, SortsAndMergesOnEightCharacters) {
  sim.files().RewriteFile("Stns.lst", GetParam().lines);
  LoadStationList(program);
  EXPECT_EQ(IndexCalls(program), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LoadStationListTest,
    ::testing::Values(
        ListCase{"Duplicates", {"Q2ZZ", "Q1AA", "Q2ZZ"}, {"Q1AA      ", "Q2ZZ      "}},
        ListCase{"SameFirstEightKeepsTheLater",
                 {"Q1AAAAAA2", "Q1AAAAAA1", "Q1AAAAAA3X"},
                 {"Q1AAAAAA3X"}},
        ListCase{"LongLineAndTrailingText",
                 {"Q1ABCDEFGHIJKLMNOPQRSTUVWXYZ", "Q1AA 599"},
                 {"Q1AA 599  ", "Q1ABCDEFGH"}},
        ListCase{"EmptyLinesGiveOneBlankEntry", {"", "Q1AA", ""}, {"          ", "Q1AA      "}},
        ListCase{"PlainCharacterOrder",
                 {"Q1A", "Q/1", "91AA", "Q1"},
                 {"91AA      ", "Q/1       ", "Q1        ", "Q1A       "}},
        // As editors write the file: calls in small letters are the calls in capitals, a control
        // character (a Tab before a note) is a blank, UTF-8 is read as UTF-8.
        ListCase{"SmallLetters", {"q9low", "Q9LOW"}, {"Q9LOW     "}},
        ListCase{"ControlCharacters", {"Q9TAB\tnote", "Q9CR\x1b"}, {"Q9CR      ", "Q9TAB NOTE"}},
        ListCase{"Utf8",
                 {"Q9\xC3\x84"
                  "B"},
                 {"Q9AB      "}}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(LoadStationListTest, EntriesAlreadyInTheIndexAreMergedWithTheList) {
  WorkedCallIndex& index = program.state.workedCalls;
  index.InsertIndexEntry("Q3CC      ", 725);
  index.InsertIndexEntry("Q1AA      ", 600);
  sim.files().RewriteFile("Stns.lst", {"Q2BB", "Q1AA"});
  LoadStationList(program);
  ASSERT_EQ(index.indexCount(), 3);
  EXPECT_EQ(std::string(index.IndexCall(1)), "Q1AA      ");
  EXPECT_EQ(index.IndexTime(1), kNeverWorked);  // of equal texts the later one, the list's, stays
  EXPECT_EQ(std::string(index.IndexCall(2)), "Q2BB      ");
  EXPECT_EQ(std::string(index.IndexCall(3)), "Q3CC      ");
  EXPECT_EQ(index.IndexTime(3), 725);
}

TEST_F(LoadStationListTest, ReadingTheListAgainChangesNothing) {
  sim.files().RewriteFile("Stns.lst", {"Q2ZZ", "Q1AAAAAA1", "Q1AAAAAA2", "", "Q1AA 599", "Q2ZZ"});
  LoadStationList(program);
  std::vector<std::string> first = IndexCalls(program);
  LoadStationList(program);
  EXPECT_EQ(IndexCalls(program), first);
}

TEST_F(LoadStationListTest, EveryLineOfALongListEntersTheIndex) {
  std::vector<std::string> lines;
  for (int i = 0; i < 2500; ++i) lines.push_back("Q" + std::to_string(10000 + i));
  sim.files().RewriteFile("Stns.lst", lines);
  LoadStationList(program);
  const WorkedCallIndex& index = program.state.workedCalls;
  EXPECT_EQ(index.indexCount(), 2500);
  EXPECT_EQ(std::string(index.IndexCall(1)), "Q10000    ");
  EXPECT_EQ(std::string(index.IndexCall(2500)), "Q12499    ");
}

// Only a failed allocation limits the list: what the machine reports as free memory does not.
TEST_F(LoadStationListTest, LittleFreeMemorySkipsNoLine) {
  sim.SetFreeMemory(23);
  sim.files().RewriteFile("Stns.lst", {"Q1AA"});
  LoadStationList(program);
  EXPECT_EQ(program.state.workedCalls.indexCount(), 1);
}

TEST_F(LoadStationListTest, MissingListLeavesTheIndexAndTheScreen) {
  ShowBanner(sim);
  std::string row7 = sim.Row(7);
  LoadStationList(program);
  EXPECT_EQ(program.state.workedCalls.indexCount(), 0);
  EXPECT_EQ(sim.Row(7), row7);
}

TEST_F(LoadStationListTest, TheMessageIsClearedAfterReading) {
  ShowBanner(sim);
  sim.files().RewriteFile("Stns.lst", {"Q1AA"});
  LoadStationList(program);
  // Columns 17 to 60 inclusive make 44 characters.
  EXPECT_EQ(sim.Row(7, 17, 60), std::string(44, ' '));
}

TEST_F(LoadStationListTest, AReadErrorEndsTheProgram) {
  sim.files().RewriteFile("Stns.lst", {"Q1AA"});
  sim.FailFileOperations(FileOp::kRead, "Stns.lst", EIO);
  try {
    LoadStationList(program);
    // Reached only if the load returns normally despite the failed read.
    FAIL() << "went on";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
  }
}

// ---- Known calls in the Super Check Partial format ----

TEST(SuperCheckPartialCallTest, CommentsTheVersionAndBlanksHoldNoCall) {
  const struct {
    const char* line;
    const char* call;  // nullptr: none
  } kCases[] = {
      {"DL1ABC", "DL1ABC    "},
      {"dl1abc", "DL1ABC    "},        // in capitals
      {"EA8/DL2DXA/P", "EA8/DL2DXA"},  // cut to the index's 10 characters
      {"K1AR 599 AA", "K1AR      "},   // a blank ends the call
      {"K1AR\tnote", "K1AR      "},    // and so does a control character
      {"# Release 2023.05.02.00", nullptr},
      {"#", nullptr},
      {"VER20230502", nullptr},
      {"ver20230502", nullptr},
      {"VER2023050", "VER2023050"},  // seven figures: no version, a call
      {"VERA0230502", "VERA023050"},
      {"", nullptr},
      {" K1AR", nullptr},
      {"\x7fK1AR", nullptr},
  };
  for (const auto& c : kCases) {
    std::optional<ShortString<10>> call = SuperCheckPartialCall(c.line);
    if (c.call == nullptr) {
      EXPECT_FALSE(call) << c.line;
    } else {
      ASSERT_TRUE(call) << c.line;
      EXPECT_EQ(call->str(), c.call) << c.line;
    }
  }
}

class KnownCallsTest : public SimProgramTest {
 protected:
  void WriteList(const std::string& name, const std::string& bytes) { WriteBytes(name, bytes); }
};

// Both lists at once: their calls merged into one index, a call on both once, and the count in
// the start's notice.
TEST_F(KnownCallsTest, TheStationListAndMasterScpAreMerged) {
  WriteList("Stns.lst", CrLf({"Q2BB", "dl1abc", "Q1AA 599"}));
  WriteList("MASTER.SCP", "# comment\nVER20230502\nDL1ABC\nk1ar\nQ1AA\n");
  LoadStationList(program);
  EXPECT_EQ(IndexCalls(program), (std::vector<std::string>{"DL1ABC    ", "K1AR      ", "Q1AA      ",
                                                           "Q1AA 599  ", "Q2BB      "}));
  EXPECT_EQ(KnownCallsNotice(program), "5 known calls from Stns.lst and MASTER.SCP");
  // DL1ABC, on both lists, is offered once and completes.
  s.entry.callEntry = "L1A";
  ShowPartialMatches(program);
  EXPECT_EQ(s.entry.completionCall.str(), "DL1ABC");
  // The list's name is taken in any case, as the station's files are.
  SimProgram lower;
  lower.WriteBytes("master.scp", "W1AW\n");
  LoadStationList(lower.program);
  EXPECT_EQ(IndexCalls(lower.program), std::vector<std::string>{"W1AW      "});
}

TEST_F(KnownCallsTest, TheFileTheCommandLineNamesTakesThePlaceOfMasterScp) {
  WriteList("MASTER.SCP", "Q9ZZ\n");
  std::filesystem::create_directory(sim.directory() + "/lists");
  WriteList("lists/contest.scp", "VER20230502\nQ1AA\nQ2BB\n");
  sim.SetKnownCallsArgument(sim.directory() + "/lists/contest.scp");
  LoadStationList(program);
  EXPECT_EQ(IndexCalls(program), (std::vector<std::string>{"Q1AA      ", "Q2BB      "}));
  EXPECT_EQ(KnownCallsNotice(program),
            "2 known calls from " + sim.directory() + "/lists/contest.scp");

  // A named file that cannot be read is told of; the start goes on with the station list.
  SimProgram missing;
  missing.WriteBytes("Stns.lst", "Q3CC\r\n");
  missing.sim.SetKnownCallsArgument(missing.sim.directory() + "/none.scp");
  LoadStationList(missing.program);
  EXPECT_EQ(IndexCalls(missing.program), std::vector<std::string>{"Q3CC      "});
  EXPECT_EQ(KnownCallsNotice(missing.program), "Known calls not read: " + missing.sim.directory() +
                                                   "/none.scp: No such file or directory");
}

// The setup reads the lists again; unchanged files are not read twice, a changed one is.
TEST_F(KnownCallsTest, ListsAreReadAgainOnlyWhenAFileChanged) {
  WriteList("MASTER.SCP", "Q1AA\n");
  LoadStationList(program);
  int reads = sim.fileOperations();
  LoadStationList(program);
  EXPECT_EQ(sim.fileOperations(), reads) << "neither list read again";
  WriteList("MASTER.SCP", "Q1AA\nQ2BB\n");
  LoadStationList(program);
  EXPECT_GT(sim.fileOperations(), reads);
  EXPECT_EQ(IndexCalls(program), (std::vector<std::string>{"Q1AA      ", "Q2BB      "}));
}

TEST_F(KnownCallsTest, AReadErrorOfMasterScpEndsTheProgram) {
  WriteList("MASTER.SCP", "Q1AA\n");
  sim.FailFileOperations(FileOp::kRead, "MASTER.SCP", EIO);
  EXPECT_THROW(LoadStationList(program), ProgramExit);
}

// ---- Check call ----

// A QSO in the in-memory form: date, band, mode, hour, minute, second, call, sent, received,
// points.
void AddQso(Program& program, std::string band, std::string mode, std::string hhmm,
            std::string call, std::string sent, std::string received) {
  call.resize(10, ' ');
  program.state.log.qsos.AddQso(
      QsoRecord("AUG.02" + band + mode + hhmm + "00" + call + sent + received + "1"), 0);
}

using CheckCallTest = SimProgramTest;

TEST_F(CheckCallTest, ListsTheMatchingQsosInLogOrder) {
  AddQso(program, "144", "CW", "1405", "Q1AA", "001002", "045123");
  AddQso(program, "144", "CW", "1410", "Q2BB", "001003", "001001");
  AddQso(program, "432", "FM", "1502", "Q1AA", "001004", "045124");
  program.state.entry.callEntry = "Q1AA";
  CheckCall(program);
  // Columns 53 to 80 are 28 wide: five characters of call and colon, then 23 blanks that must
  // overwrite older text.
  EXPECT_EQ(sim.Row(2, 53, 80), "Q1AA:" + std::string(23, ' '));
  EXPECT_EQ(sim.Row(3, 53, 80), "Mc  MD  UT   Sent   Rcvd    ");
  EXPECT_EQ(sim.Row(4, 53, 80), "144 CW 14:05 001002 045123  ");
  // The Q2BB contact between the two matches leaves no gap in the rows.
  EXPECT_EQ(sim.Row(5, 53, 80), "432 FM 15:02 001004 045124  ");
  EXPECT_EQ(sim.Row(6, 53, 80), std::string(28, ' '));
  // Colour queries take the column first, whereas Row takes the row first.
  EXPECT_EQ(sim.Background(53, 2), kLightGrey);
  EXPECT_EQ(sim.Foreground(53, 4), kWhite);
  EXPECT_FALSE(program.state.entry.callChanged);
}

TEST_F(CheckCallTest, ComparesTheFirstEightCharacters) {
  AddQso(program, "144", "CW", "1405", "Q1AAAAAA1", "001002", "045123");
  // This differs from the logged call only in the ninth character, so it still matches.
  program.state.entry.callEntry = "Q1AAAAAA9";
  CheckCall(program);
  EXPECT_EQ(sim.Row(4, 53, 78), "144 CW 14:05 001002 045123");
}

TEST_F(CheckCallTest, WithoutQsosShowsOnlyTheCall) {
  program.state.entry.callEntry = "Q1AA";
  // With the help marked as shown, the check must also reset that flag and put the key hint back
  // on row 1.
  program.state.loop.helpShown = true;
  CheckCall(program);
  EXPECT_EQ(sim.Row(2, 53, 80), "Q1AA:" + std::string(23, ' '));
  // The column heading appears only when at least one QSO matches.
  EXPECT_EQ(sim.Row(3, 53, 80), std::string(28, ' '));
  EXPECT_FALSE(program.state.loop.helpShown);
  EXPECT_EQ(sim.Row(1, 55, 80), std::string(11, ' ') + "Alt+H = HELP" + std::string(3, ' '));
  EXPECT_EQ(sim.Background(55, 1), kBlue);
}

}  // namespace
}  // namespace cwlog
