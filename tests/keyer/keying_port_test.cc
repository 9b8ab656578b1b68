#include "keyer/keying_port.h"

#include <gtest/gtest.h>

#include "keyer/keyer_fixture.h"
#include "keyer/message_sender.h"

namespace cwlog {
namespace {

TEST(PortTableTest, AddressesAndValues) {
  const struct {
    int port;
    uint8_t read;
    KeyingPortValues want;
  } kCases[] = {
      {1, 0xFF, {0x3FC, 0, 2, 3}},
      {2, 0, {0x2FC, 0, 2, 3}},
      {3, 0, {0x3EC, 0, 2, 3}},  // COM3 and COM4 at their fixed addresses
      {4, 0, {0x2EC, 0, 2, 3}},
      {5, 0xE4, {0x37A, 0xE8, 0xED, 0xE5}},  // the upper bits kept
      {6, 0x0C, {0x27A, 0x08, 0x0D, 0x05}},
      {7, 0x55, {0, 0, 2, 3}},
  };
  for (const auto& c : kCases) {
    KeyingPortValues got = PortTableEntry(c.port, c.read);
    EXPECT_EQ(got.address, c.want.address) << c.port;
    EXPECT_EQ(got.idle, c.want.idle) << c.port;
    EXPECT_EQ(got.ptt, c.want.ptt) << c.port;
    EXPECT_EQ(got.keyDown, c.want.keyDown) << c.port;
  }
}

using PrepareKeyingPortTest = KeyerTest;

TEST_F(PrepareKeyingPortTest, WritesTheIdleValueAndGivesItToTheMachine) {
  sim.SetKeyingRegister(0xE4);
  s.setup.keyingPort = kPortLpt1;
  PrepareKeyingPort(program);
  EXPECT_EQ(Writes(), "e8@0");
  EXPECT_EQ(sim.keyingIdleValue(), 0xE8);
  SendMessage(program, "E");
  EXPECT_EQ(Writes(), "e8@0 ed@0 e5@40 ed@94 e8@256");
}

// A port whose device is missing is keyed like NONE: a notice, nothing written, the sidetone on
// time.
TEST_F(PrepareKeyingPortTest, AMissingDeviceIsKeyedWithTheSidetoneAlone) {
  sim.SetKeyingDevicePresent(false);
  s.setup.keyingPort = 2;
  PrepareKeyingPort(program);
  EXPECT_EQ(sim.TakeNotices().size(), 1u);
  SendMessage(program, "E");
  EXPECT_EQ(Writes(), "");
  EXPECT_EQ(Tones(), "on@40 off@94");
}

using PttTest = KeyerTest;

// At the end of a message PTT goes off, unless a key asked for another message meanwhile: then it
// stays on into that one, which the dispatcher sends next. Enter in the MIRA style sends nothing,
// so it does not hold PTT; in the KOLA style it does, and when the Enter sends nothing after all
// PTT goes off before the program waits for the next key.
TEST_F(PttTest, HeldForTheNextMessageOnlyWhileOneIsComing) {
  s.keyer.messageTexts[1] = "E";
  s.keyer.messageTexts[2] = "I";
  sim.PressAt(0, keys::kF1);
  sim.PressAt(kPttMs + 10, keys::kF2);
  DispatchKey(program);                                // F1, with F2 during it
  EXPECT_THROW(DispatchKey(program), SimScriptEnded);  // F2 carried out; then the idle wait
  IdealKeying ideal;
  ideal.Ptt().Char("1").Ptt().Wait(2 * kU14).Char("11").Off();
  EXPECT_EQ(Writes(), ideal.str());

  const struct {
    const char* name;
    LoggingStyle style;
    const char* call;
    const char* exchange;
  } kEnterCases[] = {{"MIRA", LoggingStyle::kMira, "DL1ABC", ""},
                     {"KOLA, a call without a digit", LoggingStyle::kKola, "DLABC", "12"}};
  for (const auto& c : kEnterCases) {
    SCOPED_TRACE(c.name);
    s.loop.loggingStyle = c.style;
    SetEntry(c.call, c.exchange, 1);
    sim.ClearEvents();
    int64_t start = sim.nowMs();
    sim.PressAt(start, keys::kF1);
    sim.PressAt(start + kPttMs + 10, keys::kEnter);
    DispatchKey(program);
    EXPECT_EQ(s.keyer.pttHeld, c.style == LoggingStyle::kKola);
    EXPECT_THROW(DispatchKey(program), SimScriptEnded);  // the Enter, then the idle wait
    EXPECT_EQ(Writes(), IdealKeying(start).Ptt().Char("1").Off().str());
    EXPECT_FALSE(s.keyer.pttHeld);
  }
}

}  // namespace
}  // namespace cwlog
