// The link to a keyer outside the program, one that times the Morse itself: a serial line at 1200
// baud, 8 data bits, no parity and 2 stop bits (a WinKeyer), or a UDP socket to a daemon on the
// network (cwdaemon). Only bytes pass here; what they mean is the keyer's business (src/keyer).
// Nothing here waits: a write goes out at once and a read takes what has come.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cwlog {

enum class KeyerLinkKind { kSerial, kUdp };

class KeyerLink {
 public:
  // Opens the link: for kSerial `address` is the serial device, for kUdp it is HOST:PORT (a
  // numeric IPv6 host in brackets). Null when it cannot be opened; `notice` then says why, in
  // one line that names the address.
  static std::unique_ptr<KeyerLink> Open(KeyerLinkKind kind, const std::string& address,
                                         std::string* notice);
  ~KeyerLink();
  KeyerLink(const KeyerLink&) = delete;
  KeyerLink& operator=(const KeyerLink&) = delete;

  // Writes `bytes` (on UDP one datagram). False when the link failed, or when nothing listens at
  // a UDP address; TakeNotice says why.
  bool Send(std::string_view bytes);
  // The bytes that have come since the last call (on UDP the datagrams one after the other);
  // empty when none. A failed read leaves a notice.
  std::string Receive();
  // One line about the first failure of the link, once; empty otherwise.
  std::string TakeNotice();

  // The writes (on UDP each one datagram) that leave the keyer stopped and unkeyed: made when the
  // link is let go of, and by ReleaseFromSignalHandler.
  void SetClosing(std::vector<std::string> writes);
  // Makes the closing writes of the link that is open, if any, using only what a signal handler
  // may call: for a process that ends from inside a signal handler.
  static void ReleaseFromSignalHandler();

 private:
  KeyerLink(int fd, std::string label) : fd_(fd), label_(std::move(label)) {}
  void Failed(const char* what, int error);
  void Refused();

  int fd_;
  std::string label_;
  std::string notice_;
  std::vector<std::string> closing_;
  bool failed_ = false;
  bool refused_ = false;
};

}  // namespace cwlog
