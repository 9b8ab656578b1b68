// Keying through a WinKeyer, on the simulated machine with the emulator of its host protocol at
// the far end of the keyer link: the opening and the settings, the bytes of each sending mode
// checked against the command table, every message of docs/Texts.lst, Esc, speed changes and
// the speed pot, PTT left to the keyer, and a keyer that does not answer.
#include "keyer/winkey.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "keyer/cw_settings.h"
#include "keyer/keyer_fixture.h"
#include "keyer/message_sender.h"
#include "keyer/outside_keyer.h"
#include "keyer/texts_file.h"
#include "keyer/winkey_emulator.h"

namespace cwlog {
namespace {

using Commands = std::vector<std::string>;

class WinkeyTest : public KeyerTest {
 protected:
  WinkeyTest() {
    sim.SetKeyerPeer(&keyer);
    s.setup.devices.winkey = "/dev/ttyUSB0";
    s.setup.keyingPort = kPortWinkey;
    PrepareKeyingPort(program);
    keyer.ClearCommands();
    sim.ClearEvents();
  }
  // The commands of one message: its own, without the status requests of the wait.
  Commands MessageCommands() {
    Commands commands;
    for (const std::string& c : keyer.commands()) {
      if (c != "status?") commands.push_back(c);
    }
    keyer.ClearCommands();
    return commands;
  }
  bool RegisterWritten() const {
    for (const SimEvent& e : sim.events()) {
      if (e.kind == SimEvent::kKeyingWrite || e.kind == SimEvent::kToneOn) return true;
    }
    return false;
  }
  void Send(std::string_view text) { SendMessage(program, text); }

  test::WinkeyEmulator keyer;
};

TEST_F(WinkeyTest, TheOpeningAndTheSettingsFollowTheCommandTable) {
  s.setup.pttDelayMs = 45;
  s.keyer.sidetoneOn = false;
  PrepareKeyingPort(program);
  EXPECT_EQ(keyer.commands(), (Commands{"null", "null", "null", "echo 55", "open", "pins 05",
                                        "ptt 5 0", "pot 6 42", "speed 22"}));
  EXPECT_TRUE(keyer.hostOpen());
  EXPECT_EQ(sim.keyerLinks().back(),
            std::make_pair(KeyerLinkKind::kSerial, std::string("/dev/ttyUSB0")));
  // Left for the end of the program, however it ends: the buffer cleared, the host closed.
  EXPECT_EQ(sim.keyerClosing(), (std::vector<std::string>{std::string("\x0a\x00\x03", 3)}));
  EXPECT_TRUE(sim.TakeNotices().empty());
  EXPECT_FALSE(RegisterWritten()) << "a WinKeyer has no keying register";
}

// As with a keying port whose device cannot be opened, the messages are timed with the
// sidetone alone.
TEST_F(WinkeyTest, AKeyerThatDoesNotAnswerIsToldOfAndNothingIsKeyed) {
  keyer.SetDead(true);
  PrepareKeyingPort(program);
  EXPECT_EQ(sim.TakeNotices(),
            (std::vector<std::string>{"WINKEY (/dev/ttyUSB0): no answer to the echo test; keying "
                                      "with the sidetone only"}));
  keyer.ClearCommands();
  int64_t start = sim.nowMs();  // after the two seconds the echo was waited for
  Send("E");
  EXPECT_TRUE(keyer.commands().empty());
  EXPECT_EQ(Tones(), "on@" + std::to_string(start + kPttMs) + " off@" +
                         std::to_string(start + kPttMs + kU14));
  EXPECT_EQ(Writes(), "");
}

// The text of a message as the keyer gets it: the macros filled in, the speed marks and
// half-baud sending as buffered speed changes (22 WpM is the speed set, each mark 12 WpM), the
// pause as a word gap, and what no Latin letter sounds like as two letters merged.
TEST_F(WinkeyTest, TheTextOfAMessageWithItsSpeedChanges) {
  s.entry.callEntry = "Q2AAA";
  s.setup.sentExchange = "001012";
  const struct {
    const char* text;
    bool halfBaud;
    Commands commands;
  } kCases[] = {
      {"CQ TEST $", false, {"text CQ TEST DL1ABC"}},
      {"@ #", false, {"text Q2AAA TT1 T12"}},
      {"+TEST", false, {"speed-buffered 34", "text TEST", "speed-cancelled"}},
      {"-TEST X",
       false,
       {"speed-buffered 10", "text TEST ", "speed-buffered 22", "text X", "speed-cancelled"}},
      {"CQ TEST $",
       true,
       {"text CQ ", "speed-buffered 34", "text TEST ", "speed-buffered 22", "text DL1ABC",
        "speed-cancelled"}},
      // Ч (code page 866 0x97) has no Latin letter: T and G merged; the quote is S and N's.
      {"\x97\x80\"", false, {"text <TG>", "text A", "text <EF>"}},
      {"tu", false, {}},
  };
  for (const auto& c : kCases) {
    s.loop.halfBaud = c.halfBaud;
    Send(c.text);
    EXPECT_EQ(MessageCommands(), c.commands) << c.text;
  }
  EXPECT_FALSE(RegisterWritten());
}

// Each message ends when the keyer says it is no longer busy; the next waits for that.
TEST_F(WinkeyTest, EveryMessageOfTheTextsFileIsKeyedWhole) {
  std::filesystem::copy_file(std::filesystem::path(CWLOG_SOURCE_DIR) / "docs" / "Texts.lst",
                             std::filesystem::path(sim.directory()) / "Texts.lst");
  LoadMessageTexts(program);
  s.setup.sentExchange = "001012";
  s.loop.loopRequest = kKeepReading;
  const struct {
    keys::PcKey key;
    const char* keyed;
  } kCases[] = {
      {keys::kF1, "CQ TEST DL1ABC DL1ABC TEST"},
      {keys::kF2, "TT1 T12"},
      {keys::kF3, "TU DL1ABC TEST"},
      {keys::kF4, "DE DL1ABC"},
      {keys::kF5, "Q2AAA"},
      {keys::kF6, "CL?"},
      {keys::kF7, "NR?"},
      {keys::kF8, "QSO B4 TU"},
      {keys::kF9, "CQ TEST DL1ABC"},
      {keys::kShiftF1, "CQ CQ TEST DL1ABC DL1ABC DL1ABC"},
      {keys::kShiftF2, "TT1 T12 TT1 T12"},
      {keys::kShiftF3, "AGN?"},
      {keys::kShiftF4, "DL1ABC DL1ABC"},
      {keys::kShiftF5, "Q2AAA Q2AAA"},
      {keys::kShiftF6, "QRL?"},
      {keys::kShiftF7, "?"},
      {keys::kShiftF8, "QRS PSE"},
      {keys::kShiftF9, "TNX"},
      {keys::kShiftF10, "73 GL"},
      {keys::Char('+'), "TU DL1ABC"},
      {keys::Char('-'), "TU TT1 T12"},
      {keys::Char('\\'), "?"},
      {keys::kIns, "Q2AAA TT1 T12"},
  };
  for (const auto& c : kCases) {
    SetEntry("Q2AAA", "");
    keyer.ClearKeyed();
    sim.Press(c.key);
    DispatchKey(program);
    EXPECT_EQ(keyer.keyed(), c.keyed) << c.keyed;
  }
  // F10: AUTO-CQ, the CQ again and again until a letter in the pause.
  keyer.ClearKeyed();
  sim.Press(keys::kF10);
  sim.TypeAt(sim.nowMs() + 4000, "Q");  // in the pause after the second CQ
  DispatchKey(program);
  EXPECT_EQ(keyer.keyed(), "CQ TEST DL1ABC DL1ABCCQ TEST DL1ABC DL1ABC");
  EXPECT_FALSE(RegisterWritten());
}

TEST_F(WinkeyTest, EscClearsTheKeyersBufferAtOnce) {
  sim.PressAt(150, keys::kF2);  // queued while the CQ goes out
  sim.PressAt(250, keys::kEsc);
  Send("CQ TEST DL1ABC");
  EXPECT_TRUE(s.loop.sendingAborted);
  Commands commands = MessageCommands();
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands[0], "text CQ TEST DL1ABC");
  EXPECT_EQ(commands[1], "clear");
  EXPECT_LT(keyer.keyed().size(), 14u) << keyer.keyed();
  EXPECT_LE(sim.nowMs(), 700) << "the keyer's idle status is waited for a moment only";
}

TEST_F(WinkeyTest, ThePaddleBreakingInEndsTheMessageAsEscDoes) {
  keyer.BreakInAt(100'000'000);
  Send("CQ TEST DL1ABC");
  EXPECT_TRUE(s.loop.sendingAborted);
  EXPECT_LT(keyer.keyed().size(), 14u);
}

TEST_F(WinkeyTest, TheOperatorsSpeedAndTheSpeedPot) {
  ChangeSpeed(program, kFaster);  // 24 WpM
  Send("E");
  EXPECT_EQ(MessageCommands(), (Commands{"speed 24", "text E"}));
  // The pot turned to 31 WpM: the speed becomes 30 WpM, shown, and the next message goes at it.
  keyer.TurnPot(31);
  sim.SetIdleLimit(0);
  EXPECT_THROW(for (;;) DispatchKey(program), SimScriptEnded);
  sim.SetIdleLimit(60000);
  EXPECT_EQ(s.setup.cwSpeedIndex, 10);
  EXPECT_EQ(sim.Row(22, 71, 78), "30 WpM  ");
  Send("E");
  EXPECT_EQ(MessageCommands(), (Commands{"speed 30", "text E"}));
  // The PTT lead the operator sets goes to the keyer with the next message.
  s.setup.pttDelayMs = 120;
  Send("E");
  EXPECT_EQ(MessageCommands(), (Commands{"pins 07", "ptt 12 0", "pot 6 42", "speed 30", "text E"}));
}

TEST_F(WinkeyTest, TheKeyboardSenderHandsEachLetterOverAndEscDropsTheRest) {
  s.loop.loopRequest = kKeepReading;
  sim.Press(keys::kAltK);
  sim.Type("tes");
  sim.Press(keys::kEsc);
  DispatchKey(program);
  EXPECT_EQ(MessageCommands(), (Commands{"text T", "text E", "text S", "clear"}));
  EXPECT_FALSE(RegisterWritten());
}

TEST_F(WinkeyTest, AKeyerThatNeverSaysTheMessageEndedIsStoppedWithANotice) {
  keyer.SetStuck(true);
  std::string shown;
  sim.SetShowHook([&] {
    if (shown.empty() && sim.Row(16, 4, 51).starts_with("WINKEY")) {
      shown = sim.Row(16, 4, 51) + sim.Row(17, 4, 51);
    }
  });
  sim.PressAt(20000, keys::kEnter);  // the notice read
  Send("CQ");
  EXPECT_TRUE(s.loop.sendingAborted);
  EXPECT_EQ(MessageCommands().back(), "clear");
  EXPECT_TRUE(
      shown.starts_with("WINKEY (/dev/ttyUSB0): the keyer did not say that the message "
                        "had ended; stopped"))
      << shown;
}

TEST(WinkeyProtocolTest, TheKeyersBytesDecoded) {
  const struct {
    uint8_t byte;
    winkey::Reply::Kind kind;
    bool busy, breakIn, full;
    int wpm;
  } kBytes[] = {
      {0xC0, winkey::Reply::kStatus, false, false, false, 0},
      {0xC4, winkey::Reply::kStatus, true, false, false, 0},
      {0xC6, winkey::Reply::kStatus, true, true, false, 0},
      {0xC5, winkey::Reply::kStatus, true, false, true, 0},
      {0x80, winkey::Reply::kSpeedPot, false, false, false, 6},
      {0xA4, winkey::Reply::kSpeedPot, false, false, false, 42},
      {'E', winkey::Reply::kEcho, false, false, false, 0},
  };
  for (const auto& c : kBytes) {
    winkey::Reply r = winkey::Decode(c.byte);
    EXPECT_EQ(r.kind, c.kind) << int(c.byte);
    EXPECT_EQ(r.busy, c.busy) << int(c.byte);
    EXPECT_EQ(r.breakIn, c.breakIn) << int(c.byte);
    EXPECT_EQ(r.bufferFull, c.full) << int(c.byte);
    EXPECT_EQ(r.potWpm, c.wpm) << int(c.byte);
  }
}

}  // namespace
}  // namespace cwlog
