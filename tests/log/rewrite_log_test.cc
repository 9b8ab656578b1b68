// Rewriting the log from memory: no QSO is lost that was not deleted on purpose, not those beyond
// memory, not when a file operation fails at any step; every QSO keeps its own year; and the QSO
// being entered keeps its own time.
#include "log/rewrite_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "log/correction_fixture.h"
#include "log/last_qso.h"

namespace cwlog {
namespace {

using keys::PcKey;

class RewriteLogTest : public CorrectionTest {};

// QSO line `i` of a long contest as the program writes it: a new station every QSO, four a minute
// from 10:00.
std::string LongContestLine(int i) {
  auto digits = [](int value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width - std::min(width, text.size()), '0') + text;
  };
  int minute = 600 + i / 4;
  std::string time =
      digits(minute / 60, 2) + ":" + digits(minute % 60, 2) + ":" + digits(i % 4 * 15, 2);
  return FormatQsoLine("AUG.02.2002", "144", "CW", time, "R" + std::to_string(10000 + i),
                       digits(i * 7 % 1000, 3) + digits((i + 1) % 1000, 3),
                       digits(i * 3 % 1000, 3) + digits((i + 2) % 1000, 3), "1");
}

// Every QSO is a record: the 2,001st, read back, and the 2,002nd, logged live, go through the
// editor's rewrite after the others, the last QSO deleted is the 2,002nd, and restored it is the
// last line again.
TEST_F(RewriteLogTest, EveryQsoOfALongLogGoesThroughEveryRewrite) {
  std::vector<std::string> old;
  for (int i = 0; i < 2001; ++i) old.push_back(LongContestLine(i));
  ReadBack(old);
  ASSERT_EQ(s.log.qsos.qsoCount(), 2001);
  Log("Q9ZZZ", "7", 22, 0);
  ASSERT_EQ(s.log.qsos.qsoCount(), 2002);
  const std::string live = QsoLines().back();
  ASSERT_EQ(live.substr(32, 5), "Q9ZZZ");

  ASSERT_TRUE(Edit({keys::kCtrlHome, keys::kCtrlY, keys::kEnter}));
  std::vector<std::string> expected(old.begin() + 1, old.end());
  expected.push_back(live);
  EXPECT_EQ(QsoLines(), expected);
  EXPECT_EQ(s.log.qsos.qsoCount(), 2001);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 2001);
  EXPECT_EQ(s.setup.serialNumber, 3);  // the live QSO went out with 002

  DeleteLastQso(program);
  expected.pop_back();
  EXPECT_EQ(QsoLines(), expected);
  EXPECT_EQ(s.log.qsos.qsoCount(), 2000);
  EXPECT_EQ(s.setup.serialNumber, 2);

  ASSERT_TRUE(RestoreLastQso(program));
  expected.push_back(live);
  EXPECT_EQ(QsoLines(), expected);
  EXPECT_EQ(s.setup.serialNumber, 3);
}

// The rewrite fails at its first step, its second, ... until it has none left: whatever failed,
// the log is whole, the one before or the one after the correction, and once the new log stands
// the backup holds the one before. A failed backup leaves the log alone and says so; a failed
// new log ends the program. No temporary file is left behind.
TEST(RewriteFailureTest, AFailureAtAnyStepLeavesTheLogAndTheBackupWhole) {
  int refused = 0, ended = 0;
  for (int step = 1;; ++step) {
    ASSERT_LT(step, 40) << "the rewrite never got through";
    Station station;
    station.Log("Q2AAA", "1", 12, 0);
    station.Log("Q2BBB", "2", 12, 1);
    station.Log("Q2CCC", "3", 12, 2);
    const std::string before = station.LogBytes();
    std::vector<std::string> kept = station.QsoLines();
    kept.pop_back();
    const std::string after = station.Head() + CrLf({kept[0], kept[1]});

    station.sim.FailFileOperation(step, EIO);
    bool exited = false;
    try {
      // The last QSO emptied and the editor left; a notice would wait for a key.
      station.Edit({keys::kCtrlY, keys::kEnter});
    } catch (const ProgramExit& exit) {
      exited = true;
      EXPECT_NE(exit.code, 0);
    }
    const bool told = station.sim.Row(10).find("OK1XYZ.bak could not be made") != std::string::npos;
    const std::string log = station.LogBytes();
    const bool backedUp = station.sim.files().Exists("OK1XYZ.bak");
    SCOPED_TRACE("failing step " + std::to_string(step));
    EXPECT_TRUE(log == before || log == after) << log;
    if (log == after || exited) {
      ASSERT_TRUE(backedUp);
      EXPECT_EQ(station.FileBytes("OK1XYZ.bak"), before);
    }
    if (told) {
      EXPECT_EQ(log, before);
    }
    for (const auto& entry : std::filesystem::directory_iterator(station.sim.directory())) {
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path() << " left behind";
    }
    refused += told;
    ended += exited;
    if (!told && !exited) {
      EXPECT_EQ(log, after);
      break;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(ended, 0);
}

// A backup that cannot be made: the operator is told, the log stays as it was, and the correction,
// kept in memory, goes into the log with the next rewrite.
// The count after "Rewriting Log:" reaches the terminal while a long rewrite runs, at most every
// 20 ms, and stands whole at its end. Each QSO's look at the clock stands for 50 us of work:
// 2,000 QSOs take 100 ms, five intervals.
TEST_F(RewriteLogTest, ALongRewriteShowsItsCountABoundedNumberOfTimes) {
  std::vector<std::string> old;
  for (int i = 0; i < 2000; ++i) old.push_back(LongContestLine(i));
  ReadBack(old);
  sim.SetWorkPerClockRead(50'000);
  int showsBefore = sim.shows();
  RewriteLog(program);
  EXPECT_GE(sim.shows() - showsBefore, 2);
  EXPECT_LE(sim.shows() - showsBefore, 5 + 1);
  EXPECT_EQ(sim.Row(12, 12, 35), "Rewriting Log: 2000 QSOs");
  EXPECT_EQ(QsoLines(), old);
}

TEST_F(RewriteLogTest, WithoutABackupTheLogStaysAndTheNextRewriteCarriesTheChange) {
  Log("Q2AAA", "1", 12, 0);
  Log("Q2BSD", "2", 12, 1);
  Log("Q2CCC", "3", 12, 2);
  const std::string before = LogBytes();
  sim.FailFileOperations(FileOp::kLink, "OK1XYZ.bak", EACCES);
  std::vector<PcKey> keys = {keys::kUp, keys::kHome};
  keys.insert(keys.end(), 16, keys::kRight);
  keys.insert(keys.end(), 5, keys::kDel);
  for (char c : std::string("Q2BCD")) keys.push_back(keys::Char(c));
  keys.push_back(keys::kEnter);
  ASSERT_FALSE(Edit(keys));  // waits for a key under the notice
  EXPECT_EQ(sim.Row(10, 3, 50), FitField(" OK1XYZ.bak could not be made:", 48));
  EXPECT_EQ(sim.Row(11, 3, 50), FitField(" Permission denied.", 48));
  EXPECT_EQ(LogBytes(), before);
  EXPECT_FALSE(sim.files().Exists("OK1XYZ.bak"));

  sim.FailFileOperations(FileOp::kLink, "OK1XYZ.bak", 0);
  DeleteLastQso(program);
  std::vector<std::string> lines = QsoLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(32, 10), "Q2BCD     ");
  EXPECT_EQ(FileBytes("OK1XYZ.bak"), before);
}

// A contest across New Year: the QSO before midnight read back from the log keeps 2023, the one
// logged after it 2024, whichever year the rewrite runs in.
TEST_F(RewriteLogTest, AContestAcrossNewYearKeepsBothYears) {
  ReadBack({"DEC.31.2023  144  CW  23:58:00  Q2AAA      000 001   000 005   1"});
  SetDate("JAN.01", "2024");
  Log("Q2BBB", "6", 0, 2);
  std::vector<PcKey> keys = {keys::kUp, keys::kBackspace, keys::Char('9'), keys::kEnter};
  ASSERT_TRUE(Edit(keys));
  EXPECT_EQ(QsoLines(), (std::vector<std::string>{
                            "DEC.31.2023  144  CW  23:58:00  Q2AAA      000 001   000 009   1",
                            "JAN.01.2024  144  CW  00:02:00  Q2BBB      005 002   000 006   1",
                        }));
  SetDate("FEB.01", "2025");
  DeleteLastQso(program);
  ASSERT_TRUE(RestoreLastQso(program));
  EXPECT_EQ(QsoLines()[1].substr(0, 11), "JAN.01.2024");
}

// WRITELOG: the next QSO's time, 15:02, is typed when the last QSO, 14:55, is deleted. That QSO
// keeps its own time, is judged against the QSO now last (14:50), and once it is logged the QSO
// after it is judged against it.
TEST_F(RewriteLogTest, TheQsoBeingEnteredKeepsItsTime) {
  s.setup.runMode = RunMode::kWriteLog;
  Log("Q2AAA", "1", 14, 50);
  Log("Q2BBB", "2", 14, 55);
  s.clock.previousQsoTime = {true, "14", "55", false};
  s.clock.hourText = "15";
  s.clock.minuteText = "02";
  s.clock.nowMinuteOfDay = 15 * 60 + 2;
  s.clock.lastQsoHourText = "15";
  s.clock.lastQsoMinuteText = "02";
  DeleteLastQso(program);
  EXPECT_EQ(s.clock.nowMinuteOfDay, 15 * 60 + 2);
  EXPECT_EQ(s.clock.previousQsoTime.hourText.str() + s.clock.previousQsoTime.minuteText.str(),
            "1450");

  s.entry.callEntry = "Q2AAA";
  s.entry.exchangeEntry = "3";
  LogEnteredQso(program);
  EXPECT_EQ(QsoLines().back(), "AUG.02.2002  144  CW  15:02:00  Q2AAA      001 043   000 003   1");
  EXPECT_EQ(s.clock.lastQsoHourText.str() + s.clock.lastQsoMinuteText.str(), "1502");
}

}  // namespace
}  // namespace cwlog
