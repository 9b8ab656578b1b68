// The real binary, its log and the operating system: a start killed at any instant while it reads
// a long log back, and a second run of a station that is running. What is checked is on disk.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tmux/contest_files.h"
#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;

// A contest of `count` QSOs with as many stations, as the logger writes it.
std::vector<std::string> Contest(int count) {
  std::vector<std::string> qsos;
  for (int i = 0; i < count; ++i) {
    char line[80];
    std::snprintf(line, sizeof line,
                  "AUG.02.2002  144  CW  %02d:%02d:%02d  Q%04dAB    %03d %03d   %03d %03d   1",
                  10 + i / 3600, i / 60 % 60, i % 60, i, i % 1000, i % 999 + 1, (i * 7) % 1000,
                  (i * 13) % 1000);
    qsos.push_back(line);
  }
  return qsos;
}

class LogSafetyTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/cwlog-safety-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    // A complete station file (no keying port) and a log whose head names the station, so that
    // Ctrl+Enter in the first field takes the previous setup and goes straight to the read-back.
    WriteCrLfLines(directory_ / "Q1ABC.INI", {"Q1ABC", "7117005", "000001", "T191440", "100"});
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }
  void WriteLog(const std::vector<std::string>& qsos) {
    std::vector<std::string> log = {"<START-OF-HEAD>", "Contest  : TEST", "Station  : Q1ABC",
                                    "Name     : Anna", "Team     : Club", "Address  : Street 1",
                                    "<END-OF-HEAD>",   "<START-OF-LOG>"};
    log.insert(log.end(), qsos.begin(), qsos.end());
    WriteCrLfLines(directory_ / "Q1ABC.log", log);
  }
  // Starts the program and takes it through the start-up notice to the dialog's first field.
  std::unique_ptr<TmuxSession> StartToDialog() {
    auto session =
        std::make_unique<TmuxSession>(std::vector<std::string>{"Q1ABC"}, directory_.string());
    EXPECT_TRUE(session->WaitFor("File \"Texts.lst\" is not found")) << session->CaptureText();
    session->SendKeys({"Enter"});
    EXPECT_TRUE(session->WaitFor("CTRL+ENTER for previous setup")) << session->CaptureText();
    return session;
  }

  fs::path directory_;
};

// A start of a 2,000-QSO log killed at random instants of its read-back: after each kill the log
// holds every QSO, and a start that is let run reads them all and leaves no temporary behind.
TEST_F(LogSafetyTmuxTest, AStartKilledAtAnyInstantLeavesEveryQsoInTheLog) {
  const std::vector<std::string> qsos = Contest(2000);
  WriteLog(qsos);
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 12; ++attempt) {
    auto session = StartToDialog();
    int pid = session->ProgramPid();
    ASSERT_GT(pid, 0) << session->CaptureText();
    int delayMs = std::uniform_int_distribution<int>(0, 150)(random);
    session->SendKeys({"C-j"});
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::kill(pid, SIGKILL);
    EXPECT_EQ(session->WaitForExit(), 128 + SIGKILL);
    ASSERT_EQ(LogQsoLines(directory_ / "Q1ABC.log"), qsos)
        << "killed " << delayMs << " ms after Ctrl+Enter";
  }
  auto session = StartToDialog();
  session->SendKeys({"C-j"});
  ASSERT_TRUE(session->WaitFor("Q1ABC log")) << session->CaptureText();
  EXPECT_EQ(LogQsoLines(directory_ / "Q1ABC.log"), qsos);
  EXPECT_EQ(LogQsoLines(directory_ / "Q1ABC.bak"), qsos);
  for (const auto& entry : fs::directory_iterator(directory_)) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name[0] != '.' || name == ".Q1ABC.lock") << name << " left behind";
  }
  session->SendKeys({"M-x"});
  ASSERT_TRUE(session->WaitFor("Do you really want to quit?")) << session->CaptureText();
  session->SendKeys({"y"});
  EXPECT_EQ(session->WaitForExit(), 0);
  EXPECT_EQ(LogQsoLines(directory_ / "Q1ABC.log"), qsos);
  EXPECT_FALSE(fs::exists(directory_ / ".Q1ABC.lock")) << "the lock goes with the run";
}

// While one run of the station logs, a second start of it is refused before its dialog, with the
// first one's process named; the first goes on, and its QSO is in the log.
TEST_F(LogSafetyTmuxTest, ASecondRunOfARunningStationIsRefused) {
  WriteLog(Contest(3));
  auto first = StartToDialog();
  first->SendKeys({"C-j"});
  ASSERT_TRUE(first->WaitFor("Q1ABC log")) << first->CaptureText();
  int firstPid = first->ProgramPid();
  ASSERT_GT(firstPid, 0);

  auto second =
      std::make_unique<TmuxSession>(std::vector<std::string>{"Q1ABC"}, directory_.string());
  EXPECT_TRUE(second->WaitFor("File \"Texts.lst\" is not found")) << second->CaptureText();
  second->SendKeys({"Enter"});
  EXPECT_EQ(second->WaitForExit(), 1);
  EXPECT_TRUE(second->WaitFor("cwlog: Q1ABC is in use by another cwlog (process " +
                              std::to_string(firstPid) + ") in this directory"))
      << second->CaptureText();

  first->SendKeys({"q2xyz", "Enter", "5912", "Enter"});
  ASSERT_TRUE(first->WaitFor("Q2XYZ")) << first->CaptureText();
  first->SendKeys({"M-x"});
  ASSERT_TRUE(first->WaitFor("Do you really want to quit?")) << first->CaptureText();
  first->SendKeys({"y"});
  EXPECT_EQ(first->WaitForExit(), 0);
  std::vector<std::string> qsos = LogQsoLines(directory_ / "Q1ABC.log");
  ASSERT_EQ(qsos.size(), 4u);
  EXPECT_NE(qsos.back().find("Q2XYZ      "), std::string::npos) << qsos.back();
}

}  // namespace
}  // namespace cwlog::tmux
