#include "keyer/sending_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/keyer_fixture.h"

namespace cwlog {
namespace {

class SendOnEnterTest : public KeyerTest {
 protected:
  // One character per slot, so the keying shows which slot went out.
  SendOnEnterTest() {
    s.keyer.messageTexts[1] = "A";
    s.keyer.messageTexts[2] = "B";
    s.keyer.messageTexts[4] = "D";
    s.keyer.messageTexts[8] = "H";
    s.keyer.messageTexts[21] = "U";
    s.keyer.messageTexts[25] = "E B";
  }
  void Enter(LoggingStyle style, bool cq, const char* call, const char* exchange, int field,
             int messagesSent) {
    s.loop.loggingStyle = style;
    s.loop.cqMode = cq;
    SetEntry(call, exchange, field);
    s.qso.messagesSent = static_cast<uint8_t>(messagesSent);
    s.loop.loopRequest = kKeepReading;
    s.loop.qsoPhase = 9;  // no phase of its own: shows whether Enter set one
    sim.ClearEvents();
    SendOnEnter(program);
  }
};

TEST_F(SendOnEnterTest, ByEntryStateAndStyle) {
  struct Case {
    const char* name;
    LoggingStyle style;
    bool cq;
    const char* call;
    const char* exchange;
    int field;
    int sentBefore;
    int wantField;
    int wantCursor;
    int wantSent;
    int wantPhase;
    LoopRequest wantRequest;
    const char* keyed;  // the patterns keyed: A slot 1, B slot 2, D slot 4, U slot 21, E B slot 25
  };
  constexpr LoggingStyle kKola = LoggingStyle::kKola, kMira = LoggingStyle::kMira;
  const Case cases[] = {
      {"MIRA call of one character stays", kMira, false, "D", "", 1, 0, 1, 2, 0, 9, kKeepReading,
       ""},
      {"MIRA call moves to the exchange", kMira, false, "DL", "", 1, 0, 2, 1, 0, 9, kKeepReading,
       ""},
      {"MIRA call typed from the exchange field", kMira, true, "DL1", "", 2, 0, 1, 4, 0, 9,
       kKeepReading, ""},
      {"MIRA exchange only goes to call start", kMira, false, "", "12", 2, 0, 1, 1, 0, 9,
       kKeepReading, ""},
      {"MIRA complete entry logs", kMira, false, "DL1ABC", "12", 2, 0, 2, 3, 2, 9, kLogQso, ""},
      {"MIRA complete CQ entry logs with phase 8", kMira, true, "DL1ABC", "12", 2, 0, 2, 3, 2, 8,
       kLogQso, ""},
      {"MIRA invalid call does not log", kMira, false, "DLABC", "12", 2, 0, 2, 3, 0, 9,
       kKeepReading, ""},
      {"KOLA search empty", kKola, false, "", "", 1, 3, 1, 1, 0, 9, kKeepReading, "311"},
      {"KOLA search call", kKola, false, "DL1ABC", "", 1, 0, 2, 1, 1, 5, kKeepReading, "311"},
      {"KOLA search complete, first Enter", kKola, false, "DL1ABC", "12", 2, 0, 2, 3, 1, 5,
       kKeepReading, "311"},
      {"KOLA search complete, second Enter", kKola, false, "DL1ABC", "12", 2, 1, 2, 3, 2, 7,
       kLogQso, "3111"},
      {"KOLA CQ empty", kKola, true, "", "", 1, 3, 1, 1, 0, 1, kKeepReading, "13"},
      {"KOLA CQ call", kKola, true, "DL1ABC", "", 1, 0, 2, 1, 1, 3, kKeepReading, "1 3111"},
      {"KOLA CQ call, Enter in the exchange field", kKola, true, "DL1", "", 2, 0, 1, 4, 1, 3,
       kKeepReading, "1 3111"},
      {"KOLA CQ exchange without call", kKola, true, "", "12", 2, 0, 1, 1, 1, 5, kKeepReading,
       "1 3111"},
      {"KOLA CQ complete, first Enter", kKola, true, "DL1ABC", "12", 2, 0, 2, 3, 1, 9, kKeepReading,
       "1 3111"},
      {"KOLA CQ complete, second Enter", kKola, true, "DL1ABC", "12", 2, 1, 2, 3, 2, 8, kLogQso,
       "113"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.style, c.cq, c.call, c.exchange, c.field, c.sentBefore);
    EXPECT_EQ(s.entry.activeField, c.wantField);
    EXPECT_EQ(s.entry.cursorColumn, c.wantCursor);
    EXPECT_EQ(s.qso.messagesSent, c.wantSent);
    EXPECT_EQ(s.loop.qsoPhase, c.wantPhase);
    EXPECT_EQ(s.loop.loopRequest, c.wantRequest);
    EXPECT_EQ(KeyedPatterns(), c.keyed);
  }
}

TEST_F(SendOnEnterTest, KolaCqDupeSendsTheWorkedBeforeTextWithoutCountingIt) {
  s.entry.isDupe = true;
  Enter(LoggingStyle::kKola, true, "DL1ABC", "", 1, 0);
  EXPECT_EQ(s.qso.messagesSent, 0);
  EXPECT_EQ(s.loop.qsoPhase, 0);
  EXPECT_EQ(s.entry.activeField, 2);
  EXPECT_EQ(KeyedPatterns(), "311 1311 13333 13 3111 3131 1111");  // the call, then slot 8
}

TEST_F(SendOnEnterTest, InvalidCompleteEntryShowsTheWarningAndSendsNothing) {
  Enter(LoggingStyle::kKola, true, "DLABC", "12", 2, 1);
  EXPECT_EQ(sim.Row(21, 46, 51), " CALL ");
  EXPECT_EQ(s.qso.messagesSent, 1);
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
}

class AutoCqTest : public KeyerTest {
 protected:
  AutoCqTest() { s.keyer.messageTexts[10] = "E"; }
  // The pause after a message: 100 ticks of 20 counts.
  static constexpr int kPauseMs = 2000;
};

// F10 sends the F10 message again and again, each followed by the 100 ticks of the pause; a
// letter typed in the pause ends AUTO-CQ after its tick and begins the call.
TEST_F(AutoCqTest, RepeatsWithThePauseUntilALetterIsTyped) {
  IdealKeying ideal;
  ideal.Ptt().Char("1").Off().Wait(kPauseMs).Ptt().Char("1").Off();
  sim.TypeAt(ideal.at() + 505, "r");
  AutoCq(program);
  EXPECT_EQ(Writes(), ideal.str());
  EXPECT_EQ(sim.nowMs(), ideal.at() + 520) << "the tick the key came in was completed";
  EXPECT_EQ(s.entry.callEntry.str(), "R");
  EXPECT_FALSE(s.loop.autoCqRunning);
  EXPECT_TRUE(s.loop.cqMode);
  EXPECT_EQ(sim.Row(24, 58, 63),
            std::string(1, glyph::kSingleVertical) + "AUTO" + glyph::kSingleVertical);
  EXPECT_EQ(sim.Foreground(59, 24), kDarkGrey);
  EXPECT_EQ(sim.Background(59, 24), kGreen);
}

TEST_F(AutoCqTest, TheF10CapIsWhiteWhileItRuns) {
  int foreground = -1;
  sim.SetShowHook([&] { foreground = sim.Foreground(59, 24); });
  sim.TypeAt(100, "x");
  AutoCq(program);
  sim.SetShowHook(nullptr);
  EXPECT_EQ(foreground, kWhite);
}

// In the pause the speed keys and '*' let AUTO-CQ go on: Up makes the next CQ one index faster,
// '*' switches half-baud sending and shows it. Any other key ends it (here Esc).
TEST_F(AutoCqTest, SpeedKeysAndHalfBaudInThePauseGoOn) {
  IdealKeying ideal;
  ideal.Ptt().Char("1").Off().Wait(kPauseMs).Ptt().Char("1", 50).Off();  // index 13
  sim.PressAt(500, keys::kUp);
  sim.TypeAt(700, "*");
  sim.PressAt(ideal.at() + 100, keys::kEsc);
  AutoCq(program);
  EXPECT_EQ(Writes(), ideal.str());
  EXPECT_EQ(s.setup.cwSpeedIndex, 13);
  EXPECT_TRUE(s.loop.halfBaud);
  EXPECT_EQ(sim.Row(21, 54, 70), "Half-baud sending");
  EXPECT_EQ(sim.Row(22, 71, 76), "24 WpM");
  EXPECT_TRUE(s.loop.sendingAborted);
}

// A character while the CQ is keyed stops it; the pause of at least one tick still follows. A
// function key does not stop it: its command waits through the pause with PTT off (nothing is
// keyed there), and the next repetition clears it.
TEST_F(AutoCqTest, ACharacterStopsTheMessageAFunctionKeyQueuesItsCommand) {
  s.keyer.messageTexts[10] = "EE";
  sim.PressAt(kPttMs + 10, keys::kF2);
  IdealKeying ideal;
  ideal.Ptt().Char("1").Char("1").Off().Wait(kPauseMs).Ptt();
  sim.TypeAt(ideal.at() + 10, "d");  // in the first dot of the second CQ
  AutoCq(program);
  // The dot and the unit after it, then one tick of the pause.
  ideal.Char("1").Wait(-2 * kU14).Off();
  EXPECT_EQ(Writes(), ideal.str());
  EXPECT_EQ(sim.nowMs(), ideal.at() + 20);
  EXPECT_EQ(s.loop.pendingCommand, 0);
  EXPECT_EQ(s.entry.callEntry.str(), "D");
}

TEST_F(AutoCqTest, F10WithAnEmptyMessageDoesNothing) {
  s.keyer.messageTexts[10].clear();
  sim.Press(keys::kF10);
  DispatchKey(program);
  EXPECT_EQ(Writes(), "");
  EXPECT_EQ(sim.Foreground(59, 24), kLightGrey);
}

class KeyboardSenderTest : public KeyerTest {
 protected:
  KeyboardSenderTest() {
    s.loop.sendingAborted = false;  // as the dispatcher leaves it once it has read Alt+K
    s.keyer.messageTexts[3] = "T";
    s.keyer.messageTexts[7] = "TEST";
  }
};

// One key of a script: typed text or a key, due at `ms`.
struct ScriptStep {
  int64_t ms;
  keys::PcKey key;
  const char* text = nullptr;
};

struct KeyboardCase {
  const char* name;
  std::vector<ScriptStep> script;
  std::string (*ideal)();
};

// The register writes of the keyboard sender. Every key-down comes at least the PTT delay after
// PTT went on; Esc stops what is keyed after the element under way and one unit, drops what was
// typed ahead and leaves with PTT off.
TEST_F(KeyboardSenderTest, Timelines) {
  const KeyboardCase kCases[] = {
      {"characters as typed: the first waits for the PTT delay, a space adds six units",
       {{0, {}, "a a"}, {2000, keys::kEsc}},
       [] {
         IdealKeying k;
         k.Ptt().Char("13").Wait(6 * kU14).Char("13");
         return k.Wait(2000 - k.at()).Off().str();
       }},
      {"Esc half a second into 26 letters typed ahead: the dash under way and one unit",
       {{0, {}, "abcdefghijklmnopqrstuvwxyz"}, {500, keys::kEsc}},
       [] { return IdealKeying().Ptt().Char("13").Char("3").Wait(-2 * kU14).Off().str(); }},
      {"a message goes out with its own PTT delay and ends with PTT off; what was typed meanwhile "
       "follows with a PTT delay again",
       {{0, keys::kF3}, {kPttMs + 10, {}, "e"}, {2000, keys::kEsc}},
       [] {
         IdealKeying k;
         k.Ptt(0).Ptt().Char("3").Off().Ptt().Char("1");
         return k.Wait(2000 - k.at()).Off().str();
       }},
      {"Esc stops a message sent from the keyboard sender",
       {{0, keys::kF7}, {kPttMs + 60, keys::kEsc}},
       [] { return IdealKeying().Ptt(0).Ptt().Char("3").Wait(-2 * kU14).Off().Off().str(); }},
      {"PTT goes off before the quit question, and on again with its delay for the next letter",
       {{0, {}, "e"}, {1000, keys::kAltX}, {1500, {}, "n"}, {1600, {}, "e"}, {3000, keys::kAltK}},
       [] {
         IdealKeying k;
         k.Ptt().Char("1").Wait(1000 - k.at()).Off().Wait(600).Ptt().Char("1");
         return k.Wait(3000 - k.at()).Off().str();
       }},
  };
  for (const KeyboardCase& c : kCases) {
    SCOPED_TRACE(c.name);
    sim.Delay(10000);
    sim.ClearEvents();
    int64_t start = sim.nowMs();
    for (const ScriptStep& step : c.script) {
      if (step.text) {
        sim.TypeAt(start + step.ms, step.text);
      } else {
        sim.PressAt(start + step.ms, step.key);
      }
    }
    KeyboardSender(program);
    // The timelines count from the start of the case.
    std::string writes;
    for (const SimEvent& e : sim.events()) {
      if (e.kind != SimEvent::kKeyingWrite) continue;
      writes += (writes.empty() ? "" : " ") + WriteToken(e.value, e.ms - start);
    }
    EXPECT_EQ(writes, c.ideal());
    EXPECT_TRUE(sim.ScriptEmpty());
    EXPECT_FALSE(s.keyer.pttHeld);
  }
}

// The type-ahead still to be keyed stands on the half-baud line, white on blue, and goes when it
// has been keyed; the sender's label says which sender is in use.
TEST_F(KeyboardSenderTest, ShowsTheTypeAheadAndItsLabel) {
  std::string label, typeAhead;
  sim.SetShowHook([&] {
    if (label.empty()) label = sim.Row(22, 54, 69);
    if (typeAhead.empty() && sim.nowMs() > kPttMs + 10) typeAhead = sim.Row(21, 54, 78);
  });
  sim.Type("e");
  sim.TypeAt(kPttMs + 5, "ab");
  sim.PressAt(kPttMs + 6, keys::kF3);
  sim.PressAt(5000, keys::kEsc);
  KeyboardSender(program);
  sim.SetShowHook(nullptr);
  EXPECT_EQ(label, "KeyBoard sender:");
  EXPECT_EQ(typeAhead, std::string("AB") + '\xFE' + std::string(22, ' '));
  EXPECT_EQ(KeyedPatterns(), "1 13 3111 3");
  EXPECT_EQ(sim.Row(21, 54, 78), std::string(25, ' '));
  EXPECT_EQ(sim.Row(22, 54, 69), "FuncKeys sender:");
  EXPECT_EQ(sim.Foreground(54, 22), kLightGrey);
}

// '+' sends "TU $"; with call and exchange typed it also leaves the keyboard sender and logs.
TEST_F(KeyboardSenderTest, PlusLogsACompleteEntryAndLeaves) {
  s.keyer.messageTexts[21] = "TU $";
  SetEntry("OK2AB", "", 1);
  sim.Type("+");
  sim.PressAt(5000, keys::kAltK);
  KeyboardSender(program);
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
  EXPECT_EQ(KeyedPatterns(), "3 113 311 1311 13333 13 3111 3131");

  SetEntry("OK2AB", "12", 2);
  sim.ClearEvents();
  sim.Type("=");
  KeyboardSender(program);
  EXPECT_EQ(s.loop.loopRequest, kLogQso);
  EXPECT_EQ(KeyedPatterns(), "3 113 311 1311 13333 13 3111 3131");
  EXPECT_TRUE(sim.ScriptEmpty());
}

}  // namespace
}  // namespace cwlog
