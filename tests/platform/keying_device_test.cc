#include "platform/keying_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace cwlog {
namespace {

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

TEST(KeyingDeviceTest, NoneAndPortsOutsideTheTableOpenNothingQuietly) {
  KeyingDevicePaths paths;
  for (int port : {7, 0, 8}) {
    std::string notice;
    EXPECT_EQ(KeyingDevice::Open(port, paths, &notice), nullptr) << port;
    EXPECT_EQ(notice, "") << port;
  }
}

// A pseudo-terminal is a tty without modem-control lines, like a port whose driver cannot set them.
class PseudoTerminal {
 public:
  PseudoTerminal() : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
  }
  ~PseudoTerminal() {
    if (master_ >= 0) close(master_);
  }
  const std::string& slave() const { return slave_; }

 private:
  int master_;
  std::string slave_;
};

struct UnusableCase {
  int port;
  std::string path;    // "pty" for a pseudo-terminal
  std::string notice;  // with "@" for the path
};

// Each device that cannot key gives null and one line naming the port, the device and the
// reason, and leaves no descriptor open.
TEST(KeyingDeviceTest, UnusableDeviceGivesNullAndANotice) {
  PseudoTerminal pty;
  ASSERT_FALSE(pty.slave().empty());
  const UnusableCase cases[] = {
      {1, "/nonexistent/ttyS9", "COM1 (@): cannot open: No such file or directory"},
      {6, "/nonexistent/parport9", "LPT2 (@): cannot open: No such file or directory"},
      {2, "pty", "COM2 (@): cannot clear the modem lines: Inappropriate ioctl for device"},
      {4, "/dev/null", "COM4 (@): cannot clear the modem lines: Inappropriate ioctl for device"},
      {5, "/dev/null", "LPT1 (@): cannot claim the port: Inappropriate ioctl for device"},
      {3, "/", "COM3 (@): cannot open: Is a directory"},
  };
  for (const UnusableCase& c : cases) {
    std::string path = c.path == "pty" ? pty.slave() : c.path;
    SCOPED_TRACE(path);
    KeyingDevicePaths paths;
    paths.paths[c.port - 1] = path;
    std::string expected = c.notice;
    expected.replace(expected.find('@'), 1, path);
    expected += "; keying with the sidetone only";

    int before = OpenDescriptors();
    std::string notice;
    EXPECT_EQ(KeyingDevice::Open(c.port, paths, &notice), nullptr);
    EXPECT_EQ(notice, expected);
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

}  // namespace
}  // namespace cwlog
