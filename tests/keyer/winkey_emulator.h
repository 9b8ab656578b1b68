// A WinKeyer for the tests, since none is at hand: it answers as its maker's host protocol says
// (the host open with its revision code, the echo test, a status byte whenever it starts or stops
// being busy and on request, the speed pot when it is turned) and records every command it gets,
// decoded by the protocol's command table, and what it keyed. It "keys" each character in a fixed
// time, which is all the program may rely on: the timing is the keyer's.
//
// It runs on the simulated machine's virtual clock as the far end of the keyer link
// (SimKeyerPeer), or on the real clock behind a pseudo-terminal (WinkeyOnPty), as a WinKeyer
// behind a USB serial adapter would be.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/sim_machine.h"

namespace cwlog::test {

class WinkeyEmulator : public SimKeyerPeer {
 public:
  explicit WinkeyEmulator(int64_t nsPerCharacter = 20'000'000) : nsPerCharacter_(nsPerCharacter) {}

  // ---- What the keyer was told, and what it did ----
  // Every command as a token: "null", "echo 55", "open", "close", "speed 22", "ptt 4 0",
  // "pot 6 42", "pins 07", "clear", "status?", "speed-buffered 34", "speed-cancelled"; the text
  // between commands as "text CQ TEST", a merged pair as "text <SN>".
  const std::vector<std::string>& commands() const { return commands_; }
  void ClearCommands() { commands_.clear(); }
  // The characters keyed to the end, in order, speed changes as "{34}" and merged pairs "<SN>".
  const std::string& keyed() const { return keyed_; }
  void ClearKeyed() { keyed_.clear(); }
  bool hostOpen() const { return open_; }

  // ---- What the operator does at the keyer ----
  void TurnPot(int wpm) { out_ += static_cast<char>(0x80 | (wpm - 6)); }
  // The paddle breaks in: the buffer is dropped, a status with the break-in bit, then idle.
  void BreakIn(int64_t nowNs) {
    buffer_.clear();
    lastEndNs_ = nowNs;
    out_ += static_cast<char>(0xC6);
    busy_ = false;
    out_ += static_cast<char>(0xC0);
  }
  // The paddle breaks in at virtual time `ns` (on the simulated machine).
  void BreakInAt(int64_t ns) { breakInNs_ = ns; }
  // A keyer that takes the text and says it is busy for ever.
  void SetStuck(bool stuck) { stuck_ = stuck; }
  // A keyer that answers nothing at all.
  void SetDead(bool dead) { dead_ = dead; }

  void Receive(int64_t nowNs, std::string_view bytes) override {
    Advance(nowNs);
    for (char c : bytes) Take(nowNs, static_cast<uint8_t>(c));
    FlushText();
  }
  std::string Send(int64_t nowNs) override {
    Advance(nowNs);
    std::string out;
    out.swap(out_);
    return dead_ ? std::string() : out;
  }

 private:
  // The parameter bytes each command takes, by the command table (0x00's by its sub-command).
  static int Parameters(uint8_t command) {
    static constexpr int kCount[0x20] = {1, 1, 1, 1, 2, 3, 1, 0, 0, 1, 0, 1, 1, 1, 1, 15,
                                         1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 2, 1, 1, 0, 0};
    return kCount[command];
  }

  void Take(int64_t nowNs, uint8_t byte) {
    if (!pending_.empty()) {
      pending_ += static_cast<char>(byte);
      std::size_t need = 1 + static_cast<std::size_t>(Parameters(uint8_t(pending_[0])));
      if (pending_.size() == 2 && pending_[0] == 0x00 && byte == 0x04) need = 3;  // echo
      if (pending_.size() >= need) Command(nowNs, pending_);
      return;
    }
    if (byte >= 0x20) {
      text_ += static_cast<char>(byte);
      if (open_) Queue(nowNs, std::string(1, static_cast<char>(byte)));
      return;
    }
    FlushText();
    pending_ = std::string(1, static_cast<char>(byte));
    if (Parameters(byte) == 0) Command(nowNs, pending_);
  }

  void Command(int64_t nowNs, std::string command) {
    pending_.clear();
    auto p = [&](std::size_t i) { return static_cast<int>(static_cast<uint8_t>(command[i])); };
    char hex[8];
    switch (static_cast<uint8_t>(command[0])) {
      case 0x00:
        if (p(1) == 0x02) {
          open_ = true;
          commands_.push_back("open");
          out_ += static_cast<char>(kRevision);
        } else if (p(1) == 0x03) {
          open_ = false;
          commands_.push_back("close");
        } else if (p(1) == 0x04) {
          std::snprintf(hex, sizeof hex, "%02x", p(2));
          commands_.push_back(std::string("echo ") + hex);
          out_ += command[2];
        } else {
          commands_.push_back("admin " + std::to_string(p(1)));
        }
        break;
      case 0x02:
        commands_.push_back("speed " + std::to_string(p(1)));
        break;
      case 0x04:
        commands_.push_back("ptt " + std::to_string(p(1)) + " " + std::to_string(p(2)));
        break;
      case 0x05:
        commands_.push_back("pot " + std::to_string(p(1)) + " " + std::to_string(p(2)));
        break;
      case 0x09:
        std::snprintf(hex, sizeof hex, "%02x", p(1));
        commands_.push_back(std::string("pins ") + hex);
        break;
      case 0x0A:
        commands_.push_back("clear");
        buffer_.clear();
        lastEndNs_ = nowNs;
        SetBusy(false);
        break;
      case 0x13:
        commands_.push_back("null");
        break;
      case 0x15:
        commands_.push_back("status?");
        out_ += static_cast<char>(busy_ ? 0xC4 : 0xC0);
        break;
      case 0x1B:
        commands_.push_back("text <" + command.substr(1) + ">");
        if (open_) Queue(nowNs, "<" + command.substr(1) + ">");
        break;
      case 0x1C:
        commands_.push_back("speed-buffered " + std::to_string(p(1)));
        if (open_) buffer_.push_back({"{" + std::to_string(p(1)) + "}", lastEndNs_});
        break;
      case 0x1E:
        commands_.push_back("speed-cancelled");
        break;
      default:
        std::snprintf(hex, sizeof hex, "%02x", p(0));
        commands_.push_back(std::string("command ") + hex);
        break;
    }
  }

  void FlushText() {
    if (text_.empty()) return;
    commands_.push_back("text " + text_);
    text_.clear();
  }

  // A character (or a buffered command) and the time it is done.
  struct Item {
    std::string shown;
    int64_t endNs;
  };
  void Queue(int64_t nowNs, std::string shown) {
    lastEndNs_ = std::max(lastEndNs_, nowNs) + nsPerCharacter_;
    buffer_.push_back({std::move(shown), lastEndNs_});
    SetBusy(true);
  }
  void SetBusy(bool busy) {
    if (busy == busy_ || (stuck_ && !busy)) return;
    busy_ = busy;
    out_ += static_cast<char>(busy ? 0xC4 : 0xC0);
  }
  // Keys what is due by `nowNs`.
  void Advance(int64_t nowNs) {
    if (breakInNs_ >= 0 && nowNs >= breakInNs_) {
      breakInNs_ = -1;
      BreakIn(nowNs);
    }
    while (!buffer_.empty() && buffer_.front().endNs <= nowNs) {
      keyed_ += buffer_.front().shown;
      buffer_.pop_front();
    }
    if (buffer_.empty()) SetBusy(false);
  }

  static constexpr int kRevision = 23;
  int64_t nsPerCharacter_;
  int64_t lastEndNs_ = 0;
  std::string pending_, text_, out_, keyed_;
  std::deque<Item> buffer_;
  std::vector<std::string> commands_;
  int64_t breakInNs_ = -1;
  bool open_ = false, busy_ = false, stuck_ = false, dead_ = false;
};

// The emulator behind the master side of a pseudo-terminal pair, on the real clock: the program
// opens the slave side (path()) as it would a WinKeyer's USB serial port.
class WinkeyOnPty {
 public:
  explicit WinkeyOnPty(int64_t nsPerCharacter = 20'000'000) : keyer_(nsPerCharacter) {
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
    path_ = ttyname(slave);
    termios modes{};
    tcgetattr(master_, &modes);
    cfmakeraw(&modes);
    tcsetattr(master_, TCSANOW, &modes);
    // The slave stays open here too, so that the line never hangs up between the program's uses.
    slave_ = slave;
    thread_ = std::thread([this] { Run(); });
  }
  ~WinkeyOnPty() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  const std::string& path() const { return path_; }
  // Runs `f` on the emulator while the line is held still.
  template <typename F>
  auto With(F f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(keyer_);
  }

 private:
  static int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
  void Run() {
    char bytes[256];
    while (!stop_) {
      pollfd fd{master_, POLLIN, 0};
      int ready = poll(&fd, 1, 1);
      std::lock_guard<std::mutex> lock(mutex_);
      if (ready > 0 && (fd.revents & POLLIN)) {
        ssize_t n = read(master_, bytes, sizeof bytes);
        if (n > 0) keyer_.Receive(NowNs(), std::string_view(bytes, static_cast<std::size_t>(n)));
      }
      std::string out = keyer_.Send(NowNs());
      if (!out.empty()) {
        [[maybe_unused]] ssize_t written = write(master_, out.data(), out.size());
      }
    }
  }

  WinkeyEmulator keyer_;
  int master_ = -1, slave_ = -1;
  std::string path_;
  std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace cwlog::test
