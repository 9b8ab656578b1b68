// The real binary on a pseudo-terminal of its own, as in an operator's terminal, for the
// benchmarks that measure it from outside: keys written to it, its output read by a thread of its
// own and searched; each '/' it draws (but the one of "QSOs/hour") is noted with its time, so that
// the time a typed letter takes to reach the screen can be measured.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace cwlog::bench {

inline int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline void SleepMs(int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A program on a pseudo-terminal, started in `directory` with `arguments` (the binary first).
class PtyProgram {
 public:
  PtyProgram(const std::vector<std::string>& arguments, const std::filesystem::path& directory) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm", 1);
      std::vector<char*> argv;
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    reader_ = std::thread([this] { Read(); });
  }
  ~PtyProgram() {
    stop_ = true;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    reader_.join();
    close(master_);
  }
  bool ok() const { return pid_ > 0; }
  int64_t Type(const std::string& bytes) {
    int64_t at = NowNs();
    [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size());
    return at;
  }
  bool WaitFor(const std::string& text, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (output_.find(text, searchFrom_) != std::string::npos) {
          searchFrom_ = output_.size();
          return true;
        }
      }
      SleepMs(10);
    }
    return false;
  }
  std::string Output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  bool Saw(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_.find(text) != std::string::npos;
  }
  // The time of the first '/' drawn after `afterNs`, or 0.
  int64_t SlashAfter(int64_t afterNs) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int64_t at : slashes_) {
      if (at >= afterNs) return at;
    }
    return 0;
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  void Read() {
    char bytes[4096];
    while (!stop_) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 50) <= 0) continue;
      ssize_t n = read(master_, bytes, sizeof bytes);
      if (n <= 0) break;
      int64_t at = NowNs();
      std::lock_guard<std::mutex> lock(mutex_);
      for (ssize_t i = 0; i < n; ++i) {
        output_ += bytes[i];
        if (bytes[i] == '/' && !output_.ends_with("QSOs/")) slashes_.push_back(at);
      }
    }
  }

  int master_ = -1;
  pid_t pid_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
  std::size_t searchFrom_ = 0;
  std::vector<int64_t> slashes_;
};

// Types '/' in the call field and waits up to 50 ms for it on the screen: its latency in ms, or
// one more missed; then takes it back with Backspace, a random pause on either side.
inline void TimeTypedSlash(PtyProgram& terminal, std::mt19937& random,
                           std::uniform_int_distribution<int>& pause,
                           std::vector<double>* latencies, int* missed) {
  int64_t typed = terminal.Type("/");
  int64_t shown = 0;
  for (int i = 0; i < 500 && shown == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    shown = terminal.SlashAfter(typed);
  }
  if (shown == 0) {
    ++*missed;
  } else {
    latencies->push_back((shown - typed) / 1e6);
  }
  SleepMs(pause(random));
  terminal.Type("\x7f");  // Backspace
  SleepMs(pause(random));
}

// Alt+X and Y, and the wait for cwlog to end. The quit key is not taken while Morse is keyed:
// the caller waits for the keying to end first.
inline void Quit(PtyProgram& terminal) {
  terminal.Type("\x1bx");
  terminal.WaitFor("(Y/N)");
  terminal.Type("y");
  terminal.Wait();
}

}  // namespace cwlog::bench
