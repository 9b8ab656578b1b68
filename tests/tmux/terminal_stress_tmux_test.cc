// The real binary's terminal under stress: a hundred resizes within two seconds while keys are
// typed, and the terminal closed or the program sent SIGHUP or SIGTERM in each of its screens. The
// program must neither crash nor spin, must leave the terminal as it found it, and must lose
// nothing it had logged.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tmux/contest_files.h"
#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A QSO's call: Q7 and two letters.
std::string Call(int k) {
  return std::string("Q7") + static_cast<char>('A' + k / 26 % 26) + static_cast<char>('A' + k % 26);
}

// CPU time the process takes over a second of idling, in percent of one core.
long IdlePercent(int pid) {
  long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long after = CpuTicks(pid);
  return (after - before) * 100 / ::sysconf(_SC_CLK_TCK);
}

class TerminalStressTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/cwlog-stress-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }
  std::unique_ptr<TmuxSession> Launch() {
    return std::make_unique<TmuxSession>(std::vector<std::string>{"Q1ABC"}, directory_.string());
  }
  // Takes the program through "previous setup" to the main screen.
  std::unique_ptr<TmuxSession> StartToMainScreen() {
    auto session = Launch();
    EXPECT_TRUE(session->WaitFor("CTRL+ENTER for previous setup")) << session->CaptureText();
    session->SendKeys({"C-j"});
    EXPECT_TRUE(session->WaitFor("QSOs/hour")) << session->CaptureText();
    return session;
  }
  // Types a QSO and waits until its call stands in the log window (rows 4..20).
  static ::testing::AssertionResult LogQso(TmuxSession& session, const std::string& call) {
    session.SendKeys({call, "Enter", "5912", "Enter"});
    for (int tries = 0; tries < 200; ++tries) {
      std::vector<std::string> rows = session.Capture();
      for (std::size_t row = 3; row < rows.size() && row < 20; ++row) {
        if (rows[row].find(call + " ") != std::string::npos) return ::testing::AssertionSuccess();
      }
      std::this_thread::sleep_for(milliseconds(25));
    }
    return ::testing::AssertionFailure() << call << " was not logged\n" << session.CaptureText();
  }
  void ExpectQuitRestoresTheTerminal(TmuxSession& session) {
    session.SendKeys({"M-x"});
    ASSERT_TRUE(session.WaitFor("Do you really want to quit?")) << session.CaptureText();
    session.SendKeys({"y"});
    EXPECT_EQ(session.WaitForExit(), 0);
    EXPECT_EQ(session.PaneValue("#{alternate_on}"), "0");
    EXPECT_TRUE(session.TerminalModesRestored());
  }

  fs::path directory_;
};

// A hundred sizes from 20x5 to 132x50 within two seconds while QSOs are typed: keys typed while
// the terminal is too small are dropped, as the request to enlarge it says, but the program stays
// whole, comes back at 80x25, logs the next QSO, idles without spinning and quits cleanly, and its
// log holds every old QSO and only whole QSO lines.
TEST_F(TerminalStressTmuxTest, AHundredResizesWhileTypingLeaveTheProgramWhole) {
  WriteContest(directory_, 20);
  auto session = StartToMainScreen();
  int pid = session->ProgramPid();
  ASSERT_GT(pid, 0);
  std::thread resizer([&session] {
    std::mt19937 random(std::random_device{}());
    for (int i = 0; i < 100; ++i) {
      session->Resize(std::uniform_int_distribution<int>(20, 132)(random),
                      std::uniform_int_distribution<int>(5, 50)(random));
      std::this_thread::sleep_for(milliseconds(20));
    }
  });
  for (int k = 0; k < 12; ++k) {
    session->SendKeys({Call(k), "Enter", "5912", "Enter"});
    std::this_thread::sleep_for(milliseconds(150));
  }
  resizer.join();
  session->Resize(80, 25);
  ASSERT_TRUE(session->WaitFor("QSOs/hour")) << session->CaptureText();
  ASSERT_FALSE(ProcessGone(pid)) << "the program ended";
  session->SendKeys({"C-w"});  // whatever the storm left in the entry
  ASSERT_TRUE(LogQso(*session, "Q7ZZ"));
  EXPECT_LT(IdlePercent(pid), 20) << "the program spins after the storm";
  ExpectQuitRestoresTheTerminal(*session);

  std::vector<std::string> qsos = LogQsoLines(directory_ / "Q1ABC.log");
  ASSERT_GE(qsos.size(), 21u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(qsos[static_cast<std::size_t>(i)], OldContestQso(i));
  for (const std::string& line : qsos) EXPECT_EQ(line.size(), 64u) << line;
  EXPECT_EQ(qsos.back().substr(32, 10), "Q7ZZ      ");
}

// Each screen the program can be ended in.
enum class Screen { kSetupDialog, kReadBack, kMainScreen, kLogEditor, kQuitQuestion };

struct EndingCase {
  const char* name;
  Screen screen;
  Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class EndingTmuxTest : public TerminalStressTmuxTest,
                       public ::testing::WithParamInterface<EndingCase> {};

// The program ends at once on its exit path: gone within seconds (no spin), the terminal
// restored where it still exists, every QSO it logged in the log. The next start reads them all
// and quits leaving nothing hidden behind (a second hang-up that comes before the program got to
// the first ends it on the spot, and may leave the lock file, which the system has let go of).
TEST_P(EndingTmuxTest, EndsRestoresTheTerminalAndLosesNothing) {
  const EndingCase& c = GetParam();
  const int oldQsos = c.screen == Screen::kReadBack ? 2000 : 20;
  WriteContest(directory_, oldQsos);
  const std::string oldLog = ReadFileBytes(directory_ / "Q1ABC.log");
  std::unique_ptr<TmuxSession> session;
  std::size_t logged = 0;
  switch (c.screen) {
    case Screen::kSetupDialog:
      session = Launch();
      ASSERT_TRUE(session->WaitFor("CTRL+ENTER for previous setup")) << session->CaptureText();
      break;
    case Screen::kReadBack:
      session = Launch();
      ASSERT_TRUE(session->WaitFor("CTRL+ENTER for previous setup")) << session->CaptureText();
      session->SendKeys({"C-j"});
      break;
    case Screen::kMainScreen:
      session = StartToMainScreen();
      ASSERT_TRUE(LogQso(*session, "Q7AA"));
      logged = 1;
      break;
    case Screen::kLogEditor:
      // Up opens the editor on the last QSO: the cursor leaves the entry line (row 21) for the
      // QSO's row, the last of the log window (row 20).
      session = StartToMainScreen();
      session->SendKeys({"Up"});
      for (int tries = 0; tries < 200 && session->PaneValue("#{cursor_y}") != "19"; ++tries) {
        std::this_thread::sleep_for(milliseconds(25));
      }
      ASSERT_EQ(session->PaneValue("#{cursor_y}"), "19") << session->CaptureText();
      break;
    case Screen::kQuitQuestion:
      session = StartToMainScreen();
      session->SendKeys({"M-x"});
      ASSERT_TRUE(session->WaitFor("Do you really want to quit?")) << session->CaptureText();
      break;
  }
  int pid = session->ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(session->TerminalModesRestored()) << "the program has the terminal in raw mode";
  EndSession(*session, pid, c.ending);
  if (!WaitForProcessGone(pid, 5)) {
    ADD_FAILURE() << "still running 5 s later, taking " << IdlePercent(pid) << "% of a core";
    ::kill(pid, SIGKILL);
    return;
  }
  if (c.ending != Ending::kClosedTerminal) {
    EXPECT_EQ(session->WaitForExit(), StatusAfter(c.ending));
    EXPECT_EQ(session->PaneValue("#{alternate_on}"), "0");
    EXPECT_TRUE(session->TerminalModesRestored());
  }
  session.reset();
  const std::string log = ReadFileBytes(directory_ / "Q1ABC.log");
  if (c.screen == Screen::kSetupDialog) {
    EXPECT_EQ(log, oldLog);
  }
  std::vector<std::string> qsos = LogQsoLines(directory_ / "Q1ABC.log");
  ASSERT_EQ(qsos.size(), static_cast<std::size_t>(oldQsos) + logged);
  for (int i = 0; i < oldQsos; ++i) ASSERT_EQ(qsos[static_cast<std::size_t>(i)], OldContestQso(i));
  if (logged > 0) {
    EXPECT_EQ(qsos.back().substr(32, 10), "Q7AA      ");
  }
  for (const std::string& name : HiddenFileNames(directory_)) {
    EXPECT_EQ(name, ".Q1ABC.lock") << "left behind";
  }
  auto next = StartToMainScreen();
  EXPECT_EQ(LogQsoLines(directory_ / "Q1ABC.log"), qsos) << "the next start reads every line";
  ExpectQuitRestoresTheTerminal(*next);
  EXPECT_EQ(HiddenFileNames(directory_), std::vector<std::string>{});
}

// Each screen with each ending; a message being keyed has its own table beside the keyer's tests.
INSTANTIATE_TEST_SUITE_P(
    EveryScreen, EndingTmuxTest,
    ::testing::Values(
        EndingCase{"SetupDialogHangUp", Screen::kSetupDialog, Ending::kHangUp},
        EndingCase{"SetupDialogTerminate", Screen::kSetupDialog, Ending::kTerminate},
        EndingCase{"SetupDialogClosedTerminal", Screen::kSetupDialog, Ending::kClosedTerminal},
        EndingCase{"ReadBackHangUp", Screen::kReadBack, Ending::kHangUp},
        EndingCase{"ReadBackTerminate", Screen::kReadBack, Ending::kTerminate},
        EndingCase{"ReadBackClosedTerminal", Screen::kReadBack, Ending::kClosedTerminal},
        EndingCase{"MainScreenHangUp", Screen::kMainScreen, Ending::kHangUp},
        EndingCase{"MainScreenTerminate", Screen::kMainScreen, Ending::kTerminate},
        EndingCase{"MainScreenClosedTerminal", Screen::kMainScreen, Ending::kClosedTerminal},
        EndingCase{"LogEditorHangUp", Screen::kLogEditor, Ending::kHangUp},
        EndingCase{"LogEditorTerminate", Screen::kLogEditor, Ending::kTerminate},
        EndingCase{"LogEditorClosedTerminal", Screen::kLogEditor, Ending::kClosedTerminal},
        EndingCase{"QuitQuestionHangUp", Screen::kQuitQuestion, Ending::kHangUp},
        EndingCase{"QuitQuestionTerminate", Screen::kQuitQuestion, Ending::kTerminate},
        EndingCase{"QuitQuestionClosedTerminal", Screen::kQuitQuestion, Ending::kClosedTerminal}),
    [](const ::testing::TestParamInfo<EndingCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace cwlog::tmux
