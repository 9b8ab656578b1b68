// The keying trace: one line per keying event appended to a file, so that an interface can be
// checked and the keyer's timing verified on a machine without a serial port. Other tools read
// it, so the format is fixed: a register write is "MICROSECONDS VALUE" (the monotonic clock in
// whole microseconds, one space, the value as two lower-case hexadecimal digits); a change of a
// sound is "MICROSECONDS SOURCE HZ" or "MICROSECONDS SOURCE off", the source being "tone" for the
// sidetone, "caller" for the simulated station that answers in training and "station N" for
// station N (counted from 1 in the run) of a pile-up. The bytes exchanged with a keyer outside the
// program (a WinKeyer, cwdaemon) are "MICROSECONDS keyer-out BYTES" for what was written to it and
// "MICROSECONDS keyer-in BYTES" for what came from it, each byte as two lower-case hexadecimal
// digits, the bytes separated by blanks.
//
// Each line is one write(2) to a file kept open, so that tracing costs the keyer a system call
// per event and nothing is lost when the program ends, however it ends. A write that fails (a
// full disk, a FIFO whose reader has gone or cannot keep up) loses its line; the keying goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace cwlog {

class KeyingTrace {
 public:
  // Opens `path` for appending (created when missing), without blocking: a FIFO must have its
  // reader already. Null when it cannot be opened; `error` then says why.
  static std::unique_ptr<KeyingTrace> Open(const std::string& path, std::string* error);
  ~KeyingTrace();
  KeyingTrace(const KeyingTrace&) = delete;
  KeyingTrace& operator=(const KeyingTrace&) = delete;

  // `ns` is the monotonic time of the event in nanoseconds.
  void Register(int64_t ns, uint8_t value);
  // A sound of `source` switched on at `hz`, or off when `hz` is 0.
  void Sound(int64_t ns, std::string_view source, unsigned hz);
  // Bytes written to an outside keyer (`out`) or come from it.
  void Keyer(int64_t ns, bool out, std::string_view bytes);

  // The line of a register write, without its line end.
  static std::string RegisterLine(int64_t ns, uint8_t value);
  static std::string SoundLine(int64_t ns, std::string_view source, unsigned hz);
  static std::string KeyerLine(int64_t ns, bool out, std::string_view bytes);

  // The trace's file for the last-resort release of the keying line in a signal handler (-1 when
  // no trace is open), which writes its line with RegisterLineFromSignalHandler.
  static int SignalHandlerFd();
  // Writes the line of a register write to `fd` using only what a signal handler may call.
  static void RegisterLineFromSignalHandler(int fd, int64_t ns, uint8_t value);

 private:
  explicit KeyingTrace(int fd) : fd_(fd) {}
  void WriteLine(const std::string& line);

  int fd_;
};

}  // namespace cwlog
