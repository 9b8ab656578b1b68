// Deleting the last QSO and restoring it: the log, the counters, the score and the serial move
// with them, only the QSO deleted last comes back, at the end of the log, and it is never dropped.
#include "log/last_qso.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/correction_fixture.h"

namespace cwlog {
namespace {

class LastQsoTest : public CorrectionTest {
 protected:
  // Q2AAA, Q2BBB and Q2AAA again within the dupe period, one a minute from 12:00.
  void LogThree() {
    Log("Q2AAA", "123456", 12, 0);
    Log("Q2BBB", "7", 12, 1);
    Log("Q2AAA", "89", 12, 2);
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const std::string& line : QsoLines()) calls.push_back(line.substr(32, 5));
    return calls;
  }
};

TEST_F(LastQsoTest, DeleteThenRestoreGivesTheLogTheScoreAndTheSerialBack) {
  LogThree();
  const std::string before = LogBytes();
  ASSERT_EQ(s.log.qsos.counters().totalPoints, 2);
  ASSERT_EQ(s.setup.sentExchange.str(), "009045");

  DeleteLastQso(program);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Q2AAA", "Q2BBB"}));
  EXPECT_EQ(FileBytes("OK1XYZ.bak"), before);
  EXPECT_EQ(s.log.qsos.qsoCount(), 2);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 2);  // the QSO deleted was a dupe
  EXPECT_EQ(s.log.qsos.counters().qsoCountByMode[1], 2);
  EXPECT_EQ(s.setup.serialNumber, 44);
  EXPECT_EQ(s.setup.sentExchange.str(), "007044");
  EXPECT_EQ(sim.Row(21, 31, 36), "007044");
  EXPECT_EQ(s.clock.shownMinute, 60);

  ASSERT_TRUE(RestoreLastQso(program));
  EXPECT_EQ(LogBytes(), before);
  EXPECT_EQ(s.log.qsos.qsoCount(), 3);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 2);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByMode[1], 3);
  EXPECT_EQ(s.setup.serialNumber, 45);
  EXPECT_EQ(s.setup.sentExchange.str(), "009045");
  EXPECT_EQ(s.log.lastSentExchange.str(), "007044");
  EXPECT_EQ(s.clock.shownMinute, 60);
  EXPECT_TRUE(s.log.deletedQsoRecord.empty());
}

TEST_F(LastQsoTest, OnlyTheQsoDeletedLastComesBack) {
  LogThree();
  DeleteLastQso(program);
  DeleteLastQso(program);
  ASSERT_TRUE(RestoreLastQso(program));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Q2AAA", "Q2BBB"}));
  EXPECT_EQ(s.setup.serialNumber, 44);
  EXPECT_FALSE(RestoreLastQso(program));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Q2AAA", "Q2BBB"}));
}

// Restored after a new QSO, the QSO is the last line, judged there anew.
TEST_F(LastQsoTest, AQsoRestoredAfterANewOneGoesToTheEnd) {
  LogThree();
  DeleteLastQso(program);
  Log("Q2CCC", "5", 12, 9);
  ASSERT_EQ(s.setup.serialNumber, 45);
  ASSERT_TRUE(RestoreLastQso(program));
  std::vector<std::string> lines = QsoLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].substr(32, 5), "Q2CCC");
  EXPECT_EQ(lines[3], "AUG.02.2002  144  CW  12:02:00  Q2AAA      007 044   008 009   -");
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 3);
  EXPECT_EQ(s.setup.serialNumber, 46);
  EXPECT_EQ(s.setup.sentExchange.str(), "009046");
}

TEST_F(LastQsoTest, RestoringWithNothingSetAsideChangesNothing) {
  LogThree();
  const std::string before = LogBytes();
  EXPECT_FALSE(RestoreLastQso(program));
  EXPECT_EQ(LogBytes(), before);
  EXPECT_FALSE(sim.files().Exists("OK1XYZ.bak"));
  EXPECT_EQ(s.setup.serialNumber, 45);
  EXPECT_EQ(s.log.qsos.qsoCount(), 3);
}

// The only QSO deleted: the log keeps its head alone, and the next exchange still passes on the
// group that QSO received.
TEST_F(LastQsoTest, DeletingTheOnlyQsoLeavesTheHead) {
  Log("Q2AAA", "5912", 12, 0);
  DeleteLastQso(program);
  EXPECT_EQ(LogBytes(), Head());
  EXPECT_EQ(s.log.qsos.qsoCount(), 0);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 0);
  EXPECT_EQ(s.log.lastLoggedCall.str(), "Q2AAA");
  EXPECT_EQ(s.log.lastSentExchange.str(), "000042");
  EXPECT_EQ(s.setup.passOnGroup.str(), "012");
  EXPECT_EQ(s.setup.serialNumber, 42);
  EXPECT_EQ(s.setup.sentExchange.str(), "012042");
  EXPECT_EQ(s.workedCalls.indexCount(), 0);
}

// The QSO set aside goes back into memory after the QSOs logged since, however many there are.
TEST_F(LastQsoTest, AQsoRestoredAfterANewOneIsInMemoryAndTheLast) {
  LogThree();
  DeleteLastQso(program);
  Log("Q2CCC", "5", 12, 9);
  ASSERT_TRUE(RestoreLastQso(program));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Q2AAA", "Q2BBB", "Q2CCC", "Q2AAA"}));
  EXPECT_EQ(s.log.qsos.qsoCount(), 4);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 3);
  // And it is the last QSO, the next to go.
  DeleteLastQso(program);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Q2AAA", "Q2BBB", "Q2CCC"}));
  EXPECT_EQ(s.log.qsos.qsoCount(), 3);
}

}  // namespace
}  // namespace cwlog
