// The links to the keyers outside the program: a serial line set to a WinKeyer's 1200 baud, 8N2,
// raw, here to the emulator on a pseudo-terminal; UDP to the real cwdaemon, started on a free
// port, whose debug output and replies show what it got; and the notices of links that cannot
// be used.
#include "platform/keyer_link.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "keyer/winkey_emulator.h"
#include "platform/daemon_process.h"

namespace cwlog {
namespace {

namespace fs = std::filesystem;

// Everything that comes on `link` within `seconds`, until it holds `wanted`.
std::string ReceiveUntil(KeyerLink& link, const std::string& wanted, double seconds = 5) {
  std::string received;
  test::WaitUntil(
      [&] {
        received += link.Receive();
        return received.find(wanted) != std::string::npos;
      },
      seconds);
  return received;
}

TEST(KeyerLinkTest, TheSerialLineOfAWinkeyerCarriesItsProtocol) {
  test::WinkeyOnPty keyer;
  ASSERT_FALSE(keyer.path().empty());
  std::string notice;
  std::unique_ptr<KeyerLink> link = KeyerLink::Open(KeyerLinkKind::kSerial, keyer.path(), &notice);
  ASSERT_TRUE(link) << notice;
  // The line as a WinKeyer needs it.
  int fd = open(keyer.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios modes{};
  ASSERT_EQ(tcgetattr(fd, &modes), 0);
  close(fd);
  EXPECT_EQ(cfgetospeed(&modes), B1200);
  EXPECT_EQ(modes.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_NE(modes.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(modes.c_cflag & PARENB, 0u);
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u);

  ASSERT_TRUE(link->Send(std::string("\x13\x13\x13\x00\x04\x55", 6)));
  EXPECT_EQ(ReceiveUntil(*link, "\x55"), "\x55");
  ASSERT_TRUE(link->Send(std::string("\x00\x02", 2)));
  EXPECT_EQ(ReceiveUntil(*link, "\x17"), "\x17") << "revision 23 answers the host open";
  EXPECT_EQ(keyer.With([](test::WinkeyEmulator& k) { return k.commands(); }),
            (std::vector<std::string>{"null", "null", "null", "echo 55", "open"}));
  EXPECT_EQ(link->TakeNotice(), "");
}

TEST(KeyerLinkTest, CwdaemonGetsEachRequestAsOneDatagramAndAnswers) {
  int port = test::FreePort(SOCK_DGRAM);
  char pattern[] = "/tmp/cwlog-cwdaemon-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  fs::path debug = fs::path(pattern) / "debug.txt";
  test::DaemonProcess cwdaemon({"cwdaemon", "-n", "-d", "null", "-x", "n", "-y", "i", "-p",
                                std::to_string(port), "-f", debug.string()});
  ASSERT_TRUE(cwdaemon.running());
  std::string notice;
  std::unique_ptr<KeyerLink> link =
      KeyerLink::Open(KeyerLinkKind::kUdp, "127.0.0.1:" + std::to_string(port), &notice);
  ASSERT_TRUE(link) << notice;
  // The daemon takes a moment to listen; until it does, a request may be refused, and is sent
  // again.
  std::string received;
  for (int tries = 0; tries < 10 && received.find("hup\r\n") == std::string::npos; ++tries) {
    link->Send("\x1bhup");
    link->Send("E");
    received += ReceiveUntil(*link, "hup\r\n", 0.5);
  }
  ASSERT_NE(received.find("hup\r\n"), std::string::npos) << received;
  EXPECT_TRUE(
      link->Send("\x1b"
                 "248"));
  EXPECT_TRUE(link->Send("\x1bhlong"));
  EXPECT_TRUE(link->Send("PARIS PARIS PARIS"));
  EXPECT_TRUE(
      link->Send("\x1b"
                 "4"));
  EXPECT_NE(ReceiveUntil(*link, "break\r\n").find("break\r\n"), std::string::npos)
      << "the abort answers the reply asked for";
  std::ifstream file(debug);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("requested morse speed [wpm]: \"48\""), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("request: \"PARIS PARIS PARIS\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("<ESC>4"), std::string::npos) << text.str();
  cwdaemon.Stop();
  fs::remove_all(pattern);
}

TEST(KeyerLinkTest, LinksThatCannotBeUsedSayWhy) {
  std::string notice;
  EXPECT_FALSE(KeyerLink::Open(KeyerLinkKind::kSerial, "/nonexistent/ttyUSB9", &notice));
  EXPECT_EQ(notice,
            "WINKEY (/nonexistent/ttyUSB9): cannot open: No such file or directory; keying with "
            "the sidetone only");
  EXPECT_FALSE(KeyerLink::Open(KeyerLinkKind::kSerial, "/dev/null", &notice));
  EXPECT_TRUE(notice.starts_with("WINKEY (/dev/null): not a serial line")) << notice;
  EXPECT_FALSE(KeyerLink::Open(KeyerLinkKind::kUdp, "localhost", &notice));
  EXPECT_TRUE(notice.starts_with("CWDAEMON (localhost): not HOST:PORT")) << notice;

  // Nothing listens at the port: told once, and the link stays for a daemon started later.
  int port = test::FreePort(SOCK_DGRAM);
  std::unique_ptr<KeyerLink> link =
      KeyerLink::Open(KeyerLinkKind::kUdp, "127.0.0.1:" + std::to_string(port), &notice);
  ASSERT_TRUE(link);
  link->Send("\x1bhx");
  test::WaitUntil([&] { return !link->Send("E") || !link->Receive().empty(); }, 2);
  link->Receive();
  EXPECT_EQ(link->TakeNotice(), "CWDAEMON (127.0.0.1:" + std::to_string(port) +
                                    "): nothing listens there (is the daemon running?)");
  link->Send("E");
  link->Receive();
  EXPECT_EQ(link->TakeNotice(), "");
}

}  // namespace
}  // namespace cwlog
