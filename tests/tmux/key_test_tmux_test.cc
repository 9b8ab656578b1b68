// cwlog --keytest in a real terminal: each key shows its bytes, PC code and name, and Esc three
// times or Ctrl+C twice ends it with exit code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

TEST(KeyTestTmuxTest, KeysShowTheirBytesCodeAndNameUntilEscThreeTimes) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession session({"--keytest"});
  ASSERT_TRUE(session.WaitFor("cwlog key test")) << session.CaptureText();
  EXPECT_TRUE(session.WaitFor("Alt+F1  previous band: Alt+V"));
  session.SendKeys({"F1"});
  ASSERT_TRUE(session.WaitFor("0,59    F1")) << session.CaptureText();
  session.SendKeys({"M-x"});
  ASSERT_TRUE(session.WaitFor("\\ex                          0,45    Alt+X"))
      << session.CaptureText();
  session.SendKeys({"C-j"});
  ASSERT_TRUE(session.WaitFor("Ctrl+J does it too")) << session.CaptureText();
  session.SendKeys({"F10"});
  ASSERT_TRUE(session.WaitFor("taken? F12 does it")) << session.CaptureText();
  // Two Esc and another key do not end it; three Esc in a row do.
  for (const char* key : {"Escape", "Escape", "a", "Escape", "Escape"}) {
    session.SendKeys({key});
    Pause();
  }
  EXPECT_EQ(session.WaitForExit(0.3), -1) << session.CaptureText();
  session.SendKeys({"Escape"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(KeyTestTmuxTest, CtrlCTwiceEndsIt) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession session({"--keytest"});
  ASSERT_TRUE(session.WaitFor("cwlog key test")) << session.CaptureText();
  session.SendKeys({"C-c"});
  ASSERT_TRUE(session.WaitFor("Ctrl+C")) << session.CaptureText();
  EXPECT_EQ(session.WaitForExit(0.3), -1);
  session.SendKeys({"C-c"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace cwlog::tmux
