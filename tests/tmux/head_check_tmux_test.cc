// The log head check of the real binary, in a real terminal: a station whose head lines carry the
// key words in their values (an address on "Station Road", a team named after a contest) restarts
// as itself, with its QSOs, its serial and its dupes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class HeadCheckTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/cwlog-head-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    // The program and this test then agree on the time of day, whichever clock the program
    // reads: the QSO below is stamped with the current minute so that it is a dupe.
    const char* tz = std::getenv("TZ");
    savedTz_ = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
    tzChanged_ = true;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    if (tzChanged_) {
      if (savedTz_) {
        ::setenv("TZ", savedTz_->c_str(), 1);
      } else {
        ::unsetenv("TZ");
      }
      ::tzset();
    }
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }

  fs::path directory_;
  bool tzChanged_ = false;
  std::optional<std::string> savedTz_;
};

TEST_F(HeadCheckTmuxTest, KeyWordsInsideHeadValuesDoNotRenameTheStation) {
  std::time_t now = std::time(nullptr);
  std::tm utc;
  ::gmtime_r(&now, &utc);
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:00", utc.tm_hour, utc.tm_min);
  const std::string dashes(65, '-');
  const std::vector<std::string> head = {
      "<START-OF-HEAD>",
      "Contest  : RF VHF CHAMPIONSHIP",
      "Station  : DL1ABC",
      "Name     : Hans",
      "Team     : Contest Station Team",
      "Address  : 12 Station Road",
      "Address  : Berlin",
      "E-mail   : contest@station.example",
      "Equipment:",
      "Antennae :",
      "Comments :",
      "<END-OF-HEAD>",
      dashes,
      "DATE        BAND MODE  UT       STATION    SENT      RCVD     PTS",
      dashes,
      "<START-OF-LOG>"};
  const std::string qso =
      "AUG.02.2002  144  CW  " + std::string(time) + "  DK2XYZ     000 001   059 012   1";
  std::vector<std::string> log = head;
  log.push_back(qso);
  std::ofstream(directory_ / "DL1ABC.log", std::ios::binary) << CrLf(log);
  std::ofstream(directory_ / "DL1ABC.INI", std::ios::binary)
      << CrLf({"DL1ABC", "7117010", "000001", "T191440", "100"});

  TmuxSession session({}, directory_.string());
  ASSERT_TRUE(session.WaitFor("File \"Texts.lst\" is not found")) << session.CaptureText();
  session.SendKeys({"Enter"});
  // The one station file is taken, and the log head supplies the station data: Ctrl+Enter
  // ("previous setup") goes straight to the main screen.
  ASSERT_TRUE(session.WaitFor("CTRL+ENTER for previous setup")) << session.CaptureText();
  session.SendKeys({"C-j"});
  ASSERT_TRUE(session.WaitFor(" DL1ABC log ")) << session.CaptureText();
  // The QSO was read back: it is in the log window, the serial goes on from it, and its call is
  // a dupe.
  EXPECT_TRUE(session.WaitFor("DK2XYZ     000001  059012   1")) << session.CaptureText();
  EXPECT_TRUE(session.WaitFor("012002")) << session.CaptureText();
  session.SendKeys({"dk2xyz"});
  EXPECT_TRUE(session.WaitFor(" DUPE")) << session.CaptureText();
  session.SendKeys({"C-w"});
  ASSERT_TRUE(session.WaitForGone(" DUPE")) << session.CaptureText();
  session.SendKeys({"M-x"});
  ASSERT_TRUE(session.WaitFor("Do you really want to quit?")) << session.CaptureText();
  session.SendKeys({"y"});
  EXPECT_EQ(session.WaitForExit(), 0);

  // The log was rewritten under its own name with the head it had and the QSO; no files of a
  // station "12" were made.
  std::string rewritten = ReadFile(directory_ / "DL1ABC.log");
  EXPECT_EQ(rewritten.substr(0, CrLf(log).size()), CrLf(log));
  for (const char* name : {"12.log", "12.sum", "12.INI"}) {
    EXPECT_FALSE(fs::exists(directory_ / name)) << name;
  }
  EXPECT_EQ(ReadFile(directory_ / "DL1ABC.INI").substr(0, 8), "DL1ABC\r\n");
}

}  // namespace
}  // namespace cwlog::tmux
