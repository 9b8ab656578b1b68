#include "platform/keying_trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/linux_machine.h"
#include "sim/stand_in_terminal.h"

namespace cwlog {
namespace {

namespace fs = std::filesystem;

TEST(KeyingTraceTest, LineFormats) {
  EXPECT_EQ(KeyingTrace::RegisterLine(1'234'567'890, 0x0D), "1234567 0d");
  EXPECT_EQ(KeyingTrace::RegisterLine(999, 0xE8), "0 e8");
  EXPECT_EQ(KeyingTrace::SoundLine(5'000'000'999, "tone", 544), "5000000 tone 544");
  EXPECT_EQ(KeyingTrace::SoundLine(5'000'001'000, "tone", 0), "5000001 tone off");
  EXPECT_EQ(KeyingTrace::KeyerLine(7'000'000, true, std::string("\x1b") + "a1"),
            "7000 keyer-out 1b 61 31");
  EXPECT_EQ(KeyingTrace::KeyerLine(8'000'000, false, std::string("\xc4\x00", 2)),
            "8000 keyer-in c4 00");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  KeyingTrace::RegisterLineFromSignalHandler(pipeFds[1], 98'765'432'100'000, 0xA5);
  char bytes[64] = {};
  ssize_t n = read(pipeFds[0], bytes, sizeof bytes - 1);
  close(pipeFds[0]);
  close(pipeFds[1]);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(bytes, static_cast<size_t>(n)), "98765432100 a5\n");
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

class TraceMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cwlog-trace-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    options_.audioDevice = "no_such_device";
    options_.traceKeyingPath = (directory_ / "trace.txt").string();
    // No device behind COM1.
    options_.keyingDevicePaths.paths[0] = (directory_ / "no-ttyS0").string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  fs::path directory_;
  LinuxMachineOptions options_;
};

// A COM port without a device is traced as if it had one; NONE only has its sidetone traced; the
// sidetone is traced when it changes; and the idle value is written when the machine goes, the
// program's last act however it ends.
TEST_F(TraceMachineTest, RegisterWritesSidetoneChangesAndTheIdleValueAtTheEnd) {
  std::string notice;
  {
    StandInTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    LinuxMachine machine(options_);
    EXPECT_FALSE(machine.SelectKeyingPort(1));
    machine.SetKeyingIdleValue(0);
    EXPECT_TRUE(machine.WriteKeyingRegister(2));
    EXPECT_TRUE(machine.WriteKeyingRegister(3));
    machine.ToneOn(544);
    machine.ToneOn(544);
    machine.ToneOff();
    machine.ToneOff();
    EXPECT_TRUE(machine.WriteKeyingRegister(2));
    machine.SelectKeyingPort(kPortNone);
    machine.WriteKeyingRegister(3);
    machine.ToneOn(600);
    machine.SelectKeyingPort(1);
    machine.SetKeyingIdleValue(0);
    machine.WriteKeyingRegister(3);
    for (const std::string& n : machine.TakeNotices()) notice += n + "\n";
  }
  EXPECT_NE(notice.find("COM1 ("), std::string::npos) << notice;
  std::vector<std::string> lines = ReadLines(directory_ / "trace.txt");
  std::vector<std::string> events;
  int64_t previous = 0;
  std::regex line("([0-9]+) (.*)");
  for (const std::string& l : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    int64_t us = std::stoll(m[1].str());
    EXPECT_GE(us, previous) << l;
    previous = us;
    events.push_back(m[2].str());
  }
  EXPECT_EQ(events, (std::vector<std::string>{"02", "03", "tone 544", "tone off", "02", "tone 600",
                                              "03", "00", "tone off"}));
}

// The stations of a pile-up have lines of their own, by number, for each change of their tone;
// a station still sounding when the machine goes is traced off.
TEST_F(TraceMachineTest, EachStationOfAPileUpHasItsOwnLines) {
  {
    StandInTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    LinuxMachine machine(options_);
    machine.StationToneOn(1, {620, -3, 0.2f});
    machine.StationToneOn(12, {480, 0, 0});
    machine.StationToneOff(1);
    machine.StationToneOff(1);
    machine.StationToneOn(1, {620, -3, 0.2f});
  }
  std::vector<std::string> events;
  for (const std::string& l : ReadLines(directory_ / "trace.txt")) {
    events.push_back(l.substr(l.find(' ') + 1));
  }
  EXPECT_EQ(events, (std::vector<std::string>{"station 1 620", "station 12 480", "station 1 off",
                                              "station 1 620", "station 12 off", "station 1 off"}));
}

// Only the port chosen last is told of: a port left for another in the setup dialog is no longer
// used, and its notice would stand beside the one that counts.
TEST_F(TraceMachineTest, OnlyThePortChosenLastIsToldOf) {
  options_.keyingDevicePaths.paths[4] = (directory_ / "no-parport0").string();
  std::vector<std::string> afterTwoPorts, afterNone;
  {
    StandInTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    LinuxMachine machine(options_);
    machine.SelectKeyingPort(1);
    machine.SelectKeyingPort(5);
    afterTwoPorts = machine.TakeNotices();
    machine.SelectKeyingPort(1);
    machine.SelectKeyingPort(kPortNone);
    afterNone = machine.TakeNotices();
  }
  // The notices of the ports among the others (the sound device's, real-time priority).
  auto portNotices = [](const std::vector<std::string>& notices) {
    std::vector<std::string> ports;
    for (const std::string& notice : notices) {
      if (notice.starts_with("COM") || notice.starts_with("LPT")) ports.push_back(notice);
    }
    return ports;
  };
  std::vector<std::string> ports = portNotices(afterTwoPorts);
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_TRUE(ports[0].starts_with("LPT1 (")) << ports[0];
  EXPECT_EQ(portNotices(afterNone), std::vector<std::string>{});
}

TEST_F(TraceMachineTest, ATraceThatCannotBeOpenedStopsTheStart) {
  options_.traceKeyingPath = (directory_ / "no-such-directory" / "trace.txt").string();
  StandInTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  try {
    LinuxMachine machine(options_);
    FAIL() << "the machine started";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
    EXPECT_NE(exit.message.find("keying trace"), std::string::npos) << exit.message;
  }
}

// A FIFO as the trace: without a reader the start says so at once instead of waiting in open();
// a reader that goes away in the middle leaves the program running (no SIGPIPE) and keying.
TEST_F(TraceMachineTest, AFifoWithoutAReaderOrWhoseReaderLeaves) {
  fs::path fifo = directory_ / "trace.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  options_.traceKeyingPath = fifo.string();
  StandInTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  try {
    LinuxMachine machine(options_);
    FAIL() << "the machine started";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
    EXPECT_NE(exit.message.find("no process reads"), std::string::npos) << exit.message;
  }

  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  LinuxMachine machine(options_);
  machine.SelectKeyingPort(1);
  machine.SetKeyingIdleValue(0);
  EXPECT_TRUE(machine.WriteKeyingRegister(2));
  char bytes[64];
  EXPECT_GT(read(reader, bytes, sizeof bytes), 0);
  close(reader);
  for (uint8_t value : {3, 2, 3, 2, 0}) EXPECT_TRUE(machine.WriteKeyingRegister(value));
  machine.ToneOn(544);
  machine.ToneOff();
}

}  // namespace
}  // namespace cwlog
