// The real binary in a real terminal: the banner is drawn with its line characters, a key moves
// the program on, Alt+X ends it cleanly, and a terminal that is too small is asked to grow.
#include <gtest/gtest.h>

#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

class BannerTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(BannerTmuxTest, ShowsTheBannerRespondsToAKeyAndQuitsWithAltX) {
  TmuxSession session;
  ASSERT_TRUE(session.WaitFor("GOOD LUCK IN THE CONTEST!")) << session.CaptureText();
  std::vector<std::string> rows = session.Capture();
  ASSERT_GE(rows.size(), 25u);
  EXPECT_NE(rows[0].find("RF VHF CHAMPIONSHIP"), std::string::npos);
  EXPECT_NE(rows[24].find("┘"), std::string::npos) << "the frame's corner at column 79, row 25";
  EXPECT_NE(rows[1].find("═"), std::string::npos);
  // No Texts.lst in a fresh directory: the program says so and waits; a key goes on to the
  // setup dialog.
  EXPECT_TRUE(session.WaitFor("File \"Texts.lst\" is not found"));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitFor("Dupes period :")) << session.CaptureText();
  session.SendKeys({"M-x"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(BannerTmuxTest, ATooSmallTerminalIsAskedToGrowAndTheScreenComesBackWhenItDoes) {
  TmuxSession session({}, {}, 70, 20);
  ASSERT_TRUE(session.WaitFor("Please enlarge the terminal to 80x25")) << session.CaptureText();
  // Broken at a blank where it is wider than the terminal, and shown whole.
  std::vector<std::string> rows = session.Capture();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], "Please enlarge the terminal to 80x25 (now 70x20); keys except Esc are");
  EXPECT_EQ(rows[1], "ignored");
  EXPECT_EQ(rows[2], "");
  session.Resize(30, 6);
  ASSERT_TRUE(session.WaitFor("(now 30x6)")) << session.CaptureText();
  rows = session.Capture();
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], "Please enlarge the terminal to");
  EXPECT_EQ(rows[1], "80x25 (now 30x6); keys except");
  EXPECT_EQ(rows[2], "Esc are ignored");
  EXPECT_EQ(rows[3], "");
  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitFor("GOOD LUCK IN THE CONTEST!")) << session.CaptureText();
  EXPECT_NE(session.CaptureText().find("RF VHF CHAMPIONSHIP"), std::string::npos);
  session.SendKeys({"M-x"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace cwlog::tmux
