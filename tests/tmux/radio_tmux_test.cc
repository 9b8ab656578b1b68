// A station with its radio behind a real rigctld (Hamlib's dummy radio), the real binary in a real
// terminal: the entry line follows the band and mode turned on the radio and shows its frequency,
// each QSO keeps its frequency through a restart and into both exports, and a rigctld that goes
// away gives one notice while logging goes on, until it is found again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/daemon_process.h"
#include "tmux/at_then.h"
#include "tmux/contest_files.h"
#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<test::DaemonProcess> StartRigctld(int port) {
  auto daemon = std::make_unique<test::DaemonProcess>(std::vector<std::string>{
      "rigctld", "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)});
  std::string probe = "rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " f >/dev/null 2>&1";
  test::WaitUntil([&] { return std::system(probe.c_str()) == 0; }, 5);
  return daemon;
}

::testing::AssertionResult Turn(int port, const std::string& hz, const std::string& mode) {
  std::string command =
      "rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " F " + hz + " M " + mode + " 0";
  if (std::system(command.c_str()) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << command;
}

// The screen shows `texts` together.
bool Shows(TmuxSession& session, const std::vector<std::string>& texts, double seconds = 10) {
  return test::WaitUntil(
      [&] {
        std::string screen = session.CaptureText();
        for (const std::string& text : texts) {
          if (screen.find(text) == std::string::npos) return false;
        }
        return true;
      },
      seconds);
}

class RadioTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/cwlog-radio-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    WriteContest(directory_, 0);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }

  std::unique_ptr<TmuxSession> Start(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--audio-device=null", "Q1ABC"});
    auto session = std::make_unique<TmuxSession>(arguments, directory_.string());
    EXPECT_TRUE(AtThen(*session, "CTRL+ENTER for previous setup", {"C-j"}));
    EXPECT_TRUE(session->WaitFor("QSOs/hour")) << session->CaptureText();
    return session;
  }
  void Quit(TmuxSession& session) {
    session.SendKeys({"M-x"});
    ASSERT_TRUE(AtThen(session, "(Y/N)", {"y"}));
    ASSERT_EQ(session.WaitForExit(20), 0) << session.CaptureText();
  }

  fs::path directory_;
};

TEST_F(RadioTmuxTest, TheRadioIsFollowedLoggedExportedAndFoundAgain) {
  int port = test::FreePort(SOCK_STREAM);
  auto rigctld = StartRigctld(port);
  ASSERT_TRUE(rigctld->running());
  ASSERT_TRUE(Turn(port, "14025300", "CW"));
  {
    auto session = Start({"--rig=rigctld:127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(Shows(*session, {"14025.3 kHz", " 14  CW "})) << session->CaptureText();
    ASSERT_TRUE(Turn(port, "7012000", "LSB"));
    ASSERT_TRUE(Shows(*session, {"7012.0 kHz", " 7   SB "})) << session->CaptureText();
    ASSERT_TRUE(Turn(port, "14025300", "CW"));
    ASSERT_TRUE(Shows(*session, {"14025.3 kHz", " 14  CW "})) << session->CaptureText();
    session->SendKeys({"q2aaa", "Enter", "599001", "Enter"});
    ASSERT_TRUE(session->WaitFor("Q2AAA      000001  599001")) << session->CaptureText();

    // rigctld goes away: one notice, and the next QSO is logged with the band and mode as they
    // were, without a frequency.
    rigctld->Stop();
    ASSERT_TRUE(Shows(*session, {"no radio", "Radio: "})) << session->CaptureText();
    session->SendKeys({"q2bbb", "Enter", "599002", "Enter"});
    ASSERT_TRUE(session->WaitFor("Q2BBB      001002  599002")) << session->CaptureText();

    // Back: found again within the few seconds between tries, the notice gone.
    rigctld = StartRigctld(port);
    ASSERT_TRUE(Turn(port, "14030000", "CW"));
    ASSERT_TRUE(Shows(*session, {"14030.0 kHz"}, 15)) << session->CaptureText();
    EXPECT_EQ(session->CaptureText().find("Radio: "), std::string::npos);
    Quit(*session);
  }
  std::vector<std::string> qsos = LogQsoLines(directory_ / "Q1ABC.log");
  ASSERT_EQ(qsos.size(), 2u);
  EXPECT_TRUE(qsos[0].ends_with("  Q2AAA      000 001   599 001   1   14025.3")) << qsos[0];
  EXPECT_TRUE(qsos[1].ends_with("  Q2BBB      001 002   599 002   1")) << qsos[1];
  std::string cabrillo = ReadFileBytes(directory_ / "Q1ABC.cbr");
  EXPECT_NE(cabrillo.find("QSO: 14025 CW "), std::string::npos) << cabrillo;
  EXPECT_NE(cabrillo.find("QSO: 14000 CW "), std::string::npos) << cabrillo;
  std::string adif = ReadFileBytes(directory_ / "Q1ABC.adi");
  EXPECT_NE(adif.find("<FREQ:7>14.0253 "), std::string::npos) << adif;
  EXPECT_NE(ReadFileBytes(directory_ / "Q1ABC.INI").find("rigctld:127.0.0.1:"), std::string::npos);

  // The next start reads the log back and rewrites it: the frequency stays with its QSO, and
  // the radio kept in the station file is read again without being named.
  {
    auto session = Start({});
    ASSERT_TRUE(Shows(*session, {"14030.0 kHz"})) << session->CaptureText();
    Quit(*session);
  }
  EXPECT_EQ(LogQsoLines(directory_ / "Q1ABC.log"), qsos);
}

TEST(RadioOptionsTest, ARadioNamedWronglyIsRefusedBeforeTheTerminalIsTaken) {
  for (const char* option : {"--rig=ic7300", "--rig=rigctld:host:port", "--rig="}) {
    std::string command = std::string(CWLOG_BINARY) + " " + option + " Q1ABC </dev/null 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2) << option << ": " << output;
    EXPECT_NE(output.find("cwlog: --rig"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace cwlog::tmux
