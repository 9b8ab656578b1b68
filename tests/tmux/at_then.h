// The step most tmux tests are made of: wait for a text on the screen, then type.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmux/tmux_session.h"

namespace cwlog::tmux {

// Waits until `text` shows and then types `keys`; a failure (with the screen) when it never
// shows.
inline ::testing::AssertionResult AtThen(TmuxSession& session, const std::string& text,
                                         const std::vector<std::string>& keys) {
  if (!session.WaitFor(text)) {
    return ::testing::AssertionFailure() << "\"" << text << "\" never showed:\n"
                                         << session.CaptureText();
  }
  session.SendKeys(keys);
  return ::testing::AssertionSuccess();
}

}  // namespace cwlog::tmux
