// The real binary on a machine whose every core is busy: 507 keys typed (39 QSOs of a call, Enter,
// a six-digit exchange and Enter) all reach the log, none lost and none out of order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tmux/contest_files.h"
#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Keeps every core busy while it lives.
class BusyCores {
 public:
  BusyCores() {
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
      threads_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
    }
  }
  ~BusyCores() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

TEST(LoadTmuxTest, WithEveryCoreBusyNoKeyIsLostOrReordered) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  char pattern[] = "/tmp/cwlog-load-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path directory = pattern;
  WriteContest(directory, 20);
  auto session =
      std::make_unique<TmuxSession>(std::vector<std::string>{"Q1ABC"}, directory.string());
  ASSERT_TRUE(session->WaitFor("CTRL+ENTER for previous setup")) << session->CaptureText();
  session->SendKeys({"C-j"});
  ASSERT_TRUE(session->WaitFor("QSOs/hour")) << session->CaptureText();

  // Calls Q5AAA, Q5AAB, ...; exchanges 100100, 100101, ...: a key lost or swapped shows in the log.
  constexpr int kQsos = 39;
  std::vector<std::string> calls, exchanges;
  for (int k = 0; k < kQsos; ++k) {
    calls.push_back(std::string("Q5A") + static_cast<char>('A' + k / 26) +
                    static_cast<char>('A' + k % 26));
    exchanges.push_back("100" + std::to_string(100 + k));
  }
  {
    BusyCores busy;
    for (int k = 0; k < kQsos; ++k) {
      session->SendKeys({calls[k], "Enter", exchanges[k], "Enter"});
      std::this_thread::sleep_for(milliseconds(30));
    }
    // The last QSO is in the log once the program has caught up.
    for (int tries = 0; tries < 400; ++tries) {
      if (LogQsoLines(directory / "Q1ABC.log").size() >= 20u + kQsos) break;
      std::this_thread::sleep_for(milliseconds(25));
    }
  }
  session->SendKeys({"M-x"});
  ASSERT_TRUE(session->WaitFor("Do you really want to quit?")) << session->CaptureText();
  session->SendKeys({"y"});
  EXPECT_EQ(session->WaitForExit(), 0);

  std::vector<std::string> qsos = LogQsoLines(directory / "Q1ABC.log");
  ASSERT_EQ(qsos.size(), 20u + kQsos);
  for (int k = 0; k < kQsos; ++k) {
    const std::string& line = qsos[static_cast<std::size_t>(20 + k)];
    EXPECT_EQ(line.substr(32, 10), calls[k] + "     ") << line;
    EXPECT_EQ(line.substr(53, 7), exchanges[k].substr(0, 3) + " " + exchanges[k].substr(3)) << line;
  }
  session.reset();
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

}  // namespace
}  // namespace cwlog::tmux
