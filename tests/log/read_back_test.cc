#include "log/read_back.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "log/logging.h"
#include "log/rewrite_log.h"
#include "log/summary.h"
#include "log/worked_calls.h"
#include "main_screen/loop_fixture.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

const std::string kDashes(65, '-');

std::string OldHead() {
  return CrLf({"<START-OF-HEAD>", "Contest  : OLD CONTEST", "Station  : Q1ABC", "<END-OF-HEAD>",
               kDashes, "DATE        BAND MODE  UT       STATION    SENT      RCVD     PTS",
               kDashes, "<START-OF-LOG>"});
}

// The head the fresh log gets from the current setup, as bytes.
std::string FreshHead(Program& program) {
  std::string bytes;
  for (const std::string& line : LogHeadLines(program)) bytes += line + "\r\n";
  return bytes;
}

class ReadBackLogTest : public SimProgramTest {
 protected:
  ReadBackLogTest() {
    s.setup.ownCall = "Q1ABC";
    s.station.contestName = "NEW CONTEST";
    s.log.logExists = true;
    s.setup.sentExchange = "005009";
    s.setup.serialNumber = 9;
  }
  std::vector<std::string> IndexCalls() const {
    std::vector<std::string> calls;
    const WorkedCallIndex& index = program.state.workedCalls;
    for (int i = 1; i <= index.indexCount(); ++i) calls.push_back(std::string(index.IndexCall(i)));
    return calls;
  }
  uint16_t TimeOf(const char* call) const {
    const WorkedCallIndex& index = program.state.workedCalls;
    return index.IndexTime(static_cast<std::size_t>(index.FindIndexEntry(PadCall(call))));
  }
};

// A log edited by hand and closed by a quit, with CR LF and LF line ends mixed; each QSO line
// with what the fresh log must hold for it ("" where the line is left out).
struct OddLine {
  const char* old;
  const char* rewritten;
};
const OddLine kOddLines[] = {
    {"AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1",
     "AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1"},
    // No seconds.
    {"AUG.02.2002  144  CW  12:36     Q2BBB      012 018   059 013   1",
     "AUG.02.2002  144  CW  12:36:00  Q2BBB      012 018   059 013   1"},
    // Three minutes after the first QSO with the same call: a dupe, whatever the file said.
    {"AUG.02.2002  144  CW  12:37:00  Q2AAA      013 019   059 014   1",
     "AUG.02.2002  144  CW  12:37:00  Q2AAA      013 019   059 014   -"},
    // One-group exchanges, and points the file had wrong.
    {"AUG.02.2002  432  SB  12:40:00  Q2CCC      014020    015016   -",
     "AUG.02.2002  432  SB  12:40:00  Q2CCC      014 020   015 016   1"},
    // No such band: the text typed by hand stays.
    {"AUG.02.2002  10   FM  12:41:00  Q2DDD      016 021   123 456   1",
     "AUG.02.2002  10   FM  12:41:00  Q2DDD      016 021   123 456   1"},
    // A mode that is not C, S or F is CW.
    {"AUG.02.2002  7    XX  12:42:00  Q2EEE      456 022   007 008   1",
     "AUG.02.2002  7    CW  12:42:00  Q2EEE      456 022   007 008   1"},
    // A '?' typed in the exchange stays where it was logged.
    {"AUG.02.2002  144  CW  12:43:00  Q2FFF      008 023   001 02?   1",
     "AUG.02.2002  144  CW  12:43:00  Q2FFF      008 023   001 02?   1"},
    // A sent exchange of two digits alone.
    {"AUG.03.2002  144  CW  12:44:00  Q2GGG      17        102 024   1",
     "AUG.03.2002  144  CW  12:44:00  Q2GGG      001 007   102 024   1"},
    // A date that is no month name: the QSO keeps the date of the line before.
    {"03.08.2002   144  CW  12:45:00  Q2HHH      024 025   201 202   1",
     "AUG.03.2002  144  CW  12:45:00  Q2HHH      024 025   201 202   1"},
    // A QSO line whose call and exchanges were erased: not read.
    {"AUG.03.2002  144  CW  12:46:00                              Q2", ""},
    {"AUG.03.2002  144  CW  12:50:00  Q2III      202 026   301 302   1",
     "AUG.03.2002  144  CW  12:50:00  Q2III      202 026   301 302   1"},
};

const char* const kOperatorNote =
    "Operator note: the rotator stuck at 12:40, all QSOs after that by ear";

std::string HandEditedLog() {
  std::string bytes = OldHead();
  bool lf = false;
  for (const OddLine& line : kOddLines) {
    bytes += std::string(line.old) + (lf ? "\n" : "\r\n");
    lf = !lf;
  }
  bytes += "\r\n" + std::string(kOperatorNote) + "\n";
  bytes += CrLf({"<END-OF-LOG>", "", "BAND    CW    SB    FM   PTS", "144     7     0     0     6",
                 "TOTAL SCORE:   9", "<END-OF-FILE>"});
  return bytes + "\n\n";
}

TEST_F(ReadBackLogTest, RewritesAHandEditedLogAndCarriesOnFromItsLastQso) {
  s.workedCalls.InsertIndexEntry(PadCall("Q2ZZZ"), kNeverWorked);  // from the station list
  s.workedCalls.InsertIndexEntry(PadCall("Q9OLD"), 100);           // stale: must go
  const std::string old = HandEditedLog();
  WriteBytes("Q1ABC.log", old);
  WriteBytes("Q1ABC.bak", "an older backup\r\n");
  sim.Type("abc");                  // typed while the log is read: discarded
  sim.PressAt(1000, keys::kEnter);  // answers the report of the line not read
  sim.PressAt(1001, keys::kEnter);  // and the notice of the QSO on band 10
  ReadBackLog(program);

  std::string expected = FreshHead(program);
  for (const OddLine& line : kOddLines) {
    if (*line.rewritten != '\0') expected += std::string(line.rewritten) + "\r\n";
  }
  EXPECT_EQ(FileBytes("Q1ABC.log"), expected);
  EXPECT_EQ(FileBytes("Q1ABC.bak"), old);
  // The QSO line that cannot be read, and the note among the QSO lines, which is none.
  EXPECT_EQ(FileBytes("Q1ABC.unread"),
            CrLf({"Set aside at 2002-08-02 12:00:00 UTC: lines of Q1ABC.log that could not be "
                  "read back",
                  kOddLines[9].old, kOperatorNote}));
  EXPECT_TRUE(sim.ScriptEmpty());

  EXPECT_EQ(s.log.qsos.qsoCount(), 10);
  EXPECT_EQ(s.log.qsos.record(1).str(),
            "AUG.02144CW123456Q2AAA     000017059012"
            "1.2002");
  EXPECT_EQ(s.log.qsos.record(5).str(),
            "AUG.0210 FM124100Q2DDD     016021123456"
            "1.2002");
  EXPECT_EQ(s.log.qsos.record(10).str(),
            "AUG.03144CW125000Q2III     202026301302"
            "1.2002");
  EXPECT_EQ(s.log.qsos.qsoTime(10), 12 * 60 + 50);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByBandMode[7][1], 7);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByBandMode[8][2], 1);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByBandMode[3][1], 1);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByMode[1], 8);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByMode[2], 1);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByMode[3], 1);
  EXPECT_EQ(s.log.qsos.counters().pointsByBand[7], 6);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 9);
  EXPECT_EQ(IndexCalls(),
            (std::vector<std::string>{"Q2AAA     ", "Q2BBB     ", "Q2CCC     ", "Q2DDD     ",
                                      "Q2EEE     ", "Q2FFF     ", "Q2GGG     ", "Q2HHH     ",
                                      "Q2III     ", "Q2ZZZ     "}));
  EXPECT_EQ(TimeOf("Q2AAA"), 12 * 60 + 37);
  EXPECT_EQ(TimeOf("Q2ZZZ"), kNeverWorked);

  EXPECT_EQ(s.log.lastLoggedCall.str(), "Q2III");  // as logging leaves it: '@' keys no blanks
  EXPECT_EQ(s.log.lastSentExchange.str(), "202026");
  EXPECT_EQ(s.setup.passOnGroup.str(), "302");
  EXPECT_EQ(s.setup.serialNumber, 27);
  EXPECT_EQ(s.clock.lastQsoHourText.str(), "12");
  EXPECT_EQ(s.clock.lastQsoMinuteText.str(), "50");
  EXPECT_EQ(s.clock.hourText.str(), "12");
  EXPECT_EQ(s.clock.shownHour, 12);
  EXPECT_EQ(s.clock.dateText.str(), "AUG.03");
  EXPECT_EQ(s.clock.lastQsoDateText.str(), "AUG.03.2002");
  EXPECT_EQ(s.setup.band, 7);
  EXPECT_EQ(sim.Row(14, 16, 80), std::string(65, ' '));
}

// The lines of the head the start does not make itself stay as they stand in the fresh head and
// in every rewrite: the texts added after "Equipment:", "Antennae :" and "Comments :" and a line
// of the operator's own. The summary and the exports take their texts from them.
TEST_F(ReadBackLogTest, TheHeadsOwnLinesStayAsTheyStand) {
  const std::vector<std::string> own = {"Equipment: FT-1000 100W", "Antennae : 4el Yagi",
                                        "Comments : Great fun", "Category : SINGLE-OP"};
  std::vector<std::string> old = {"<START-OF-HEAD>", "Contest  : OLD CONTEST", "Station  : Q1ABC"};
  old.insert(old.end(), own.begin(), own.end());
  old.insert(old.end(), {"<END-OF-HEAD>", "<START-OF-LOG>",
                         "AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1"});
  sim.files().RewriteFile("Q1ABC.log", old);
  CheckLogHead(program);
  s.station.contestName = "NEW CONTEST";
  ReadBackLog(program);
  std::vector<std::string> head = {"<START-OF-HEAD>", "Contest  : NEW CONTEST",
                                   "Station  : Q1ABC", "Name     : ",
                                   "Team     : ",      "E-mail   : "};
  head.insert(head.end(), own.begin(), own.end());
  head.push_back("<END-OF-HEAD>");
  std::vector<std::string> fresh = FileLines("Q1ABC.log");
  ASSERT_GE(fresh.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(fresh.begin(), fresh.begin() + head.size()), head);
  WriteSummaryHead(program);
  EXPECT_EQ(FileLines("Q1ABC.sum")[5], "Equipment: FT-1000 100W");

  sim.Press(keys::kEnter);  // in case the rewrite has a word to say
  RewriteLog(program);
  EXPECT_EQ(LogHeadLines(program), std::vector<std::string>(fresh.begin(), fresh.end() - 1));
  // The next start's head check, and the exports, read the texts again.
  StationData read;
  ShortString<10> call;
  uint8_t found = 0;
  ReadLogHead(FileLines("Q1ABC.log"), read, call, found);
  EXPECT_EQ(read.equipment.str(), "FT-1000 100W");
  EXPECT_EQ(read.antennae.str(), "4el Yagi");
  EXPECT_EQ(read.comments.str(), "Great fun");
}

// A band typed by hand that is none of the eight stays as it was typed: the start names its QSOs
// and counts them in the totals only, and the next start reads the line back as itself.
TEST_F(ReadBackLogTest, AHandTypedBandStaysAsTypedAndIsNamed) {
  const std::vector<std::string> qsos = {
      "AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1",
      "AUG.02.2002  50   CW  12:35:56  Q2BBB      012 018   059 013   1",
      "AUG.02.2002  10   SB  12:36:56  Q2CCC      013 019   059 014   1"};
  WriteBytes("Q1ABC.log", OldHead() + CrLf({qsos[0], qsos[1], qsos[2]}));
  EXPECT_THROW(ReadBackLog(program), SimScriptEnded);  // the notice waits for a key
  EXPECT_EQ(sim.Row(22, 4, 77),
            FitField("2 QSOs on a band none of the eight, kept as written, in the totals only:", 74));
  EXPECT_EQ(sim.Row(23, 4, 77), FitField("50 Q2BBB 12:35:56; 10 Q2CCC 12:36:56", 74));
  const std::string fresh = FileBytes("Q1ABC.log");
  EXPECT_EQ(fresh, FreshHead(program) + CrLf({qsos[0], qsos[1], qsos[2]}));
  EXPECT_EQ(s.log.qsos.counters().qsoCountByBandMode[7][1], 1);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByMode[1], 2);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByMode[2], 1);
  EXPECT_EQ(s.log.qsos.counters().pointsByBand[7], 1);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 3);

  SimProgram next;
  next.s.setup.ownCall = "Q1ABC";
  next.s.station.contestName = "NEW CONTEST";
  next.s.log.logExists = true;
  next.WriteBytes("Q1ABC.log", fresh);
  next.sim.PressAt(1000, keys::kEnter);
  ReadBackLog(next.program);
  EXPECT_EQ(next.LogBytes(), fresh);
}

// The lines that could not be read back are kept where no later start removes them: each start
// adds its own to the ".unread" file, after a line saying when.
TEST_F(ReadBackLogTest, TellsWhereTheQsoLinesNotReadBackAreKeptOnceTheFreshLogIsWritten) {
  const std::string old = HandEditedLog();
  WriteBytes("Q1ABC.log", old);
  EXPECT_THROW(ReadBackLog(program), SimScriptEnded);  // waiting for the key
  EXPECT_EQ(sim.Row(14, 16, 71), "2 lines not read back, kept in Q1ABC.unread. Press a key");
  EXPECT_NE(FileBytes("Q1ABC.log").find("Q2III"), std::string::npos);
  EXPECT_EQ(FileBytes("Q1ABC.bak"), old);

  // Two more starts: the backup is replaced each time, the set-aside lines stay.
  const std::string broken = "AUG.03.2002  144  CW  12:47:00" + std::string(30, ' ') + "Q2JJJ";
  for (int start = 0; start < 2; ++start) {
    SimProgram next;
    next.s.setup.ownCall = "Q1ABC";
    next.s.log.logExists = true;
    next.WriteBytes("Q1ABC.log", FileBytes("Q1ABC.log") + CrLf({broken}));
    next.WriteBytes("Q1ABC.unread", FileBytes("Q1ABC.unread"));
    next.sim.PressAt(1000, keys::kEnter);
    next.sim.PressAt(1001, keys::kEnter);
    ReadBackLog(next.program);
    EXPECT_EQ(next.Row(14, 16, 70), std::string(55, ' '));
    WriteBytes("Q1ABC.log", next.FileBytes("Q1ABC.log"));
    WriteBytes("Q1ABC.unread", next.FileBytes("Q1ABC.unread"));
  }
  std::vector<std::string> unread;
  ASSERT_TRUE(sim.files().ReadLines("Q1ABC.unread", &unread).ok());
  ASSERT_EQ(unread.size(), 7u);
  EXPECT_EQ(unread[1], kOddLines[9].old);
  EXPECT_EQ(unread[2], kOperatorNote);
  EXPECT_EQ(unread[4], broken);
  EXPECT_EQ(unread[6], broken);
  EXPECT_EQ(unread[5].rfind("Set aside at ", 0), 0u) << unread[5];
}

TEST_F(ReadBackLogTest, WithoutALogWritesTheHeadAndKeepsTheSetupExchange) {
  program.state.log.logExists = false;
  ReadBackLog(program);
  EXPECT_EQ(FileBytes("Q1ABC.log"), FreshHead(program));
  EXPECT_FALSE(sim.files().Exists("Q1ABC.bak"));
  EXPECT_EQ(program.state.log.qsos.qsoCount(), 0);
  EXPECT_EQ(program.state.setup.sentExchange.str(), "005009");
  EXPECT_EQ(program.state.setup.serialNumber, 9);
  EXPECT_EQ(program.state.clock.hourText.str(), "24");
  EXPECT_EQ(program.state.clock.shownHour, 24);
}

TEST_F(ReadBackLogTest, AHeadOnlyLogKeepsTheSetupExchange) {
  WriteBytes("Q1ABC.log", OldHead());
  ReadBackLog(program);
  EXPECT_EQ(FileBytes("Q1ABC.log"), FreshHead(program));
  EXPECT_EQ(FileBytes("Q1ABC.bak"), OldHead());
  EXPECT_EQ(program.state.log.qsos.qsoCount(), 0);
  EXPECT_EQ(program.state.setup.sentExchange.str(), "005009");
  EXPECT_EQ(program.state.setup.serialNumber, 9);
}

TEST_F(ReadBackLogTest, TheDupesAreJudgedWithTheNewPeriod) {
  WriteBytes(
      "Q1ABC.log",
      OldHead() + CrLf({"AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1",
                        "AUG.02.2002  144  CW  12:37:00  Q2AAA      013 018   059 014   -"}));
  program.state.setup.dupesPeriod = 2;
  ReadBackLog(program);
  EXPECT_EQ(FileBytes("Q1ABC.log"),
            FreshHead(program) +
                CrLf({"AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1",
                      "AUG.02.2002  144  CW  12:37:00  Q2AAA      013 018   059 014   1"}));
  EXPECT_EQ(program.state.setup.passOnGroup.str(), "014");
  EXPECT_EQ(program.state.setup.serialNumber, 19);
}

// A long contest with a full station list: 2,000 listed calls Q30000 .. Q31999 fill the index,
// and the log holds 2,100 stations, some listed, some not, with a repeat (a dupe) now and then.
struct LongQso {
  std::string call;
  uint16_t minuteOfDay;
};
std::vector<LongQso> LongContest() {
  std::vector<LongQso> qsos;
  for (int i = 0; i < 2100; ++i) {
    std::string call = "Q" + std::to_string(30000 + i) + (i % 3 == 0 ? "" : "P");
    auto minute = static_cast<uint16_t>(600 + i / 4);
    qsos.push_back({call, minute});
    if (i % 100 == 5) qsos.push_back({call, minute});
  }
  return qsos;
}
// A station list of 2,000 calls, Q30000 .. Q31999, some of which the long contest works.
constexpr int kListedCalls = 2000;
void LoadLongStationList(ProgramState& s) {
  for (int i = 0; i < kListedCalls; ++i) {
    s.workedCalls.InsertIndexEntry(PadCall("Q" + std::to_string(30000 + i)), kNeverWorked);
  }
}

TEST_F(ReadBackLogTest, ALongLogWithAFullStationListIsJudgedAsItWasLogged) {
  const std::vector<LongQso> qsos = LongContest();
  // As logged: every station counts once, and every repeat is a dupe, however many stations
  // came before it.
  std::string logged;
  std::set<std::string> calls;
  {
    SimProgram live;
    LoadLongStationList(live.s);
    for (const LongQso& qso : qsos) {
      live.s.clock.nowMinuteOfDay = qso.minuteOfDay;
      logged += JudgeQso(live.s, PadCall(qso.call));
      calls.insert(qso.call);
    }
  }
  std::string expected;
  for (std::size_t q = 0; q < qsos.size(); ++q) {
    bool repeat = q > 0 && qsos[q].call == qsos[q - 1].call;
    expected += repeat ? '-' : '1';
  }
  ASSERT_EQ(logged, expected);

  std::string old = OldHead();
  for (const LongQso& qso : qsos) {
    std::string time = std::to_string(qso.minuteOfDay / 60) + ":" +
                       std::to_string(100 + qso.minuteOfDay % 60).substr(1) + ":00";
    old += FormatQsoLine("AUG.02.2002", "144", "CW", time, PadCall(qso.call).str(), "001002",
                         "003004", "1") +
           "\r\n";
  }
  WriteBytes("Q1ABC.log", old);
  LoadLongStationList(program.state);
  ReadBackLog(program);

  std::vector<std::string> lines;
  ASSERT_TRUE(sim.files().ReadLines("Q1ABC.log", &lines).ok());
  std::string readBack;
  for (const std::string& line : lines) {
    if (IsQsoLine(line)) readBack += line.back();
  }
  EXPECT_EQ(readBack, logged);
  EXPECT_EQ(program.state.log.qsos.counters().totalPoints,
            static_cast<int32_t>(std::count(logged.begin(), logged.end(), '1')));
  // The listed calls and every call worked that the list lacks.
  for (int i = 0; i < kListedCalls; ++i) calls.insert("Q" + std::to_string(30000 + i));
  EXPECT_EQ(program.state.workedCalls.indexCount(), static_cast<int>(calls.size()));
}

// The count is drawn after every line, but the terminal is shown (and the keys typed meanwhile
// thrown away) at most every 20 ms and once at the end. Each line's look at the clock stands for
// 50 us of work: 2,000 lines take 100 ms, five intervals.
TEST_F(ReadBackLogTest, ALongReadBackShowsTheScreenABoundedNumberOfTimes) {
  std::string old = OldHead();
  for (int q = 0; q < 2000; ++q) {
    std::string call = "Q" + std::to_string(2 + q % 7) + "A" + std::string(1, 'A' + q / 26 % 26) +
                       std::string(1, 'A' + q % 26);
    old += FormatQsoLine("AUG.02.2002", "144", "CW", "12:00:00", PadCall(call).str(), "001002",
                         "003004", "1") +
           "\r\n";
  }
  WriteBytes("Q1ABC.log", old);
  sim.SetWorkPerClockRead(50'000);
  int showsBefore = sim.shows();
  ReadBackLog(program);

  EXPECT_EQ(program.state.log.qsos.qsoCount(), 2000);
  EXPECT_GE(sim.shows() - showsBefore, 2);
  EXPECT_LE(sim.shows() - showsBefore, 5 + 1);
}

TEST_F(ReadBackLogTest, ALogTheHeadCheckCouldNotReadIsStillReadBackNotEmptied) {
  program.state.log.logExists = false;
  const std::string old =
      OldHead() + CrLf({"AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1"});
  WriteBytes("Q1ABC.log", old);
  ReadBackLog(program);
  EXPECT_EQ(FileBytes("Q1ABC.bak"), old);
  EXPECT_EQ(program.state.log.qsos.qsoCount(), 1);
}

// A start is cut short at each step of its file operations in turn (the step fails, as a full
// disk, a pulled cable or a kill there would end it). Whatever step it was, the complete log
// stands under its own name: the old one, or the fresh one once that was put in place; and the
// backup is the older backup or a whole copy of the old log. Once no step fails, the read-back
// ends normally. Both with hard links and on a file system without them (the backup is a copy).
TEST(ReadBackFaultTest, AFailureAtAnyStepLeavesTheWholeLogUnderItsName) {
  const std::string old =
      OldHead() + CrLf({"AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1",
                        "AUG.02.2002  144  CW  12:46:00" + std::string(30, ' ') + "Q2",
                        "AUG.02.2002  144  CW  12:50:00  Q2BBB      012 018   001 02?   1"});
  const std::string olderBackup = "an older backup\r\n";
  for (bool links : {true, false}) {
    std::string fresh;
    int steps = 0;
    for (int failing = 1;; ++failing) {
      SimProgram run;
      run.s.setup.ownCall = "Q1ABC";
      run.s.log.logExists = true;
      run.WriteBytes("Q1ABC.log", old);
      run.WriteBytes("Q1ABC.bak", olderBackup);
      int step = 0;
      run.sim.files().SetFaultHook([&](FileOp op, const std::string&) {
        if (!links && op == FileOp::kLink) return EPERM;  // no hard links here
        return ++step == failing ? EIO : 0;
      });
      run.sim.PressAt(1000, keys::kEnter);  // the notice of the line not read back
      bool stopped = false;
      try {
        ReadBackLog(run.program);
      } catch (const ProgramExit& exit) {
        stopped = true;
        EXPECT_NE(exit.code, 0);
        EXPECT_NE(exit.message.find(std::strerror(EIO)), std::string::npos) << exit.message;
      }
      const std::string log = run.FileBytes("Q1ABC.log");
      const std::string backup = run.FileBytes("Q1ABC.bak");
      if (!stopped) {
        fresh = log;
        steps = failing - 1;
        EXPECT_NE(fresh.find("001 02?"), std::string::npos);
        EXPECT_EQ(backup, old);
        break;
      }
      EXPECT_EQ(log, old) << "links " << links << ", step " << failing << " failed";
      EXPECT_TRUE(backup == olderBackup || backup == old) << "step " << failing;
      ASSERT_LT(failing, 50) << "the read-back never ended";
    }
    // Reading, the backup, the lines set aside and the fresh log each took their steps.
    EXPECT_GE(steps, 8) << "links " << links;
    EXPECT_NE(fresh, old);
  }
}

using RestoreLogTest = SimProgramTest;

// A start that finds the backup but no log (the log was removed by hand, or lost to a crash of
// an older version) never goes on with an empty log: the backup is put back under the log's
// name, the operator is told, and the backup stays.
TEST_F(RestoreLogTest, ABackupWithoutALogIsRestoredBeforeTheHeadIsRead) {
  const std::string old =
      CrLf({"<START-OF-HEAD>", "Contest  : OLD CONTEST", "Station  : Q1ABC", "Name     : Anna",
            "<END-OF-HEAD>", "<START-OF-LOG>",
            "AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1"});
  program.state.setup.ownCall = "Q1ABC";
  WriteBytes("Q1ABC.bak", old);
  sim.SetIdleLimit(0);
  EXPECT_THROW(CheckLogHead(program), SimScriptEnded) << "the notice waits for a key";
  EXPECT_EQ(sim.Row(22, 4, 71),
            "Q1ABC.log was missing: it is restored from Q1ABC.bak, which is kept.");
  EXPECT_EQ(FileBytes("Q1ABC.log"), old);

  sim.Type(" ");
  program.state.log.logExists = false;
  CheckLogHead(program);
  EXPECT_TRUE(program.state.log.logExists);
  EXPECT_EQ(program.state.station.operatorName.str(), "Anna");
  ReadBackLog(program);
  EXPECT_EQ(program.state.log.qsos.qsoCount(), 1);
  EXPECT_EQ(FileBytes("Q1ABC.bak"), old);
}

// The log removed while the setup dialog was open: the read-back restores it from the backup
// too, instead of writing a fresh empty log that the next start would copy over the backup.
TEST_F(RestoreLogTest, ALogRemovedAfterTheHeadCheckIsRestoredByTheReadBack) {
  const std::string old =
      OldHead() + CrLf({"AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1"});
  program.state.setup.ownCall = "Q1ABC";
  program.state.log.logExists = true;
  WriteBytes("Q1ABC.bak", old);
  sim.Type(" ");
  ReadBackLog(program);
  EXPECT_EQ(program.state.log.qsos.qsoCount(), 1);
  EXPECT_NE(FileBytes("Q1ABC.log").find("Q2AAA"), std::string::npos);
  EXPECT_EQ(FileBytes("Q1ABC.bak"), old);
}

// Lines that used to end the start-up with an internal error, after the log had been moved
// away, or that the fresh log held in a form the next start read differently: each is read back
// (or set aside), the start goes on from the last QSO, and the next start reads the fresh log
// back as itself.
TEST(ReadBackOddLinesTest, OddLinesAreReadBackAndTheFreshLogReadsBackAsItself) {
  const struct {
    const char* what;
    std::string line;
    std::string rewritten;  // "" when the line is set aside
    const char* passOnGroup;
    const char* nextSent;
  } kCases[] = {
      {"received ??????", "AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   ??? ???   1",
       "AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   ??? ???   1", "???", "???018"},
      // The call is its first token: what follows a blank in its ten columns is the exchange.
      {"hand-written, past 55 columns",
       "AUG.02.2002  144  CW  12:40:00  Q1XYZ 599 019" + std::string(15, ' '),
       "AUG.02.2002  144  CW  12:40:00  Q1XYZ      599 019             1", "000", "000020"},
      // The points stand where the received exchange would: they are no exchange.
      {"no received exchange",
       "AUG.02.2002  144  CW  12:41:00  Q2BBB      005 021" + std::string(10, ' '),
       "AUG.02.2002  144  CW  12:41:00  Q2BBB      005 021             1", "000", "000022"},
      {"no exchanges at all", "AUG.02.2002  144  CW  12:42:00  Q2CCC" + std::string(25, ' ') + "x",
       "AUG.02.2002  144  CW  12:42:00  Q2CCC                          1", "000", "005009"},
      {"only a time", "AUG.02.2002  144  CW  12:43:00" + std::string(30, ' '), "", "000", "005009"},
      {"a time not in two-digit parts",
       "AUG.02.2002  144  CW  1:2:3     Q2DDD      000 017   059 012   1",
       "AUG.02.2002  144  CW  01:02:03  Q2DDD      000 017   059 012   1", "012", "012018"},
      // What the log editor stored as typed stays for the operator to see and correct.
      {"a time typed with letters",
       "AUG.02.2002  144  CW  AB:01:15  Q2DDD      000 017   059 012   1",
       "AUG.02.2002  144  CW  AB:01:15  Q2DDD      000 017   059 012   1", "012", "012018"},
      // A first token with a ':' would put the fresh line's first ':' before column 19.
      {"a first token with a colon",
       std::string(17, ' ') + "AB:CD  144  CW  12:44:00  Q2EEE      000 017   059 012   1",
       "AUG.02.2002  144  CW  12:44:00  Q2EEE      000 017   059 012   1", "012", "012018"},
      {"a date of ten characters", "AUG.2.2002 144  CW  12:45:00  Q2FFF      000 017   059 012   1",
       "AUG.2.2002   144  CW  12:45:00  Q2FFF      000 017   059 012   1", "012", "012018"},
      // The empty sent exchange stays empty at the next start: the received one is not taken for
      // it.
      {"two lines run together",
       "AUG.02.2002  432  FM  23:59:59  144  CW  12:34:56  Q1ABC      00       ",
       "AUG.02.2002  432  FM  23:59:59  144                  123 456   1", "000", "005009"},
      // No date: "144" is taken for it, the band is "CW", kept as the text of a band none of
      // the eight, the time is skipped after it.
      {"no date", "             144  CW  12:34:56  Q2GGG      000 017   059 012   1",
       "AUG.02.2002  CW   CW  00:00:00  017        059 012   000 001   1", "001", "001013"},
  };
  for (const auto& c : kCases) {
    std::string fresh;
    for (int start = 1; start <= 2; ++start) {
      SimProgram run;
      run.s.setup.ownCall = "Q1ABC";
      run.s.log.logExists = true;
      run.s.setup.sentExchange = "005009";
      run.s.setup.serialNumber = 9;
      run.WriteBytes("Q1ABC.log", start == 1 ? OldHead() + CrLf({c.line}) : fresh);
      run.sim.PressAt(1000, keys::kEnter);
      ASSERT_NO_THROW(ReadBackLog(run.program)) << c.what;
      if (start == 2) {
        EXPECT_EQ(run.LogBytes(), fresh) << c.what << ": read back as itself";
        EXPECT_FALSE(run.sim.files().Exists("Q1ABC.unread")) << c.what;
        continue;
      }
      fresh = run.LogBytes();
      std::vector<std::string> lines;
      ASSERT_TRUE(run.sim.files().ReadLines("Q1ABC.log", &lines).ok());
      EXPECT_EQ(lines.back(), c.rewritten.empty() ? "<START-OF-LOG>" : c.rewritten) << c.what;
      EXPECT_EQ(run.s.setup.passOnGroup.str(), c.passOnGroup) << c.what;
      EXPECT_EQ(run.s.setup.sentExchange.str(), c.nextSent) << c.what;
      EXPECT_EQ(run.sim.files().Exists("Q1ABC.unread"), c.rewritten.empty()) << c.what;
    }
  }
}

// QSOs logged through the entry line, '?' in the received exchanges included, are read back at
// the next start to the very same bytes, and the run goes on with the exchange the live run would
// have sent next.
class LoggedAndReadBackTest : public MainLoopTest {};

TEST_F(LoggedAndReadBackTest, EveryLoggedLineIsReadBackAsItWasLogged) {
  sim.SetStart({2002, 8, 2}, {23, 58, 40, 0});
  sim.SetIdleLimit(0);
  StartMainLoop();
  sim.Type("q2abc\r12?\r");  // 001 02?, then sent 02? 043
  sim.TypeAt(30000, "q3xyz\r??????\r");
  sim.TypeAt(60000, "q4?b/p\r5\r");  // a '?' and a '/' in the call
  sim.TypeAt(90000, "q5aaa\r1?3?5\r");
  RunUntilScriptEnds();
  ASSERT_EQ(s.log.qsos.qsoCount(), 4);
  const std::string logged = LogBytes();
  ASSERT_NE(logged.find("Q2ABC      000 042   001 02?   1"), std::string::npos) << logged;
  ASSERT_NE(logged.find("Q3XYZ      02? 043   ??? ???   1"), std::string::npos) << logged;
  ASSERT_NE(logged.find("Q5AAA      005 045   01? 3?5   1"), std::string::npos) << logged;

  SimProgram readBack;
  readBack.s.setup.ownCall = s.setup.ownCall;
  readBack.s.log.logExists = true;
  readBack.WriteBytes(LogFileName(readBack.s.setup), logged);
  ReadBackLog(readBack.program);
  EXPECT_EQ(readBack.LogBytes(), logged);
  EXPECT_EQ(readBack.s.setup.passOnGroup.str(), s.setup.passOnGroup.str());
  EXPECT_EQ(readBack.s.setup.serialNumber, s.setup.serialNumber);
  EXPECT_EQ(readBack.s.setup.sentExchange.str(), s.setup.sentExchange.str());
  EXPECT_EQ(readBack.s.setup.sentExchange.str(), "3?5046");
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(readBack.s.log.qsos.record(static_cast<std::size_t>(i)).str(),
              s.log.qsos.record(static_cast<std::size_t>(i)).str());
  }
}

// The band of the last QSO read back becomes the current band only when it is one of the eight
// real bands; a band the read-back did not recognise leaves the band of the setup.
TEST(ReadBackBandTest, TheLastLinesBandBecomesCurrentOnlyWhenItIsReal) {
  const struct {
    const char* lastBand;
    int8_t setupBand;
    int8_t current;
  } kCases[] = {{"432", 3, 8}, {"10 ", 3, 3}, {"?  ", 5, 5}, {"1.8", 7, 1}};
  for (const auto& c : kCases) {
    SimProgram run;
    run.s.setup.ownCall = "Q1ABC";
    run.s.log.logExists = true;
    run.s.setup.band = c.setupBand;
    run.WriteBytes(
        "Q1ABC.log",
        OldHead() + CrLf({"AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1",
                          "AUG.02.2002  " + std::string(c.lastBand) +
                              "  CW  12:35:56  Q2BBB      012 018   059 013   1"}));
    run.sim.PressAt(1000, keys::kEnter);  // the notice of a band none of the eight
    ReadBackLog(run.program);
    EXPECT_EQ(run.s.setup.band, c.current) << c.lastBand;
  }
}

TEST(ParseLogLineTest, SkipTokenRemovesTheTokenAndTheBlanksAfterIt) {
  const struct {
    const char* before;
    const char* after;
  } kCases[] = {{"AUG.02.2002  144", "144"}, {"144", ""}, {"", ""}, {"CW   ", ""}, {"a b", "b"}};
  for (const auto& c : kCases) {
    std::string line = c.before;
    SkipToken(line);
    EXPECT_EQ(line, c.after) << c.before;
  }
}

TEST(ParseLogLineTest, AQsoLineIsLongerThan55WithItsFirstColonAtColumn19OrLater) {
  const std::string tail(50, 'x');
  EXPECT_TRUE(IsQsoLine("AUG.02.2002  144  C:" + tail));  // ':' at column 20
  EXPECT_TRUE(IsQsoLine("AUG.02.2002  144  :" + tail));   // column 19
  EXPECT_FALSE(IsQsoLine("AUG.02.2002  144 :" + tail));   // column 18
  EXPECT_FALSE(IsQsoLine(std::string(70, 'x')));          // no colon
  EXPECT_FALSE(IsQsoLine("AUG.02.2002  144  CW  12:34:56  Q1ABC      000 017"));
}

}  // namespace
}  // namespace cwlog
