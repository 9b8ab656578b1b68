#include "log/logging.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/program.h"
#include "log/contest_log.h"
#include "log/read_back.h"
#include "log/worked_calls.h"
#include "main_screen/main_loop.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

// A station with a log head on disk, logging in OPERATING at 12:34:56 on 144 CW.
class LogQsoTest : public SimProgramTest {
 protected:
  LogQsoTest() {
    s.setup.ownCall = "Q1ABC";
    s.clock.rateSlot = 5;
    SetTime("12", "34", "56");
    WriteBytes("Q1ABC.log", CrLf({"<START-OF-LOG>"}));
  }
  void SetTime(const char* hour, const char* minute, const char* second) {
    s.clock.hourText = hour;
    s.clock.minuteText = minute;
    s.clock.secondText = second;
    s.clock.nowMinuteOfDay = static_cast<uint16_t>(std::stoi(hour) * 60 + std::stoi(minute));
  }
  // Logs a QSO as the main loop does: the entry holds the call and exchange as typed.
  void Log(const char* call, const char* received, const char* sent = "000017") {
    program.state.entry.callEntry = call;
    program.state.entry.exchangeEntry = received;
    program.state.setup.sentExchange = sent;
    LogQso(program);
  }
};

TEST_F(LogQsoTest, AppendsTheLineAndCountsTheQso) {
  Log("Q2XYZ", "5912");
  EXPECT_EQ(
      FileBytes("Q1ABC.log"),
      CrLf({"<START-OF-LOG>", "AUG.02.2002  144  CW  12:34:56  Q2XYZ      000 017   059 012   1"}));
  EXPECT_EQ(s.entry.exchangeEntry.str(), "059012");
  EXPECT_EQ(s.entry.callEntry.str(), "Q2XYZ     ");
  EXPECT_EQ(s.log.qsos.counters().qsoCountByBandMode[7][1], 1);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByMode[1], 1);
  EXPECT_EQ(s.log.qsos.counters().pointsByBand[7], 1);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 1);
  EXPECT_EQ(s.clock.rateSlots[5], 6);
  ASSERT_EQ(s.log.qsos.qsoCount(), 1);
  EXPECT_EQ(s.log.qsos.record(1).str(),
            "AUG.02144CW123456Q2XYZ     000017059012"
            "1.2002");
  EXPECT_EQ(s.log.qsos.qsoTime(1), 12 * 60 + 34);
  EXPECT_EQ(s.workedCalls.IndexTime(s.workedCalls.FindIndexEntry(PadCall("Q2XYZ"))), 754);
}

TEST_F(LogQsoTest, ADupeOnAnotherBandAndModeIsCountedButScoresNothing) {
  Log("Q2XYZ", "7");
  program.state.setup.band = 8;
  program.state.setup.mode = 3;
  SetTime("12", "38", "00");
  Log("Q2XYZ", "12?", "007018");
  EXPECT_EQ(
      FileBytes("Q1ABC.log"),
      CrLf({"<START-OF-LOG>", "AUG.02.2002  144  CW  12:34:56  Q2XYZ      000 017   000 007   1",
            "AUG.02.2002  432  FM  12:38:00  Q2XYZ      007 018   001 02?   -"}));
  EXPECT_EQ(s.log.qsos.counters().qsoCountByBandMode[8][3], 1);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByMode[3], 1);
  EXPECT_EQ(s.log.qsos.counters().pointsByBand[8], 0);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 1);
  EXPECT_EQ(s.clock.rateSlots[5], 12);
  EXPECT_EQ(s.log.qsos.record(2).str(), "AUG.02432FM123800Q2XYZ     00701800102?-.2002");
}

TEST_F(LogQsoTest, WriteLogKeepsTheRateSlotsAndAnUnknownBandCountsOnlyPerModeAndInTheTotal) {
  program.state.setup.runMode = RunMode::kWriteLog;
  program.state.setup.band = kUnknownBand;
  Log("Q2XYZ", "123456");
  EXPECT_EQ(s.clock.rateSlots[5], 0);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByMode[1], 1);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 1);
  for (int band = 1; band <= kBandCount; ++band)
    EXPECT_EQ(s.log.qsos.counters().pointsByBand[band], 0);
  EXPECT_NE(FileBytes("Q1ABC.log").find("  ?    CW  "), std::string::npos);
}

// The log deleted while the program runs: the next QSO writes it anew from memory, head and every
// QSO, so that the next start finds the station and reads them all back.
TEST_F(LogQsoTest, ALogDeletedDuringTheRunIsWrittenAnewWithEveryQso) {
  Log("Q2XYZ", "5912");
  std::filesystem::remove(sim.directory() + "/Q1ABC.log");
  sim.Press(keys::kEnter);  // the message that says so
  Log("Q3XYZ", "5913", "012018");
  std::vector<std::string> expected = LogHeadLines(program);
  expected.push_back("AUG.02.2002  144  CW  12:34:56  Q2XYZ      000 017   059 012   1");
  expected.push_back("AUG.02.2002  144  CW  12:34:56  Q3XYZ      012 018   059 013   1");
  std::vector<std::string> lines;
  ASSERT_TRUE(sim.files().ReadLines("Q1ABC.log", &lines).ok());
  EXPECT_EQ(lines, expected);
}

// However many QSOs the log holds, the next one is a record like the first: shown, judged,
// counted and written.
TEST_F(LogQsoTest, TheQsoAfterTheTwoThousandthIsStoredJudgedAndWritten) {
  std::string old;
  for (const std::string& line : LogHeadLines(program)) old += line + "\r\n";
  for (int i = 0; i < 2000; ++i) {
    old += FormatQsoLine("AUG.02.2002", "144", "CW", "11:00:00", "Q" + std::to_string(20000 + i),
                         "001002", "003004", "1") +
           "\r\n";
  }
  WriteBytes("Q1ABC.log", old);
  s.log.logExists = true;
  ReadBackLog(program);
  ASSERT_EQ(s.log.qsos.qsoCount(), 2000);
  SetTime("12", "34", "56");
  Log("Q2XYZ", "1");
  Log("Q20000", "2");  // the first station of the log, worked again long after
  Log("Q2XYZ", "3");   // within the dupe period
  EXPECT_EQ(s.log.qsos.qsoCount(), 2003);
  EXPECT_EQ(RecordPart(s.log.qsos.record(2001), 18, 10), "Q2XYZ     ");
  EXPECT_EQ(RecordPart(s.log.qsos.record(2003), 40, 1), "-");
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 2002);
  std::vector<std::string> lines = LogLines();
  EXPECT_EQ(lines.back(), "AUG.02.2002  144  CW  12:34:56  Q2XYZ      000 017   000 003   -");
}

TEST_F(LogQsoTest, AFullDiskEndsTheProgramWithTheLostQsoAndKeepsTheEarlierOnes) {
  Log("Q2XYZ", "5912");
  Log("Q3XYZ", "5913", "012018");
  // Taken before the failure, so the comparison at the end also catches part of a line left behind
  // by the failed append.
  std::string before = FileBytes("Q1ABC.log");
  sim.FailFileOperations(FileOp::kAppend, "Q1ABC.log", ENOSPC);
  try {
    Log("Q4XYZ", "5914", "013019");
    FAIL() << "the program went on";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
    EXPECT_NE(exit.message.find("Q1ABC.log"), std::string::npos) << exit.message;
    EXPECT_NE(exit.message.find(std::strerror(ENOSPC)), std::string::npos) << exit.message;
    // The message carries the whole completed line, since the log does not have it.
    EXPECT_NE(exit.message.find("AUG.02.2002  144  CW  12:34:56  Q4XYZ      013 019   059 014   1"),
              std::string::npos)
        << exit.message;
  }
  EXPECT_EQ(FileBytes("Q1ABC.log"), before);
  // Guards the comparison above, which two empty strings would also pass.
  EXPECT_NE(before.find("Q3XYZ"), std::string::npos);
}

// TRAINING compares the QSO with the simulated caller before the call is filled with blanks.
class TrainingLogQsoTest : public LogQsoTest {
 protected:
  TrainingLogQsoTest() {
    program.state.setup.runMode = RunMode::kTraining;
    program.state.setup.band = 3;
    program.state.clock.hourText = "14";
    program.state.clock.minuteText = "05";
    program.state.qso.trainingCaller.expectedCall = "Q1ABC";
    program.state.qso.trainingCaller.expectedExchange = "045123";
  }
  // Logs a QSO as the main loop does in TRAINING: the mistake lines, then the QSO.
  void Log(const char* call, const char* received, const char* sent = "000017") {
    // Hides the base helper of the same name, so the tests of this fixture go through
    // LogEnteredQso.
    program.state.entry.callEntry = call;
    program.state.entry.exchangeEntry = received;
    program.state.setup.sentExchange = sent;
    LogEnteredQso(program);
  }
};

// The list is missing here, as when it was deleted during the run: the first line brings the head.
TEST_F(TrainingLogQsoTest, WritesTheCallLineBeforeTheExchangeLine) {
  Log("Q1ABD", "45", "001005");
  Log("Q1ABC", "45123", "001006");  // copied right once completed: nothing
  EXPECT_EQ(FileBytes("Q1ABC.ubn"),
            CrLf({"Contest: RF VHF CHAMPIONSHIP", "         Q1ABC mistakes list", "",
                  "BAND MODE UT STATION SENT RCVD  Mistakes:", "",
                  "7   CW 14:05 Q1ABD 001005 004005   Bad call: Q1ABC is correct",
                  "7   CW 14:05 Q1ABD 001005 004005   Q1ABC sent 045123"}));
  EXPECT_EQ(program.state.log.qsos.qsoCount(), 2);
}

// The exchange is right and only the call is wrong, which is enough to make the program append to
// the list and meet the failure. With a correct call nothing would be written there.
TEST_F(TrainingLogQsoTest, AListThatCannotBeOpenedIsSkippedButAFullDiskIsFatal) {
  sim.FailFileOperations(FileOp::kAppend, "Q1ABC.ubn", EACCES);
  Log("Q1ABD", "045123");
  EXPECT_NE(FileBytes("Q1ABC.log").find("Q1ABD"), std::string::npos);

  sim.FailFileOperations(FileOp::kAppend, "Q1ABC.ubn", ENOSPC);
  EXPECT_THROW(Log("Q1ABD", "045123"), ProgramExit);
}

}  // namespace
}  // namespace cwlog
