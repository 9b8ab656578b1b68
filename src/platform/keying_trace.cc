#include "platform/keying_trace.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace cwlog {
namespace {

// Set while a trace is open; read by the signal handler's last-resort release.
volatile sig_atomic_t gTraceFd = -1;

int64_t Microseconds(int64_t ns) { return ns / 1000; }

}  // namespace

std::unique_ptr<KeyingTrace> KeyingTrace::Open(const std::string& path, std::string* error) {
  // Without blocking: a FIFO that nothing reads yet would hold the start up in open() with
  // nothing on the screen, and one whose reader falls behind would hold up the keying in write().
  // A line that cannot be written then is lost, and the keying goes on.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    std::string reason = errno == ENXIO ? "it is a FIFO that no process reads; start the reader "
                                          "first"
                                        : std::strerror(errno);
    *error = "cannot open the keying trace " + path + ": " + reason;
    return nullptr;
  }
  gTraceFd = fd;
  return std::unique_ptr<KeyingTrace>(new KeyingTrace(fd));
}

KeyingTrace::~KeyingTrace() {
  // Withdrawn before the close, so a signal arriving in between finds no descriptor that is
  // already closed.
  gTraceFd = -1;
  close(fd_);
}

std::string KeyingTrace::RegisterLine(int64_t ns, uint8_t value) {
  char line[40];
  std::snprintf(line, sizeof line, "%" PRId64 " %02x", Microseconds(ns), value);
  return line;
}

std::string KeyingTrace::SoundLine(int64_t ns, std::string_view source, unsigned hz) {
  std::string line = std::to_string(Microseconds(ns)) + " " + std::string(source) + " ";
  return line + (hz == 0 ? "off" : std::to_string(hz));
}

std::string KeyingTrace::KeyerLine(int64_t ns, bool out, std::string_view bytes) {
  std::string line = std::to_string(Microseconds(ns)) + (out ? " keyer-out" : " keyer-in");
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char byte : bytes) {
    line += ' ';
    line += kHex[byte >> 4];
    line += kHex[byte & 0x0F];
  }
  return line;
}

void KeyingTrace::Register(int64_t ns, uint8_t value) { WriteLine(RegisterLine(ns, value)); }

void KeyingTrace::Keyer(int64_t ns, bool out, std::string_view bytes) {
  WriteLine(KeyerLine(ns, out, bytes));
}

void KeyingTrace::Sound(int64_t ns, std::string_view source, unsigned hz) {
  WriteLine(SoundLine(ns, source, hz));
}

void KeyingTrace::WriteLine(const std::string& line) {
  // The line end is joined on first, so that one write carries the whole line.
  std::string whole = line + "\n";
  // A trace that cannot be written (a full disk, a FIFO whose reader has gone or is full) must not
  // stop the keying.
  [[maybe_unused]] ssize_t written = write(fd_, whole.data(), whole.size());
}

int KeyingTrace::SignalHandlerFd() { return gTraceFd; }

void KeyingTrace::RegisterLineFromSignalHandler(int fd, int64_t ns, uint8_t value) {
  // Filled from the back, because snprintf is not async-signal-safe and the digits come out lowest
  // first. Value 3 at 1234567 ns gives "1234 03".
  char line[32];
  char* end = line + sizeof line;
  char* p = end;
  *--p = '\n';
  static constexpr char kHex[] = "0123456789abcdef";
  *--p = kHex[value & 0x0F];
  *--p = kHex[value >> 4];
  *--p = ' ';
  int64_t us = Microseconds(ns);
  // The body runs at least once, so a time below one microsecond still prints "0".
  do {
    *--p = static_cast<char>('0' + us % 10);
    us /= 10;
  } while (us > 0 && p > line);
  [[maybe_unused]] ssize_t written = write(fd, p, static_cast<size_t>(end - p));
}

}  // namespace cwlog
