// Whole runs of the real binary in a real terminal, as a new operator goes through them: the
// setup dialog field by field, QSOs typed on the main screen, the quit, and a second start in the
// same directory. The files are compared byte for byte; only the QSO times come from the clock,
// and they are read from the log window on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tmux/at_then.h"
#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;

const std::string kDashes65(65, '-');
const std::string kDashes34(34, '-');

// The lines joined as the program writes every file: each one ended by CR LF.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Today (UTC) as the program stamps it on a QSO line: "DEC.22.2026".
std::string TodayText() {
  static const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::time_t now = std::time(nullptr);
  std::tm utc;
  ::gmtime_r(&now, &utc);
  char text[16];
  std::snprintf(text, sizeof text, "%s.%02d.%04d", kMonths[utc.tm_mon], utc.tm_mday,
                utc.tm_year + 1900);
  return text;
}

// Fills the placeholders of a QSO line template: {D} the date, {1}, {2}, ... the QSO times.
std::string Fill(std::string line, const std::string& date,
                 const std::map<char, std::string>& times) {
  for (std::size_t at; (at = line.find("{D}")) != std::string::npos;) line.replace(at, 3, date);
  for (const auto& [key, time] : times) {
    std::string placeholder = {'{', key, '}'};
    for (std::size_t at; (at = line.find(placeholder)) != std::string::npos;) {
      line.replace(at, 3, time);
    }
  }
  return line;
}

// The score table that ends the log and the summary, for one band of CW QSOs on 144.
std::vector<std::string> ScoreTable(const std::string& bandLine, const std::string& totalLine,
                                    const std::string& finalLine) {
  return {"",
          "          SCORE TABLE",
          kDashes34,
          "Band            QSOs:        QSO",
          "           CW    SB    FM   points",
          kDashes34,
          bandLine,
          "",
          totalLine,
          kDashes34,
          finalLine,
          "",
          "  This is to certify that I have observed",
          "all the Rules and regulations of the Contest.",
          "  Operator:",
          "",
          ""};
}

std::vector<std::string> LogHead(const std::vector<std::string>& identity) {
  std::vector<std::string> lines = {"<START-OF-HEAD>", "Contest  : RF VHF CHAMPIONSHIP"};
  lines.insert(lines.end(), identity.begin(), identity.end());
  std::vector<std::string> rest = {
      "Equipment:", "Antennae :",
      "Comments :", "<END-OF-HEAD>",
      kDashes65,    "DATE        BAND MODE  UT       STATION    SENT      RCVD     PTS",
      kDashes65,    "<START-OF-LOG>"};
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

class SessionTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/cwlog-session-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    date_ = TodayText();
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }

  // Starts the program in the test's directory and takes it past the start-up notice about
  // the missing CW texts to the setup dialog's first field.
  std::unique_ptr<TmuxSession> StartToDialog() {
    auto session = std::make_unique<TmuxSession>(std::vector<std::string>{}, directory_.string());
    EXPECT_TRUE(session->WaitFor("File \"Texts.lst\" is not found")) << session->CaptureText();
    session->SendKeys({"Enter"});
    EXPECT_TRUE(session->WaitFor("Dupes period :")) << session->CaptureText();
    return session;
  }

  // The time that the log window shows for the QSO whose line ends in `rest` (call, exchanges,
  // points), once it shows; "" when it does not.
  static std::string ShownQsoTime(TmuxSession& session, const std::string& rest) {
    if (!session.WaitFor(rest)) return "";
    std::regex line("144 CW ([0-2][0-9]:[0-5][0-9]:[0-5][0-9]) " + rest);
    std::smatch match;
    std::string screen = session.CaptureText();
    return std::regex_search(screen, match, line) ? match[1].str() : "";
  }

  // Quits from the main screen with Alt+X and Y and returns the exit status.
  static int Quit(TmuxSession& session) {
    session.SendKeys({"M-x"});
    EXPECT_TRUE(AtThen(session, "Do you really want to quit?  (Y/N)", {"y"}));
    return session.WaitForExit();
  }

  fs::path directory_;
  std::string date_;
};

// A new station's QSO goes to the log as it is typed, the same call typed again is reported as a
// dupe with its earlier QSO, and a second start (through the dialog, which now takes the
// station data from the log head) continues the serial and the dupes from the file.
TEST_F(SessionTmuxTest, AQsoLandsInTheLogAndASecondStartContinuesSerialAndDupes) {
  const std::vector<std::string> identity = {"Station  : DL1ABC", "Name     : Hans",
                                             "Team     : DARC", "Address  : Berlin", "E-mail   : "};
  {
    auto session = StartToDialog();
    ASSERT_TRUE(AtThen(*session, "Dupes period :", {"Enter"}));
    ASSERT_TRUE(AtThen(*session, "Own CallSign :", {"dl1abc", "Enter"}));
    ASSERT_TRUE(AtThen(*session, "DL1ABC.log is not found. OK?", {"Enter"}));
    ASSERT_TRUE(AtThen(*session, "Name   :", {"Hans", "Enter"}));
    ASSERT_TRUE(AtThen(*session, "Team   :", {"DARC", "Enter"}));
    ASSERT_TRUE(AtThen(*session, "Address:", {"Berlin", "Enter", "Enter"}));
    ASSERT_TRUE(AtThen(*session, "E-Mail :", {"Enter"}));
    ASSERT_TRUE(AtThen(*session, "Sent number :", {"Enter"}));
    ASSERT_TRUE(AtThen(*session, "Logging style", {"Enter"}));
    ASSERT_TRUE(AtThen(*session, "CW port", {"End", "Enter"}));
    ASSERT_TRUE(AtThen(*session, "OK? (Y/N)", {"y"}));

    ASSERT_TRUE(AtThen(*session, "DL1ABC log", {"dk2xyz", "Enter", "5912", "Enter"}));
    std::string time = ShownQsoTime(*session, "DK2XYZ     000001  059012   1");
    ASSERT_FALSE(time.empty()) << session->CaptureText();
    std::string qso =
        Fill("{D}  144  CW  {1}  DK2XYZ     000 001   059 012   1", date_, {{'1', time}});
    EXPECT_EQ(qso.size(), 64u);
    std::vector<std::string> log = LogHead(identity);
    log.push_back(qso);
    // The next exchange passes on the second group received; the file is complete already.
    ASSERT_TRUE(session->WaitFor("012002"));
    EXPECT_EQ(ReadFile(directory_ / "DL1ABC.log"), CrLf(log));

    // Part of the call lists the worked call with its minute; the whole call is a dupe, shown
    // with the earlier QSO's band, mode, time and exchanges.
    session->SendKeys({"dk2"});
    std::string minute = std::to_string(std::stoi(time.substr(3, 2)));
    EXPECT_TRUE(session->WaitFor("DK2XYZ    :" + std::string(2 - minute.size(), ' ') + minute))
        << session->CaptureText();
    session->SendKeys({"xyz"});
    ASSERT_TRUE(session->WaitFor(" DUPE")) << session->CaptureText();
    EXPECT_TRUE(session->WaitFor("144 CW " + time.substr(0, 5) + " 000001 059012"));
    EXPECT_TRUE(session->WaitFor("Mc  MD  UT   Sent   Rcvd"));
    session->SendKeys({"C-w"});
    EXPECT_EQ(Quit(*session), 0);
  }
  {
    // The same station again: its station file and log are found; Enter in each field goes from
    // the own call straight to the sent number, since the log head names the station.
    auto session = StartToDialog();
    ASSERT_TRUE(AtThen(*session, "CTRL+ENTER for previous setup", {"Enter"}));
    ASSERT_TRUE(AtThen(*session, "Own CallSign :  DL1ABC", {"Enter"}));
    ASSERT_TRUE(AtThen(*session, "Sent number :", {"Enter"}));
    EXPECT_EQ(session->CaptureText().find("Name   :"), std::string::npos);
    ASSERT_TRUE(AtThen(*session, "Logging style", {"Enter"}));
    ASSERT_TRUE(AtThen(*session, "CW port", {"Enter"}));
    ASSERT_TRUE(AtThen(*session, "OK? (Y/N)", {"y"}));
    ASSERT_TRUE(session->WaitFor("DL1ABC log")) << session->CaptureText();
    std::string first = ShownQsoTime(*session, "DK2XYZ     000001  059012   1");
    ASSERT_FALSE(first.empty()) << session->CaptureText();
    ASSERT_TRUE(session->WaitFor("012002")) << session->CaptureText();

    session->SendKeys({"dk2xyz"});
    EXPECT_TRUE(session->WaitFor(" DUPE")) << session->CaptureText();
    // An Esc is only an Esc once nothing follows it for a moment; a key typed at once would
    // make it Alt with that key.
    session->SendKeys({"Escape"});
    EXPECT_TRUE(session->WaitForGone(" DUPE")) << session->CaptureText();
    session->SendKeys({"oe3abc", "Enter", "12", "Enter"});
    std::string second = ShownQsoTime(*session, "OE3ABC     012002  001002   1");
    ASSERT_FALSE(second.empty()) << session->CaptureText();
    EXPECT_TRUE(session->WaitFor("002003")) << session->CaptureText();
    // The log was written anew with the head from the log head it had; every QSO is on disk.
    std::vector<std::string> log = LogHead(identity);
    log.push_back(
        Fill("{D}  144  CW  {1}  DK2XYZ     000 001   059 012   1", date_, {{'1', first}}));
    log.push_back(
        Fill("{D}  144  CW  {2}  OE3ABC     012 002   001 002   1", date_, {{'2', second}}));
    EXPECT_EQ(ReadFile(directory_ / "DL1ABC.log"), CrLf(log));
    EXPECT_EQ(Quit(*session), 0);
  }
}

// From an empty directory through every field of the setup dialog, three QSOs with a dupe and
// the quit; the log, the summary and the station file as they are laid out. A second start takes
// the previous setup with Ctrl+Enter, continues the serial and leaves one closing block.
TEST_F(SessionTmuxTest, ANewStationsRunAndItsContinuationWriteTheFilesExactly) {
  const std::vector<std::string> identity = {
      "Station  : DL1ABC/P",    "Name     : Hans Muster",  "Team     : Team Alpha",
      "Address  : Hauptstr. 1", "Address  : 12345 Berlin", "E-mail   : dl1abc@example.org"};
  const std::vector<std::string> summaryHead = {"Contest  : RF VHF CHAMPIONSHIP",
                                                identity[0],
                                                identity[1],
                                                identity[2],
                                                identity[3],
                                                identity[4],
                                                identity[5],
                                                "Equipment: ",
                                                "Antennae : ",
                                                "Comments : "};
  const std::vector<std::string> qsoTemplates = {
      "{D}  144  CW  {1}  DK2XYZ     000 007   059 012   1",
      "{D}  144  CW  {2}  OE3ABC     012 008   001 002   1",
      "{D}  144  CW  {3}  DK2XYZ     002 009   000 007   -",
      "{D}  144  CW  {4}  HA5XX      007 010   000 001   1"};
  std::map<char, std::string> times;
  std::string firstLog;
  std::string measured;
  {
    auto session = StartToDialog();
    // The dupes period: the default 5 rubbed out, 0 refused, 10 taken.
    ASSERT_TRUE(
        AtThen(*session, "Dupes period :", {"BSpace", "0", "Enter", "BSpace", "10", "Enter"}));
    ASSERT_TRUE(AtThen(*session, "Dupes period :  10 min", {"dl1abc/p", "Enter"}));
    ASSERT_TRUE(AtThen(*session, "DL1ABC-P.log is not found. OK?", {"y"}));
    ASSERT_TRUE(AtThen(*session, "Name   :", {"Hans Muster", "Enter"}));
    ASSERT_TRUE(AtThen(*session, "Team   :", {"Team Alpha", "Enter"}));
    ASSERT_TRUE(
        AtThen(*session, "Address:", {"Hauptstr. 1", "Enter", "12345 Berlin", "Enter", "Enter"}));
    ASSERT_TRUE(AtThen(*session, "E-Mail :", {"dl1abc@example.org", "Enter"}));
    ASSERT_TRUE(AtThen(*session, "Sent number :  000001", {"Escape"}));
    ASSERT_TRUE(session->WaitForGone("000001")) << session->CaptureText();
    session->SendKeys({"7", "Enter"});
    ASSERT_TRUE(AtThen(*session, "Logging style", {"Enter"}));
    ASSERT_TRUE(AtThen(*session, "CW port", {"End", "Enter"}));
    ASSERT_TRUE(AtThen(*session, "OK? (Y/N)", {"y"}));

    ASSERT_TRUE(AtThen(*session, "DL1ABC/P log", {"dk2xyz", "Enter", "5912", "Enter"}));
    times['1'] = ShownQsoTime(*session, "DK2XYZ     000007  059012   1");
    ASSERT_TRUE(AtThen(*session, "012008", {"oe3abc", "C-j", "12", "C-j"}));
    times['2'] = ShownQsoTime(*session, "OE3ABC     012008  001002   1");
    ASSERT_TRUE(AtThen(*session, "002009", {"dk2xyz"}));
    ASSERT_TRUE(AtThen(*session, " DUPE", {"Tab", "7", "Enter"}));
    times['3'] = ShownQsoTime(*session, "DK2XYZ     002009  000007   -");
    for (const auto& [key, time] : times) ASSERT_FALSE(time.empty()) << session->CaptureText();
    ASSERT_TRUE(session->WaitFor("007010")) << session->CaptureText();
    EXPECT_EQ(Quit(*session), 0);

    std::vector<std::string> log = LogHead(identity);
    for (std::size_t i = 0; i < 3; ++i) log.push_back(Fill(qsoTemplates[i], date_, times));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(log[log.size() - 1 - i].size(), 64u);
    std::vector<std::string> table =
        ScoreTable("144         3     0     0      2", "Total:      3     0     0      2",
                   "FINAL SCORE:                   2");
    std::vector<std::string> closed = log;
    closed.push_back("<END-OF-LOG>");
    closed.insert(closed.end(), table.begin(), table.end());
    closed.push_back("<END-OF-FILE>");
    firstLog = CrLf(closed);
    EXPECT_EQ(ReadFile(directory_ / "DL1ABC-P.log"), firstLog);
    std::vector<std::string> summary = summaryHead;
    summary.insert(summary.end(), table.begin(), table.end());
    EXPECT_EQ(ReadFile(directory_ / "DL1ABC-P.sum"), CrLf(summary));
    // The PTT delay in timing units and the timing factor (the end of lines 4 and 5) are what
    // the start-up measured on this machine; the next start takes them over unchanged. The PTT
    // delay and the AUTO-CQ pause as set (lines 6 and 7) are the defaults.
    std::string stationFile = ReadFile(directory_ / "DL1ABC-P.INI");
    std::smatch timing;
    const std::regex written("DL1ABC/P\r\n7117010\r\n007010\r\n"
                             "(T1914[0-9]{2}\r\n[0-9]{3}\r\n040\r\n2\r\n)");
    EXPECT_TRUE(std::regex_match(stationFile, timing, written)) << stationFile;
    measured = timing.size() > 1 ? timing[1].str() : "";
  }
  {
    // One station file: no list; its complete settings offer the previous setup, and the log
    // head supplies the station data, so Ctrl+Enter goes straight to the main screen.
    auto session = StartToDialog();
    ASSERT_TRUE(AtThen(*session, "CTRL+ENTER for previous setup", {"C-j"}));
    ASSERT_TRUE(session->WaitFor("DL1ABC/P log")) << session->CaptureText();
    ASSERT_TRUE(session->WaitFor("007010")) << session->CaptureText();
    EXPECT_EQ(ShownQsoTime(*session, "DK2XYZ     002009  000007   -"), times['3']);
    session->SendKeys({"ha5xx", "Enter", "1", "Enter"});
    times['4'] = ShownQsoTime(*session, "HA5XX      007010  000001   1");
    ASSERT_FALSE(times['4'].empty()) << session->CaptureText();
    ASSERT_TRUE(session->WaitFor("001011")) << session->CaptureText();
    EXPECT_EQ(Quit(*session), 0);
  }
  // The old log went to the backup; the new one holds every QSO and one closing block, and the
  // summary one head and one table for the whole log.
  EXPECT_EQ(ReadFile(directory_ / "DL1ABC-P.bak"), firstLog);
  std::vector<std::string> log = LogHead(identity);
  for (const std::string& qso : qsoTemplates) log.push_back(Fill(qso, date_, times));
  log.push_back("<END-OF-LOG>");
  std::vector<std::string> table =
      ScoreTable("144         4     0     0      3", "Total:      4     0     0      3",
                 "FINAL SCORE:                   3");
  log.insert(log.end(), table.begin(), table.end());
  log.push_back("<END-OF-FILE>");
  EXPECT_EQ(ReadFile(directory_ / "DL1ABC-P.log"), CrLf(log));
  std::vector<std::string> summary = summaryHead;
  summary.insert(summary.end(), table.begin(), table.end());
  EXPECT_EQ(ReadFile(directory_ / "DL1ABC-P.sum"), CrLf(summary));
  EXPECT_EQ(ReadFile(directory_ / "DL1ABC-P.INI"),
            CrLf({"DL1ABC/P", "7117010", "001011"}) + measured);
}

// Two station files: the list shows both, Down moves the bar, Enter takes the station, whose
// complete settings then offer the previous setup. Alt+X at the log check ends the run without
// writing a file.
TEST_F(SessionTmuxTest, WithTwoStationFilesTheListLetsTheOperatorChoose) {
  for (const char* call : {"DL1ABC", "OE3XYZ"}) {
    std::ofstream(directory_ / (std::string(call) + ".INI"), std::ios::binary)
        << CrLf({call, "7117005", "000001", "T191440", "100"});
  }
  auto session = std::make_unique<TmuxSession>(std::vector<std::string>{}, directory_.string());
  ASSERT_TRUE(AtThen(*session, "File \"Texts.lst\" is not found", {"Enter"}));
  ASSERT_TRUE(session->WaitFor("Station :")) << session->CaptureText();
  std::vector<std::string> rows = session->Capture();
  ASSERT_GE(rows.size(), 10u);
  // The directory decides the order; the second row is the one Down selects.
  std::string second = rows[9].find("OE3XYZ") != std::string::npos ? "OE3XYZ" : "DL1ABC";
  EXPECT_NE(rows[8].find("Station :"), std::string::npos) << session->CaptureText();
  EXPECT_NE(rows[9].find(second), std::string::npos) << session->CaptureText();
  session->SendKeys({"Down", "Enter"});
  ASSERT_TRUE(AtThen(*session, "CTRL+ENTER for previous setup", {"C-j"}));
  ASSERT_TRUE(AtThen(*session, second + ".log is not found. OK?", {"M-x"}));
  EXPECT_EQ(session->WaitForExit(), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DL1ABC.INI", "OE3XYZ.INI"}));
}

}  // namespace
}  // namespace cwlog::tmux
