#include "platform/keyer_link.h"

#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace cwlog {
namespace {

// The open link as the signal handler's last-resort release sees it: its descriptor (-1 when none
// is open) and its closing writes.
volatile sig_atomic_t gLinkFd = -1;
constexpr int kMaxClosingWrites = 4;
constexpr std::size_t kMaxClosingBytes = 16;
char gClosingBytes[kMaxClosingWrites][kMaxClosingBytes];
std::size_t gClosingLengths[kMaxClosingWrites];
volatile sig_atomic_t gClosingWrites = 0;

std::string Unusable(const std::string& label, const std::string& what) {
  return label + ": " + what + "; keying with the sidetone only";
}

// The serial line of a WinKeyer: 1200 baud, 8N2, raw, no flow control; the modem lines are not
// the keyer's business.
int OpenSerial(const std::string& device, std::string* why) {
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::string("cannot open: ") + std::strerror(errno);
    return -1;
  }
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) {
    *why = std::string("not a serial line: ") + std::strerror(errno);
    close(fd);
    return -1;
  }
  cfmakeraw(&modes);
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CRTSCTS);
  modes.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  cfsetispeed(&modes, B1200);
  cfsetospeed(&modes, B1200);
  if (tcsetattr(fd, TCSANOW, &modes) != 0) {
    *why = std::string("cannot set 1200 baud 8N2: ") + std::strerror(errno);
    close(fd);
    return -1;
  }
  tcflush(fd, TCIOFLUSH);
  return fd;
}

// HOST:PORT as host and port; a host in brackets may hold colons (an IPv6 address).
bool SplitHostPort(const std::string& address, std::string* host, std::string* port) {
  std::size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) return false;
  *host = address.substr(0, colon);
  *port = address.substr(colon + 1);
  if (host->size() > 2 && host->front() == '[' && host->back() == ']') {
    *host = host->substr(1, host->size() - 2);
  }
  return true;
}

// A UDP socket connected to the daemon, so that only its datagrams are read.
int OpenUdp(const std::string& address, std::string* why) {
  std::string host, port;
  if (!SplitHostPort(address, &host, &port)) {
    *why = "not HOST:PORT";
    return -1;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); error != 0) {
    *why = std::string("cannot find the host: ") + gai_strerror(error);
    return -1;
  }
  int fd = -1;
  int lastError = 0;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      lastError = errno;
      close(fd);
      fd = -1;
    } else if (fd < 0) {
      lastError = errno;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) *why = std::string("cannot connect: ") + std::strerror(lastError);
  return fd;
}

}  // namespace

std::unique_ptr<KeyerLink> KeyerLink::Open(KeyerLinkKind kind, const std::string& address,
                                           std::string* notice) {
  std::string label = (kind == KeyerLinkKind::kSerial ? "WINKEY (" : "CWDAEMON (") + address + ")";
  std::string why;
  int fd = kind == KeyerLinkKind::kSerial ? OpenSerial(address, &why) : OpenUdp(address, &why);
  if (fd < 0) {
    *notice = Unusable(label, why);
    return nullptr;
  }
  gClosingWrites = 0;
  gLinkFd = fd;
  return std::unique_ptr<KeyerLink>(new KeyerLink(fd, std::move(label)));
}

KeyerLink::~KeyerLink() {
  gLinkFd = -1;
  for (const std::string& bytes : closing_) Send(bytes);
  // A serial line keeps what is still to go out for the keyer after the close.
  close(fd_);
}

void KeyerLink::SetClosing(std::vector<std::string> writes) {
  gClosingWrites = 0;
  closing_.clear();
  for (const std::string& bytes : writes) {
    if (closing_.size() == kMaxClosingWrites || bytes.size() > kMaxClosingBytes) break;
    std::size_t n = closing_.size();
    std::memcpy(gClosingBytes[n], bytes.data(), bytes.size());
    gClosingLengths[n] = bytes.size();
    closing_.push_back(bytes);
  }
  gClosingWrites = static_cast<sig_atomic_t>(closing_.size());
}

void KeyerLink::ReleaseFromSignalHandler() {
  int fd = gLinkFd;
  if (fd < 0) return;
  for (int i = 0; i < gClosingWrites; ++i) {
    [[maybe_unused]] ssize_t written = write(fd, gClosingBytes[i], gClosingLengths[i]);
  }
}

bool KeyerLink::Send(std::string_view bytes) {
  if (failed_) return false;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = write(fd_, bytes.data() + sent, bytes.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ECONNREFUSED) {
      Refused();
      return false;
    }
    if (n < 0) {
      // A serial line's buffer holds far more than a message; a full one means the keyer is gone.
      Failed("cannot write", errno);
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string KeyerLink::Receive() {
  std::string bytes;
  char buffer[512];
  while (!failed_) {
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      refused_ = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n < 0 && errno == ECONNREFUSED) {
      Refused();
      break;
    }
    Failed(n == 0 ? "the line was closed" : "cannot read", n == 0 ? 0 : errno);
    break;
  }
  return bytes;
}

std::string KeyerLink::TakeNotice() { return std::exchange(notice_, {}); }

// A daemon that is not listening answers a datagram with a refusal. That is no failure of the link
// (the daemon may be started later): the operator is told once, until the daemon answers again.
void KeyerLink::Refused() {
  if (refused_) return;
  refused_ = true;
  notice_ = label_ + ": nothing listens there (is the daemon running?)";
}

void KeyerLink::Failed(const char* what, int error) {
  if (failed_) return;
  failed_ = true;
  notice_ = Unusable(label_, error == 0 ? what : std::string(what) + ": " + std::strerror(error));
}

}  // namespace cwlog
