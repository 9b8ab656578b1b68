#include "log/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "log/score_samples.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

// Wraps the band lines in the fixed text around them. Six lines come before the bands, so the
// first band line has index 6, and with no bands the blank line before the total takes that place.
std::vector<std::string> TableWithBandLines(std::vector<std::string> bandLines, std::string total,
                                            std::string final) {
  std::vector<std::string> lines = {"",
                                    "          SCORE TABLE",
                                    std::string(34, '-'),
                                    "Band            QSOs:        QSO",
                                    "           CW    SB    FM   points",
                                    std::string(34, '-')};
  lines.insert(lines.end(), bandLines.begin(), bandLines.end());
  std::vector<std::string> rest = {"",
                                   total,
                                   std::string(34, '-'),
                                   final,
                                   "",
                                   "  This is to certify that I have observed",
                                   "all the Rules and regulations of the Contest.",
                                   "  Operator:",
                                   "",
                                   ""};
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

TEST(WriteScoreTableTest, SampleColumnsEndTogether) {
  LogCounters log;
  CountSampleQsos(log);
  EXPECT_EQ(
      ScoreTable(log),
      TableWithBandLines({"144        12     0     3     14", "432         0     4     0      4"},
                         "Total:     12     4     3     18", "FINAL SCORE:                  18"));
  QsoLog logged;
  LogSampleQsos(logged);
  EXPECT_EQ(ScoreTable(logged.counters()), ScoreTable(log)) << "the counters follow the QSOs";
}

TEST(WriteScoreTableTest, EmptyLogHasNoBandLines) {
  EXPECT_EQ(ScoreTable(LogCounters()), TableWithBandLines({}, "Total:      0     0     0      0",
                                                          "FINAL SCORE:                   0"));
}

TEST(WriteScoreTableTest, BandWithOnlyDupesAndWideNumbers) {
  LogCounters log;
  log.qsoCountByBandMode[1] = {0, 2, 0, 0};
  log.qsoCountByBandMode[4] = {0, 0, 65535, 0};
  log.pointsByBand[4] = 50000;
  log.qsoCountByMode = {0, 2, 1234567, 0};
  log.totalPoints = 1234567;
  std::vector<std::string> lines = ScoreTable(log);
  EXPECT_EQ(lines[6], "1.8         2     0     0      0");
  EXPECT_EQ(lines[7], "14          0 65535     0  50000");
  EXPECT_EQ(lines[9], "Total:      21234567     01234567");
}

using SummaryHeadTest = SimProgramTest;

TEST_F(SummaryHeadTest, ListsTheStationAndSkipsEmptyAddressLines) {
  s.setup.ownCall = "Q1ABC/P";
  s.station.operatorName = "Ann";
  s.station.team = "Club";
  s.station.addressLines = {"Street 1", "", "Town"};
  s.station.equipment = "Rig";
  WriteSummaryHead(program);
  std::vector<std::string> lines;
  // The slash of Q1ABC/P becomes a dash in the file name, while the Station line keeps it.
  ASSERT_TRUE(sim.files().ReadLines("Q1ABC-P.sum", &lines).ok());
  // Only empty address lines are dropped; the empty e-mail, antennae and comments keep their
  // labels.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Contest  : RF VHF CHAMPIONSHIP", "Station  : Q1ABC/P", "Name     : Ann",
                       "Team     : Club", "Address  : Street 1", "Address  : Town",
                       "E-mail   : ", "Equipment: Rig", "Antennae : ", "Comments : "}));
}

TEST_F(SummaryHeadTest, AFailureEndsTheProgram) {
  program.state.setup.ownCall = "Q1ABC";
  sim.FailFileOperations(FileOp::kRewrite, "Q1ABC.sum", ENOSPC);
  EXPECT_THROW(WriteSummaryHead(program), ProgramExit);
}

}  // namespace
}  // namespace cwlog
