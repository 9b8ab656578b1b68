// The log on disk is what the screen shows, whatever happens to the file while the program runs:
// deleted, renamed, replaced by another file or a link, cut shorter, or left without a correction
// whose backup could not be made; and whatever way the program ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/program.h"
#include "log/contest_log.h"
#include "log/log_line.h"
#include "log/summary.h"
#include "main_screen/loop_fixture.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

namespace fs = std::filesystem;

class LogOnDiskTest : public MainLoopTest {
 protected:
  LogOnDiskTest() {
    sim.SetIdleLimit(0);
    StartMainLoop();
  }
  std::string Path(const std::string& name) const { return sim.directory() + "/" + name; }
  // A QSO typed as the operator types it: call, Enter, exchange, Enter.
  void TypeQso(const std::string& call, const std::string& exchange) {
    sim.Type(call + "\r" + exchange + "\r");
  }
  // Runs the main loop over the keys typed; the program must not end.
  void Run() { RunUntilScriptEnds(); }
  // Runs the main loop over the keys typed until the program ends, and returns how.
  ProgramExit RunToTheEnd() {
    sim.SetIdleLimit(60000);  // the quit's pause
    try {
      for (;;) RunMainIteration(program);
    } catch (const ProgramExit& exit) {
      return exit;
    } catch (const SimScriptEnded&) {
      std::string screen;
      for (int row = 1; row <= 25; ++row) screen += sim.Row(row) + "\n";
      ADD_FAILURE() << "the program waits for a key:\n" << screen;
    }
    return {};
  }
  // The QSO lines of a log file, from column 33 (call, exchanges, points).
  std::vector<std::string> QsosOf(const std::string& name) {
    std::vector<std::string> lines, qsos;
    sim.files().ReadLines(name, &lines);
    for (const std::string& line : lines) {
      if (IsQsoLine(line)) qsos.push_back(line.substr(32));
    }
    return qsos;
  }
  // Keeps the red message in the log window's area as it first shows, for a look afterwards.
  void WatchMessages() {
    sim.SetShowHook([this] {
      if (message_.empty() && sim.Foreground(4, 10) == kRed) message_ = sim.Row(10, 3, 50);
    });
  }
  std::string message_;
};

const std::string kAaa = "Q2AAA      000 042   000 005   1";
const std::string kBbb = "Q2BBB      005 043   000 006   1";
const std::string kCcc = "Q2CCC      006 044   000 007   1";

// What may happen to the log by hand between two QSOs, and what the program finds there.
struct Change {
  const char* name;
  std::function<void(const std::string& directory)> make;
  const char* message;  // the first row of the message in the log window
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

const Change kChanges[] = {
    {"Deleted", [](const std::string& d) { fs::remove(d + "/OK1XYZ.log"); },
     " OK1XYZ.log had been deleted or renamed"},
    {"Renamed", [](const std::string& d) { fs::rename(d + "/OK1XYZ.log", d + "/renamed.log"); },
     " OK1XYZ.log had been deleted or renamed"},
    {"ReplacedByAnotherFile",
     [](const std::string& d) {
       std::ofstream(d + "/other.log") << "another file\r\n";
       fs::rename(d + "/other.log", d + "/OK1XYZ.log");
     },
     " OK1XYZ.log had been replaced or cut short"},
    {"ReplacedByALink",
     [](const std::string& d) {
       fs::rename(d + "/OK1XYZ.log", d + "/target.log");
       fs::create_symlink("target.log", d + "/OK1XYZ.log");
     },
     " OK1XYZ.log had been replaced or cut short"},
    {"CutShorter", [](const std::string& d) { fs::resize_file(d + "/OK1XYZ.log", 10); },
     " OK1XYZ.log had been replaced or cut short"},
};

class LogChangedTest : public LogOnDiskTest, public ::testing::WithParamInterface<Change> {};

// The next QSO finds that the file under the log's name is not the log in use: the whole log is
// written anew from memory, this QSO in it, and the operator is told; the backup, any file the
// log became and the file a link names are left alone.
TEST_P(LogChangedTest, TheNextQsoWritesTheWholeLogAnew) {
  TypeQso("Q2AAA", "5");
  TypeQso("Q2BBB", "6");
  Run();
  GetParam().make(sim.directory());
  const std::string target = FileBytes("target.log"), renamed = FileBytes("renamed.log");
  WatchMessages();
  TypeQso("Q2CCC", "7");
  sim.Press(keys::kEnter);  // the message is read
  Run();
  EXPECT_EQ(message_, FitField(GetParam().message, 48));
  EXPECT_EQ(QsosOf("OK1XYZ.log"), (std::vector<std::string>{kAaa, kBbb, kCcc}));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path("OK1XYZ.log"))));
  EXPECT_EQ(LogLines().front(), "<START-OF-HEAD>");
  EXPECT_FALSE(sim.files().Exists("OK1XYZ.bak"));
  EXPECT_EQ(FileBytes("target.log"), target);
  EXPECT_EQ(FileBytes("renamed.log"), renamed);
  // The QSO after it is appended to the log written anew, with no message.
  message_.clear();
  TypeQso("Q2DDD", "8");
  Run();
  EXPECT_EQ(message_, "");
  EXPECT_EQ(QsosOf("OK1XYZ.log").size(), 4u);
}

// Quit at once after the change: the quit writes the log anew before its closing block, and says
// so once the terminal is back; the score table counts every QSO.
TEST_P(LogChangedTest, TheQuitWritesTheWholeLogAnew) {
  TypeQso("Q2AAA", "5");
  TypeQso("Q2BBB", "6");
  Run();
  GetParam().make(sim.directory());
  sim.Press(keys::kAltX);
  sim.Type("y");
  ProgramExit exit = RunToTheEnd();
  EXPECT_EQ(exit.code, 0);
  EXPECT_NE(exit.message.find("the log was written anew from memory, with all 2 QSOs"),
            std::string::npos)
      << exit.message;
  EXPECT_EQ(QsosOf("OK1XYZ.log"), (std::vector<std::string>{kAaa, kBbb}));
  std::vector<std::string> lines = LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "FINAL SCORE:                   2"), lines.end());
}

INSTANTIATE_TEST_SUITE_P(ByHand, LogChangedTest, ::testing::ValuesIn(kChanges),
                         [](const auto& param) { return std::string(param.param.name); });

// A signal or a closed terminal while the log is gone: the way out writes it anew.
TEST_F(LogOnDiskTest, AWayOutWritesAGoneLogAnew) {
  TypeQso("Q2AAA", "5");
  Run();
  fs::remove(Path("OK1XYZ.log"));
  sim.DoAt(sim.nowMs() + 500, [] { throw ProgramExit{128 + SIGTERM, "cwlog: ended by SIGTERM"}; });
  ProgramExit exit = RunToTheEnd();
  EXPECT_EQ(exit.code, 128 + SIGTERM);
  EXPECT_EQ(exit.message,
            "cwlog: ended by SIGTERM\nOK1XYZ.log had been deleted or renamed while cwlog ran: "
            "the log was written anew from memory, with all 1 QSOs.");
  EXPECT_EQ(QsosOf("OK1XYZ.log"), std::vector<std::string>{kAaa});
}

// ---- A correction whose backup cannot be made ----

class PendingRewriteTest : public LogOnDiskTest {
 protected:
  PendingRewriteTest() {
    TypeQso("Q2AAA", "5");
    TypeQso("Q2BBB", "6");
    TypeQso("Q2CCC", "7");
    Run();
  }
  void BackupFails(bool fails) {
    sim.FailFileOperations(FileOp::kLink, "OK1XYZ.bak", fails ? EACCES : 0);
  }
  // The log editor on the middle QSO: its call corrected to Q2BCD.
  void CorrectTheMiddleCall() {
    sim.Press(keys::kUp);
    sim.Press(keys::kUp);
    sim.Press(keys::kHome);
    for (int i = 1; i < 17; ++i) sim.Press(keys::kRight);
    for (int i = 0; i < 5; ++i) sim.Press(keys::kDel);
    sim.Type("Q2BCD\r");
  }
  // The score table of a whole log, as the quit writes it from the lines the log holds.
  std::vector<std::string> TableOfLines(const std::vector<std::string>& lines) {
    std::vector<std::string> table;
    WriteScoreTable(TotalsOfLogLines(lines), table);
    return table;
  }
  // The lines of a file from its "<END-OF-LOG>" or, for the summary, from its table on.
  std::vector<std::string> TableIn(const std::string& name) {
    std::vector<std::string> lines = FileLines(name);
    auto from = std::find(lines.begin(), lines.end(), "          SCORE TABLE");
    if (from == lines.end()) return {};
    --from;  // the empty line before it
    auto to = std::find(from, lines.end(), "<END-OF-FILE>");
    return {from, to};
  }
};

const std::string kBcd = "Q2BCD      005 043   000 006   1";

// Where the pending rewrite goes in once the backup can be made again: the next QSO, the next
// correction, the quit.
TEST_F(PendingRewriteTest, TheNextQsoCorrectionOrQuitWritesTheChange) {
  BackupFails(true);
  CorrectTheMiddleCall();
  sim.Press(keys::kEnter);  // the message that the backup could not be made
  Run();
  ASSERT_EQ(QsosOf("OK1XYZ.log"), (std::vector<std::string>{kAaa, kBbb, kCcc}));
  ASSERT_TRUE(s.log.rewritePending);
  BackupFails(false);
  TypeQso("Q2DDD", "8");
  Run();
  EXPECT_FALSE(s.log.rewritePending);
  std::vector<std::string> qsos = QsosOf("OK1XYZ.log");
  ASSERT_EQ(qsos.size(), 4u);
  EXPECT_EQ(qsos[1], kBcd);
  EXPECT_EQ(QsosOf("OK1XYZ.bak"), (std::vector<std::string>{kAaa, kBbb, kCcc}));

  // The next correction: the last QSO deleted.
  BackupFails(true);
  sim.Press(keys::kAltY);
  sim.Press(keys::kEnter);
  Run();
  EXPECT_EQ(QsosOf("OK1XYZ.log").size(), 4u);
  BackupFails(false);
  sim.Press(keys::kAltU);
  Run();
  EXPECT_EQ(QsosOf("OK1XYZ.log").size(), 4u);
  EXPECT_FALSE(s.log.rewritePending);

  // The quit.
  BackupFails(true);
  sim.Press(keys::kAltY);
  sim.Press(keys::kEnter);
  Run();
  BackupFails(false);
  sim.Press(keys::kAltX);
  sim.Type("y");
  ProgramExit exit = RunToTheEnd();
  EXPECT_EQ(exit.code, 0) << exit.message;
  EXPECT_EQ(QsosOf("OK1XYZ.log").size(), 3u);
}

// The backup cannot be made all through: each try tells the operator, the QSO logged meanwhile is
// appended to the log as it stands, and the quit says plainly what the log lacks, ends with 1, and
// writes the score table of the lines the log holds, in the log and in the summary.
TEST_F(PendingRewriteTest, AQuitThatStillCannotWriteItSaysWhatIsMissing) {
  BackupFails(true);
  WatchMessages();
  CorrectTheMiddleCall();
  sim.Press(keys::kEnter);
  Run();
  EXPECT_EQ(message_, FitField(" OK1XYZ.bak could not be made:", 48));
  TypeQso("Q2DDD", "8");
  sim.Press(keys::kEnter);
  Run();
  const std::string kDdd = "Q2DDD      007 045   000 008   1";
  EXPECT_EQ(QsosOf("OK1XYZ.log"), (std::vector<std::string>{kAaa, kBbb, kCcc, kDdd}));
  sim.Press(keys::kAltY);
  sim.Press(keys::kEnter);
  sim.Press(keys::kAltX);
  sim.Type("y");
  ProgramExit exit = RunToTheEnd();
  EXPECT_EQ(exit.code, 1);
  EXPECT_EQ(exit.message.substr(0, exit.message.find('\n')),
            "cwlog: cannot make OK1XYZ.bak: Permission denied");
  EXPECT_NE(exit.message.find("\nIn OK1XYZ.log, but deleted or corrected since:\n"
                              "  AUG.02.2002  144  CW  12:00:00  Q2BBB      005 043   000 006\n"
                              "  AUG.02.2002  144  CW  12:00:02  Q2DDD      007 045   000 008\n"
                              "Not in OK1XYZ.log:\n"
                              "  AUG.02.2002  144  CW  12:00:00  Q2BCD      005 043   000 006\n"),
            std::string::npos)
      << exit.message;
  std::vector<std::string> lines = LogLines();
  auto body = std::find(lines.begin(), lines.end(), "<END-OF-LOG>");
  ASSERT_NE(body, lines.end());
  std::vector<std::string> table = TableOfLines({lines.begin(), body});
  EXPECT_EQ(TableIn(LogFileName(s.setup)), table);
  EXPECT_NE(std::find(table.begin(), table.end(), "FINAL SCORE:                   4"), table.end());
  EXPECT_EQ(TableIn(SummaryFileName(s.setup)), table);
}

// ---- Ways out of the log editor ----

// A correction stored in the editor (the cursor has left its row) is in the log however the
// program ends while the editor is open: a signal, a terminal gone.
TEST_F(LogOnDiskTest, EveryWayOutOfTheEditorWritesTheCorrectionsStored) {
  const ProgramExit kEndings[] = {{128 + SIGHUP, "cwlog: ended by SIGHUP"},
                                  {128 + SIGTERM, "cwlog: ended by SIGTERM"},
                                  {1, "cwlog: the terminal has gone away"}};
  for (const ProgramExit& ending : kEndings) {
    SimProgram run;
    run.sim.SetIdleLimit(0);
    run.s.setup.ownCall = "OK1XYZ";
    run.s.setup.serialNumber = 41;
    BuildKeyHandlers(run.program);
    WriteLogHead(run.program);
    EnterMainScreen(run.program);
    run.sim.Type("Q2AAA\r5\rQ2BBB\r6\r");
    run.sim.Press(keys::kUp);
    run.sim.Press(keys::kHome);
    for (int i = 1; i < 17; ++i) run.sim.Press(keys::kRight);
    for (int i = 0; i < 5; ++i) run.sim.Press(keys::kDel);
    run.sim.Type("Q2BCD");
    run.sim.Press(keys::kUp);  // stored
    run.sim.DoAt(60000, [ending] { throw ending; });
    run.sim.PressAt(70000, keys::kEsc);
    ProgramExit exit;
    try {
      for (;;) RunMainIteration(run.program);
    } catch (const ProgramExit& e) {
      exit = e;
    }
    EXPECT_EQ(exit.code, ending.code);
    std::vector<std::string> lines = run.LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(32), "Q2BCD      005 043   000 006   1") << ending.message;
  }
}

}  // namespace
}  // namespace cwlog
