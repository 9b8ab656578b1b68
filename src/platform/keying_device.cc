#include "platform/keying_device.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace cwlog {
namespace {

constexpr int kSerialPorts = 4;  // ports 1..4; 5 and 6 are parallel
constexpr std::array<const char*, 6> kPortNames = {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2"};
constexpr uint8_t kKeyBit = 1;  // DTR
constexpr uint8_t kPttBit = 2;  // RTS

// The open device as the signal handler's last-resort release sees it: its descriptor (-1 when
// none is open), whether it is a parallel port, and the idle value to write.
volatile sig_atomic_t gOpenFd = -1;
volatile sig_atomic_t gOpenParallel = 0;
volatile sig_atomic_t gIdleValue = 0;

void Register(int fd, bool parallel) {
  gOpenFd = -1;
  gOpenParallel = parallel ? 1 : 0;
  gOpenFd = fd;
}

void Unregister() { gOpenFd = -1; }

std::string Unusable(const std::string& label, const char* what, int error) {
  return label + ": " + what + ": " + std::strerror(error) + "; keying with the sidetone only";
}

class SerialPort final : public KeyingDevice {
 public:
  SerialPort(std::string label, int fd) : KeyingDevice(std::move(label)), fd_(fd) {
    Register(fd, false);
  }

  // The transmitter is never left keyed, whatever the port's hang-up-on-close setting.
  ~SerialPort() override {
    Unregister();
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIC, &lines);
    close(fd_);
  }

  uint8_t Read() override {
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) < 0) {
      Failed("cannot read the modem lines", errno);
      return 0;
    }
    return ((lines & TIOCM_DTR) ? kKeyBit : 0) | ((lines & TIOCM_RTS) ? kPttBit : 0);
  }

  void Write(uint8_t value) override {
    int error = SetLines(fd_, value);
    if (error != 0) Failed("cannot set the modem lines", error);
  }

  // Sets DTR and RTS as bits 0 and 1 of `value` say, leaving every other line alone; 0 or the
  // errno of the failing call. Lines are cleared before they are set, so a key-up edge is the
  // first call.
  static int SetLines(int fd, uint8_t value) {
    int set = ((value & kKeyBit) ? TIOCM_DTR : 0) | ((value & kPttBit) ? TIOCM_RTS : 0);
    int clear = (TIOCM_DTR | TIOCM_RTS) & ~set;
    if (clear != 0 && ioctl(fd, TIOCMBIC, &clear) < 0) return errno;
    if (set != 0 && ioctl(fd, TIOCMBIS, &set) < 0) return errno;
    return 0;
  }

 private:
  int fd_;
};

class ParallelPort final : public KeyingDevice {
 public:
  ParallelPort(std::string label, int fd) : KeyingDevice(std::move(label)), fd_(fd) {
    Register(fd, true);
  }

  // The port is given back with PTT off and the key up. The control register as it was found is
  // no idle value: at the common power-on values (0x04, 0x0C) it has PTT on or the key down.
  ~ParallelPort() override {
    Unregister();
    if (std::optional<uint8_t> idle = idleValue()) {
      unsigned char control = *idle;
      ioctl(fd_, PPWCONTROL, &control);
    }
    ioctl(fd_, PPRELEASE);
    close(fd_);
  }

  uint8_t Read() override {
    unsigned char control = 0;
    if (ioctl(fd_, PPRCONTROL, &control) < 0) {
      Failed("cannot read the control register", errno);
      return 0;
    }
    return control;
  }

  void Write(uint8_t value) override {
    unsigned char control = value;
    if (ioctl(fd_, PPWCONTROL, &control) < 0) Failed("cannot write the control register", errno);
  }

 private:
  int fd_;
};

// Linux raises DTR and RTS when a serial port is opened, unless its speed is 0 (B0); the speed
// stays with the port after it is closed, so speed 0 set now keeps every later open quiet. The
// lines are set with the modem-control calls whatever the speed. Should the program die without a
// word (SIGKILL), the last close of the port drops DTR and RTS (HUPCL), so the transmitter is not
// left keyed.
void KeepOpeningQuiet(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) return;
  cfsetospeed(&modes, B0);
  cfsetispeed(&modes, B0);
  modes.c_cflag |= HUPCL;
  tcsetattr(fd, TCSANOW, &modes);
}

std::unique_ptr<KeyingDevice> OpenSerial(const std::string& label, const std::string& path,
                                         std::string* notice) {
  // Non-blocking, or the open would wait for a carrier that a keying interface never raises.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *notice = Unusable(label, "cannot open", errno);
    return nullptr;
  }
  if (int error = SerialPort::SetLines(fd, 0); error != 0) {  // not a port with modem lines
    close(fd);
    *notice = Unusable(label, "cannot clear the modem lines", error);
    return nullptr;
  }
  KeepOpeningQuiet(fd);
  return std::make_unique<SerialPort>(label, fd);
}

std::unique_ptr<KeyingDevice> OpenParallel(const std::string& label, const std::string& path,
                                           std::string* notice) {
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *notice = Unusable(label, "cannot open", errno);
    return nullptr;
  }
  if (ioctl(fd, PPCLAIM) < 0) {
    *notice = Unusable(label, "cannot claim the port", errno);
    close(fd);
    return nullptr;
  }
  // A port whose control register cannot be read (the keyer takes its upper bits) is refused.
  unsigned char control = 0;
  if (ioctl(fd, PPRCONTROL, &control) < 0) {
    *notice = Unusable(label, "cannot read the control register", errno);
    ioctl(fd, PPRELEASE);
    close(fd);
    return nullptr;
  }
  return std::make_unique<ParallelPort>(label, fd);
}

}  // namespace

std::string KeyingDevice::TakeNotice() { return std::exchange(notice_, {}); }

void KeyingDevice::Failed(const char* what, int error) {
  if (failed_) return;
  failed_ = true;
  notice_ = Unusable(label_, what, error);
}

void KeyingDevice::SetIdleValue(uint8_t value) {
  idleValue_ = value;
  gIdleValue = value;
}

bool KeyingDevice::ReleaseFromSignalHandler() {
  int fd = gOpenFd;
  if (fd < 0) return false;
  if (gOpenParallel != 0) {
    unsigned char control = static_cast<unsigned char>(gIdleValue);
    ioctl(fd, PPWCONTROL, &control);
  } else {
    // A serial port's idle value has both lines off.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
  }
  return true;
}

std::unique_ptr<KeyingDevice> KeyingDevice::Open(int port, const KeyingDevicePaths& paths,
                                                 std::string* notice) {
  if (port < 1 || port > static_cast<int>(paths.paths.size())) return nullptr;  // NONE
  const std::string& path = paths.paths[port - 1];
  std::string label = std::string(kPortNames[port - 1]) + " (" + path + ")";
  if (port <= kSerialPorts) return OpenSerial(label, path, notice);
  return OpenParallel(label, path, notice);
}

}  // namespace cwlog
