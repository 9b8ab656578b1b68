// The log editor of the real binary in a real terminal: a busted call corrected on the QSO's row,
// and the log rewritten with it, byte for byte, the backup holding the log as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class LogEditorTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/cwlog-editor-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }
  // Polls the file until it holds `text`; its bytes then, or as they are after about 10 s.
  std::string WaitForFileWith(const fs::path& path, const std::string& text) {
    std::string bytes;
    for (int i = 0; i < 200; ++i) {
      bytes = ReadFile(path);
      if (bytes.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return bytes;
  }

  fs::path directory_;
};

TEST_F(LogEditorTmuxTest, ABustedCallCorrectedInTheEditorLandsInTheLog) {
  // A complete station file (OPERATING, no keying port) and a log of two QSOs, the second with
  // a busted call.
  std::ofstream(directory_ / "Q1ABC.INI", std::ios::binary)
      << CrLf({"Q1ABC", "7117005", "000001", "T191440", "100"});
  const std::vector<std::string> head = {
      "<START-OF-HEAD>",
      "Contest  : TEST",
      "Station  : Q1ABC",
      "Name     : Anna",
      "Team     : Club",
      "Address  : Street 1",
      "E-mail   : ",
      "Equipment:",
      "Antennae :",
      "Comments :",
      "<END-OF-HEAD>",
      std::string(65, '-'),
      "DATE        BAND MODE  UT       STATION    SENT      RCVD     PTS",
      std::string(65, '-'),
      "<START-OF-LOG>"};
  const std::string first = "AUG.02.2002  144  CW  12:34:56  Q2AAA      000 001   059 012   1";
  const std::string busted = "AUG.02.2002  144  CW  12:40:00  Q2XZY      012 002   000 017   1";
  const std::string corrected = "AUG.02.2002  144  CW  12:40:00  Q2XYZ      012 002   000 017   1";
  std::ofstream(directory_ / "Q1ABC.log", std::ios::binary) << CrLf(head) + CrLf({first, busted});

  TmuxSession session({"Q1ABC"}, directory_.string());
  ASSERT_TRUE(session.WaitFor("File \"Texts.lst\" is not found")) << session.CaptureText();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitFor("CTRL+ENTER for previous setup")) << session.CaptureText();
  session.SendKeys({"C-j"});
  ASSERT_TRUE(session.WaitFor("Q2XZY")) << session.CaptureText();
  const std::string started = ReadFile(directory_ / "Q1ABC.log");
  ASSERT_EQ(started, CrLf(head) + CrLf({first, busted}));

  // Up opens the editor on the last QSO; its call stands at column 17 of the row.
  session.SendKeys({"Up", "Home"});
  for (int i = 0; i < 16; ++i) session.SendKeys({"Right"});
  session.SendKeys({"DC", "DC", "DC", "DC", "DC"});
  session.SendLiteral("q2xyz");
  session.SendKeys({"Enter"});
  EXPECT_EQ(WaitForFileWith(directory_ / "Q1ABC.log", "Q2XYZ"),
            CrLf(head) + CrLf({first, corrected}));
  EXPECT_EQ(ReadFile(directory_ / "Q1ABC.bak"), started);
  EXPECT_TRUE(session.WaitFor("144 CW 12:40:00 Q2XYZ      012002  000017   1"))
      << session.CaptureText();

  session.SendKeys({"M-x"});
  ASSERT_TRUE(session.WaitFor("Do you really want to quit?")) << session.CaptureText();
  session.SendKeys({"y"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(ReadFile(directory_ / "Q1ABC.log").find(CrLf(head) + CrLf({first, corrected})), 0u);
}

}  // namespace
}  // namespace cwlog::tmux
