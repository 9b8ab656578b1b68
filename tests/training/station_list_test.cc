#include "training/station_list.h"

#include <gtest/gtest.h>

#include "core/program.h"
#include "screen/text_window.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

std::vector<std::string> IndexCalls(const Program& program) {
  const WorkedCallIndex& index = program.state.workedCalls;
  std::vector<std::string> calls;
  for (int i = 1; i <= index.indexCount; ++i) {
    calls.push_back(index.indexCalls[static_cast<std::size_t>(i)].str());
    EXPECT_EQ(index.indexTimes[static_cast<std::size_t>(i)], kNeverWorked) << calls.back();
  }
  return calls;
}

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
  index.indexCount = 2;
  index.indexCalls[1] = "Q3CC      ";
  index.indexTimes[1] = 725;
  index.indexCalls[2] = "Q1AA      ";
  index.indexTimes[2] = 600;
  sim.files().RewriteFile("Stns.lst", {"Q2BB", "Q1AA"});
  LoadStationList(program);
  ASSERT_EQ(index.indexCount, 3);
  EXPECT_EQ(index.indexCalls[1].str(), "Q1AA      ");
  EXPECT_EQ(index.indexTimes[1], kNeverWorked);  // of equal texts the later one, the list's, stays
  EXPECT_EQ(index.indexCalls[2].str(), "Q2BB      ");
  EXPECT_EQ(index.indexCalls[3].str(), "Q3CC      ");
  EXPECT_EQ(index.indexTimes[3], 725);
}

TEST_F(LoadStationListTest, ReadingTheListAgainChangesNothing) {
  sim.files().RewriteFile("Stns.lst", {"Q2ZZ", "Q1AAAAAA1", "Q1AAAAAA2", "", "Q1AA 599", "Q2ZZ"});
  LoadStationList(program);
  std::vector<std::string> first = IndexCalls(program);
  LoadStationList(program);
  EXPECT_EQ(IndexCalls(program), first);
}

TEST_F(LoadStationListTest, TheIndexFillsToItsLimit) {
  std::vector<std::string> lines;
  for (int i = 0; i < 2500; ++i) lines.push_back("Q" + std::to_string(10000 + i));
  sim.files().RewriteFile("Stns.lst", lines);
  LoadStationList(program);
  const WorkedCallIndex& index = program.state.workedCalls;
  EXPECT_EQ(index.indexCount, kMaxIndexEntries);
  EXPECT_EQ(index.indexCalls[1].str(), "Q10000    ");
  EXPECT_EQ(index.indexCalls[kMaxIndexEntries].str(), "Q11999    ");
}

TEST_F(LoadStationListTest, ShortMemorySkipsTheLines) {
  sim.SetFreeMemory(23);
  sim.files().RewriteFile("Stns.lst", {"Q1AA"});
  LoadStationList(program);
  EXPECT_EQ(program.state.workedCalls.indexCount, 0);
}

TEST_F(LoadStationListTest, MissingListLeavesTheIndexAndTheScreen) {
  ShowBanner(sim);
  std::string row7 = sim.Row(7);
  LoadStationList(program);
  EXPECT_EQ(program.state.workedCalls.indexCount, 0);
  EXPECT_EQ(sim.Row(7), row7);
}

TEST_F(LoadStationListTest, TheMessageIsClearedAfterReading) {
  ShowBanner(sim);
  sim.files().RewriteFile("Stns.lst", {"Q1AA"});
  LoadStationList(program);
  EXPECT_EQ(sim.Row(7, 17, 60), std::string(44, ' '));
}

TEST_F(LoadStationListTest, AReadErrorEndsTheProgram) {
  sim.files().RewriteFile("Stns.lst", {"Q1AA"});
  sim.FailFileOperations(FileOp::kRead, "Stns.lst", EIO);
  try {
    LoadStationList(program);
    FAIL() << "went on";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
  }
}

// ---- Check call ----

// A QSO in the in-memory form: date, band, mode, hour, minute, second, call, sent, received,
// points.
void AddQso(Program& program, std::string band, std::string mode, std::string hhmm,
            std::string call, std::string sent, std::string received) {
  call.resize(10, ' ');
  ProgramState& s = program.state;
  s.log.qsoRecords[static_cast<std::size_t>(++s.log.qsoCount)] =
      "AUG.02" + band + mode + hhmm + "00" + call + sent + received + "1";
}

using CheckCallTest = SimProgramTest;

TEST_F(CheckCallTest, ListsTheMatchingQsosInLogOrder) {
  AddQso(program, "144", "CW", "1405", "Q1AA", "001002", "045123");
  AddQso(program, "144", "CW", "1410", "Q2BB", "001003", "001001");
  AddQso(program, "432", "FM", "1502", "Q1AA", "001004", "045124");
  program.state.entry.callEntry = "Q1AA";
  CheckCall(program);
  EXPECT_EQ(sim.Row(2, 53, 80), "Q1AA:" + std::string(23, ' '));
  EXPECT_EQ(sim.Row(3, 53, 80), "Mc  MD  UT   Sent   Rcvd    ");
  EXPECT_EQ(sim.Row(4, 53, 80), "144 CW 14:05 001002 045123  ");
  EXPECT_EQ(sim.Row(5, 53, 80), "432 FM 15:02 001004 045124  ");
  EXPECT_EQ(sim.Row(6, 53, 80), std::string(28, ' '));
  EXPECT_EQ(sim.Background(53, 2), kLightGrey);
  EXPECT_EQ(sim.Foreground(53, 4), kWhite);
  EXPECT_FALSE(program.state.entry.callChanged);
}

TEST_F(CheckCallTest, ComparesTheFirstEightCharacters) {
  AddQso(program, "144", "CW", "1405", "Q1AAAAAA1", "001002", "045123");
  program.state.entry.callEntry = "Q1AAAAAA9";
  CheckCall(program);
  EXPECT_EQ(sim.Row(4, 53, 78), "144 CW 14:05 001002 045123");
}

TEST_F(CheckCallTest, WithoutQsosShowsOnlyTheCall) {
  program.state.entry.callEntry = "Q1AA";
  program.state.loop.helpShown = true;
  CheckCall(program);
  EXPECT_EQ(sim.Row(2, 53, 80), "Q1AA:" + std::string(23, ' '));
  EXPECT_EQ(sim.Row(3, 53, 80), std::string(28, ' '));
  EXPECT_FALSE(program.state.loop.helpShown);
  EXPECT_EQ(sim.Row(1, 55, 80), std::string(11, ' ') + "Alt+H = HELP" + std::string(3, ' '));
  EXPECT_EQ(sim.Background(55, 1), kBlue);
}

}  // namespace
}  // namespace cwlog
