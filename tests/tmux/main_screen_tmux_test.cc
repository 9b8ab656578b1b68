// The main screen of the real binary in a real terminal: the clock and the QSO stamps in UTC
// whatever time zone the environment names, and a terminal shrunk below 80x25 that shows only the
// request to enlarge it and lets no key but Esc act behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tmux/at_then.h"
#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream file(path, std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The UTC minute of `when` as "HH:MM", and its date as the log writes it ("DEC.22.2026").
std::string UtcMinute(std::time_t when) {
  std::tm utc;
  ::gmtime_r(&when, &utc);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", utc.tm_hour, utc.tm_min);
  return text;
}

std::string UtcDate(std::time_t when) {
  static const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::tm utc;
  ::gmtime_r(&when, &utc);
  char text[16];
  std::snprintf(text, sizeof text, "%s.%02d.%04d", kMonths[utc.tm_mon], utc.tm_mday,
                utc.tm_year + 1900);
  return text;
}

// Whether `shown` (a minute or a date, by `format`) is that of some UTC instant in from..to: the
// instants tried lie at most a minute apart, so no minute in between is missed.
bool ShownBetween(const std::string& shown, std::time_t from, std::time_t to,
                  std::string (*format)(std::time_t)) {
  for (std::time_t when = from;; when = std::min<std::time_t>(when + 60, to)) {
    if (format(when) == shown) return true;
    if (when >= to) return false;
  }
}

class MainScreenTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/cwlog-main-screen-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }

  // Starts the program for a new station DL1ABC (no keying port) and takes it through the setup
  // dialog to the main screen; `*ok` is false when a step did not show.
  std::unique_ptr<TmuxSession> StartOnMainScreen(const std::vector<std::string>& environment,
                                                 bool* ok) {
    auto session = std::make_unique<TmuxSession>(std::vector<std::string>{}, directory_.string(),
                                                 80, 25, environment);
    *ok = AtThen(*session, "File \"Texts.lst\" is not found", {"Enter"}) &&
          AtThen(*session, "Dupes period :", {"Enter"}) &&
          AtThen(*session, "Own CallSign :", {"dl1abc", "Enter"}) &&
          AtThen(*session, "DL1ABC.log is not found. OK?", {"Enter"}) &&
          AtThen(*session, "Name   :", {"Hans", "Enter"}) &&
          AtThen(*session, "Team   :", {"DARC", "Enter"}) &&
          AtThen(*session, "Address:", {"Berlin", "Enter", "Enter"}) &&
          AtThen(*session, "E-Mail :", {"Enter"}) && AtThen(*session, "Sent number :", {"Enter"}) &&
          AtThen(*session, "Logging style", {"Enter"}) &&
          AtThen(*session, "CW port", {"End", "Enter"}) && AtThen(*session, "OK? (Y/N)", {"y"}) &&
          session->WaitFor("DL1ABC log");
    if (!*ok) ADD_FAILURE() << session->CaptureText();
    return session;
  }

  // The QSO lines of the station's log: those after its head.
  std::vector<std::string> QsoLines() {
    std::vector<std::string> lines = ReadLines(directory_ / "DL1ABC.log");
    auto start = std::find(lines.begin(), lines.end(), "<START-OF-LOG>");
    return start == lines.end() ? std::vector<std::string>{}
                                : std::vector<std::string>(start + 1, lines.end());
  }

  fs::path directory_;
};

// Contest logs are kept in UTC: under a time zone 5:30 ahead of it the clock on the entry line
// and the date and time of the logged QSO are still the UTC ones.
TEST_F(MainScreenTmuxTest, TheClockAndTheQsoStampAreUtcWhateverTheTimeZone) {
  std::time_t before = std::time(nullptr);
  bool ok = false;
  auto session = StartOnMainScreen({"TZ=Asia/Kolkata"}, &ok);
  ASSERT_TRUE(ok);
  session->SendKeys({"dk2xyz", "Enter", "5912", "Enter"});
  ASSERT_TRUE(session->WaitFor("DK2XYZ     000001  059012   1")) << session->CaptureText();
  std::vector<std::string> rows = session->Capture();
  std::time_t after = std::time(nullptr);

  ASSERT_GE(rows.size(), 21u);
  std::smatch clock;
  ASSERT_TRUE(std::regex_search(rows[20], clock, std::regex("144 CW ([0-9]{2}:[0-9]{2}):[0-9]{2}")))
      << rows[20];
  EXPECT_TRUE(ShownBetween(clock[1].str(), before, after, UtcMinute))
      << "the clock shows " << clock[1] << ", UTC was " << UtcMinute(before) << " .. "
      << UtcMinute(after);

  std::vector<std::string> qsos = QsoLines();
  ASSERT_EQ(qsos.size(), 1u);
  std::smatch stamp;
  ASSERT_TRUE(std::regex_search(
      qsos[0], stamp,
      std::regex(
          "^([A-Z]{3}\\.[0-9]{2}\\.[0-9]{4})  144  CW  ([0-9]{2}:[0-9]{2}):[0-9]{2}  DK2XYZ")))
      << qsos[0];
  EXPECT_TRUE(ShownBetween(stamp[1].str(), before, after, UtcDate)) << qsos[0];
  EXPECT_TRUE(ShownBetween(stamp[2].str(), before, after, UtcMinute))
      << qsos[0] << "; UTC was " << UtcMinute(before) << " .. " << UtcMinute(after);
  session->SendKeys({"M-x"});
  EXPECT_TRUE(AtThen(*session, "Do you really want to quit?  (Y/N)", {"y"}));
  EXPECT_EQ(session->WaitForExit(), 0);
}

// Shrunk below 80x25, the terminal shows only the request to enlarge it. A call, Enter, an
// exchange, Enter and Alt+X with Y typed then do nothing; the Esc that follows still clears the
// call typed before. Grown back, the screen shows the empty entry and the log holds no QSO.
TEST_F(MainScreenTmuxTest, BehindTheRequestToEnlargeTheTerminalOnlyEscActs) {
  bool ok = false;
  auto session = StartOnMainScreen({}, &ok);
  ASSERT_TRUE(ok);
  session->SendKeys({"oe3"});
  ASSERT_TRUE(session->WaitFor("OE3")) << session->CaptureText();

  session->Resize(78, 24);
  ASSERT_TRUE(session->WaitFor(
      "Please enlarge the terminal to 80x25 (now 78x24); keys except Esc are ignored"))
      << session->CaptureText();
  session->SendKeys({"dk2xyz", "Enter", "5912", "Enter", "M-x", "y"});
  // A lone Esc is told from the start of a key sequence by the pause after it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  session->SendKeys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(session->WaitForExit(0.2), -1) << "Alt+X and Y ended the program";

  session->Resize(80, 25);
  ASSERT_TRUE(session->WaitFor("DL1ABC log")) << session->CaptureText();
  // Keys act again; once this one shows, any key taken earlier would show as well.
  session->SendKeys({"ha5"});
  ASSERT_TRUE(session->WaitFor("HA5")) << session->CaptureText();
  std::string screen = session->CaptureText();
  EXPECT_EQ(screen.find("OE3"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("DK2XYZ"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Do you really want to quit?"), std::string::npos) << screen;
  EXPECT_TRUE(QsoLines().empty());
  session->SendKeys({"M-x"});
  EXPECT_TRUE(AtThen(*session, "Do you really want to quit?  (Y/N)", {"y"}));
  EXPECT_EQ(session->WaitForExit(), 0);
}

}  // namespace
}  // namespace cwlog::tmux
