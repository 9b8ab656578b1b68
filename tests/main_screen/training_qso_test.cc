// Training QSOs on the simulated machine: the caller's answers heard as tone events, checked edge
// by edge against the element timing at the caller's speed, with the keys the operator presses
// before and during them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "keyer/keying_port.h"
#include "keyer/morse.h"
#include "log/worked_calls.h"
#include "main_screen/command_keys.h"
#include "main_screen/loop_fixture.h"
#include "training/callers.h"
#include "training/mistakes_list.h"

namespace cwlog {
namespace {

bool IsCallerEvent(const SimEvent& e) {
  return e.kind == SimEvent::kCallerToneOn || e.kind == SimEvent::kCallerToneOff;
}

class TrainingTest : public MainLoopTest {
 protected:
  TrainingTest() {
    s.setup.runMode = RunMode::kTraining;
    s.setup.keyingPort = kPortCom1;
    BuildMorseTable(s.keyer);
    s.keyer.messageTexts[1] = "TEST $";
    s.keyer.messageTexts[2] = "#";
    s.keyer.messageTexts[21] = "TU $";
    s.keyer.messageTexts[22] = "TU #";
    s.keyer.messageTexts[23] = "?";
    for (const char* call : {"R3ZAB", "R3ZCD"}) {
      EXPECT_TRUE(s.workedCalls.InsertIndexEntry(PadCall(call), kNeverWorked));
    }
    ConnectMainScreen(program);
    StartMainLoop();
    PrepareKeyingPort(program);
    OpenMistakesList(program);
  }

  // A caller as NewCaller leaves it, for the tests that start in the middle of a QSO.
  void SetCaller(int step = 14) {
    TrainingStation& caller = s.qso.trainingCaller;
    caller.callerCall = caller.expectedCall = "R3ZAB";
    caller.expectedExchange = "045123";
    caller.keyedExchange = "T45123";
    caller.toneHz = 600;
    caller.speedStep = static_cast<uint8_t>(step);
  }

  unsigned Unit(int step) const { return s.keyer.unitLengths[static_cast<std::size_t>(step)]; }

  // The caller's tone as heard from `fromMs` on: its changes, a repeated off left out.
  std::vector<SimEvent> CallerTones(int64_t fromMs = 0) const {
    std::vector<SimEvent> tones;
    for (const SimEvent& e : sim.events()) {
      if (e.ms < fromMs || !IsCallerEvent(e)) continue;
      if (e.kind == SimEvent::kCallerToneOff &&
          (tones.empty() || tones.back().kind == SimEvent::kCallerToneOff)) {
        continue;
      }
      tones.push_back(e);
    }
    return tones;
  }

  // The tone an answer of `text` begun at `startMs` makes at speed step `step`: a pause of the
  // PTT delay, then per element its length in units and one unit, per character two more units,
  // per blank two.
  std::vector<SimEvent> Schedule(std::string_view text, int64_t startMs, int step,
                                 unsigned hz = 600) const {
    unsigned unit = Unit(step);
    int64_t t = startMs + s.setup.pttDelayUnits;
    std::vector<SimEvent> tones;
    for (char c : text) {
      if (c == ' ') {
        t += 2 * unit;
        continue;
      }
      for (char element : s.keyer.morseTable[MorseIndex(static_cast<uint8_t>(c))].view()) {
        tones.push_back({t, SimEvent::kCallerToneOn, hz});
        t += (element - '0') * unit;
        tones.push_back({t, SimEvent::kCallerToneOff, 0});
        t += unit;
      }
      t += 2 * unit;
    }
    return tones;
  }

  // The end of the operator's last message before `beforeMs`: the last edge of its last
  // character, where the sender turns the sidetone off for good.
  int64_t MessageEndMs(int64_t beforeMs) const {
    int64_t lastOff = -1;
    for (const SimEvent& e : sim.events()) {
      if (e.ms < beforeMs && e.kind == SimEvent::kToneOff) lastOff = e.ms;
    }
    return lastOff;
  }

  // The QSO's first iteration begun, for the tests that start in the middle of a QSO.
  void BeginQso() {
    BeginIteration(program, kLogQso);
    SetCaller();
  }

  // The line of the log with `call`; empty when there is none.
  std::string LoggedLine(std::string_view call) {
    for (const std::string& line : LogLines()) {
      if (line.find(call) != std::string::npos) return line;
    }
    return {};
  }

  // Nothing is keyed and no sidetone sounds while the caller sends.
  void ExpectOnlyTheCallerBetween(int64_t fromMs, int64_t toMs) const {
    for (const SimEvent& e : sim.events()) {
      if (e.ms > fromMs && e.ms < toMs) {
        EXPECT_TRUE(IsCallerEvent(e)) << "event " << e.kind << " at " << e.ms;
      }
    }
  }
};

// F1, the caller's call, F2, its exchange with 'T' for zero, '-' and its closing; the call and
// the exchange are copied right, so the QSO is logged and the mistakes list keeps its head.
TEST_F(TrainingTest, AWholeQsoFollowsTheCallerEdgeByEdge) {
  sim.Press(keys::kF1);
  sim.TypeAt(20000, "R3ZAB");
  sim.PressAt(20000, keys::kF2);
  sim.TypeAt(40000, " 45037-");
  // The CQ: someone answers (not 10 of 15), R3ZAB, number 42 - 10/2 ('A' is odd), group 45, 'T'
  // for zero, 500 Hz, step 14 - 2; "DE" before the call. The report: the exchange alone. The
  // closing: "CFM", the call, "TEST".
  sim.ScriptRandom({0, 0, 10, 44, 0, 200, 2, 0, 4, 8});
  RunUntilScriptEnds();
  EXPECT_TRUE(sim.RandomScriptEmpty());

  const int step = 12;
  std::vector<SimEvent> heard = CallerTones();
  std::vector<SimEvent> expected;
  int64_t callStart = MessageEndMs(20000);
  int64_t exchangeStart = MessageEndMs(40000);
  int64_t closingStart = MessageEndMs(sim.nowMs());
  for (auto [text, start] : {std::pair<std::string_view, int64_t>{"DE R3ZAB", callStart},
                             {"T45T37", exchangeStart},
                             {"CFM R3ZAB TEST", closingStart}}) {
    std::vector<SimEvent> part = Schedule(text, start, step, 500);
    expected.insert(expected.end(), part.begin(), part.end());
    ExpectOnlyTheCallerBetween(start, part.back().ms);
  }
  EXPECT_EQ(heard, expected);
  // The first element comes the PTT delay after the end of the CQ's last character.
  EXPECT_EQ(heard.front().ms, callStart + 40);

  EXPECT_NE(LoggedLine("R3ZAB").find("000 042   045 037"), std::string::npos) << LogBytes();
  std::vector<std::string> mistakes = FileLines("OK1XYZ.ubn");
  EXPECT_EQ(mistakes.size(), 5u);  // the head only
  EXPECT_TRUE(s.qso.trainingCaller.callerCall.empty());  // it has left
  EXPECT_EQ(s.qso.trainingCaller.expectedCall.str(), "R3ZAB");
  EXPECT_EQ(s.loop.qsoPhase, 0);
}

// The same keys and the same seed give the same run, draw for draw.
TEST(TrainingSeedTest, AFixedSeedRepeatsTheRun) {
  auto run = [](unsigned seed) {
    SimProgram p;
    p.sim.SetRandomSeed(seed);
    p.s.setup.runMode = RunMode::kTraining;
    BuildMorseTable(p.s.keyer);
    p.s.keyer.messageTexts[1] = "TEST";
    p.s.keyer.messageTexts[2] = "#";
    BuildKeyHandlers(p.program);
    GenerateTrainingCalls(p.program);
    EnterMainScreen(p.program);
    p.s.loop.loopRequest = kKeepReading;
    p.sim.Press(keys::kF1);
    p.sim.PressAt(30000, keys::kF2);
    EXPECT_THROW(
        {
          for (;;) DispatchKey(p.program);
        },
        SimScriptEnded);
    return p.sim.events();
  };
  std::vector<SimEvent> first = run(7);
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), IsCallerEvent));
  EXPECT_EQ(run(7), first);
  EXPECT_NE(run(8), first);
}

TEST_F(TrainingTest, NobodyAnswersOnceInFifteenAndTheNextWaitTriesAgain) {
  s.loop.loopRequest = kKeepReading;
  s.loop.qsoPhase = 1;
  sim.PressAt(1000, keys::kHome);
  sim.ScriptRandom({10});  // nobody
  DispatchKey(program);
  EXPECT_TRUE(CallerTones().empty());
  EXPECT_TRUE(s.qso.trainingCaller.callerCall.empty());
  EXPECT_EQ(s.loop.qsoPhase, 1);
  // Someone; R3ZAB, number and group 041 001, 'T', 300 Hz, step 14; its call alone.
  sim.ScriptRandom({3, 0, 0, 0, 0, 0, 0, 5});
  int64_t start = sim.nowMs();
  sim.PressAt(5000, keys::kHome);
  DispatchKey(program);
  EXPECT_EQ(CallerTones(), Schedule("R3ZAB", start, 14, 300));
  EXPECT_EQ(s.loop.qsoPhase, 2);
}

// A caller drawn in a phase where it cannot answer (after the dupe text, phase 8) would be one the
// operator never heard, whom the next QSO logged is checked against.
TEST_F(TrainingTest, PhasesThatWaitDrawNoCaller) {
  for (int phase : {0, 2, 4, 6, 8}) {
    s.loop.qsoPhase = static_cast<uint8_t>(phase);
    sim.ScriptRandom({0});
    AnswerOperator(program);
    EXPECT_FALSE(sim.RandomScriptEmpty()) << phase;
    EXPECT_TRUE(s.qso.trainingCaller.expectedCall.empty()) << phase;
    EXPECT_EQ(s.loop.qsoPhase, phase);
    sim.Random(1);
  }
  EXPECT_TRUE(CallerTones().empty());
}

// Esc in the middle of a dash: the tone stops that moment and nothing more is heard.
TEST_F(TrainingTest, EscStopsTheAnswerAndItsToneAtOnce) {
  SetCaller();
  s.loop.qsoPhase = 1;
  unsigned u = Unit(14);
  // R is dot, dash, dot: the dash sounds from ptt + 2u to ptt + 5u.
  int64_t escMs = 40 + 3 * u + u / 2;
  sim.PressAt(escMs, keys::kEsc);
  sim.ScriptRandom({5});
  AnswerOperator(program);
  std::vector<SimEvent> heard = CallerTones();
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[2], (SimEvent{40 + 2 * u, SimEvent::kCallerToneOn, 600}));
  EXPECT_EQ(heard[3], (SimEvent{escMs, SimEvent::kCallerToneOff, 0}));
  EXPECT_EQ(s.loop.qsoPhase, 2);  // as the answer left it
  EXPECT_TRUE(s.loop.sendingAborted);
  EXPECT_LE(sim.nowMs(), escMs + u);
}

// Typing during the answer fills the call field at once and shows the matches, without moving an
// edge; F2 pressed meanwhile goes out when the answer ends, and the caller sends its exchange.
TEST_F(TrainingTest, KeysTypedDuringTheAnswerAreHandledAtOnce) {
  SetCaller();
  s.loop.loopRequest = kKeepReading;
  s.loop.qsoPhase = 1;
  unsigned u = Unit(14);
  sim.TypeAt(40 + u / 2, "r3z");
  sim.PressAt(40 + 7 * u + 1, keys::kF2);
  bool shownDuringTheAnswer = false;
  sim.SetShowHook([&] {
    if (sim.nowMs() == 40 + 8 * u) {
      shownDuringTheAnswer |= sim.Row(21, 20, 30).find("R3Z") != std::string::npos;
    }
  });
  sim.ScriptRandom({5, 4});
  DispatchKey(program);  // the answer; returns for the F2 typed during it
  EXPECT_EQ(s.entry.callEntry.str(), "R3Z");
  EXPECT_TRUE(shownDuringTheAnswer);
  EXPECT_EQ(CallerTones(), Schedule("R3ZAB", 0, 14));
  bool matchShown = false;
  for (int row = 2; row <= 18; ++row) matchShown |= sim.Row(row).find("R3ZAB") != std::string::npos;
  EXPECT_TRUE(matchShown);
  EXPECT_EQ(s.loop.pendingCommand, 2);
  EXPECT_EQ(s.loop.qsoPhase, 2);

  sim.ClearEvents();
  int64_t answerEnd = sim.nowMs();
  EXPECT_THROW(DispatchKey(program), SimScriptEnded);  // F2, then the exchange
  EXPECT_EQ(s.loop.qsoPhase, 4);
  ASSERT_FALSE(sim.events().empty());
  EXPECT_EQ(sim.events().front().ms, answerEnd);  // PTT on for the report right after the answer
  EXPECT_EQ(CallerTones(), Schedule("T45123", MessageEndMs(sim.nowMs()), 14));
}

// A key queued while the caller sends does, once the answer is over, what it does pressed idle,
// and the caller answers it as it would then: Ins sends the call and the report, and the caller
// its exchange; '\\' after its exchange asks for it again; '-' gets its closing.
TEST_F(TrainingTest, AKeyQueuedDuringTheAnswerMovesThePhaseAsPressedIdle) {
  s.keyer.messageTexts[25] = "@ #";
  const struct {
    const char* name;
    int phaseBefore;
    unsigned firstDraw;  // the answer during which the key comes
    keys::PcKey key;
    unsigned secondDraw;
    const char* secondAnswer;
    int phaseAfter;
  } kCases[] = {
      {"Ins during the call", 1, 5, keys::kIns, 4, "T45123", 4},
      {"'\\' during the exchange", 3, 4, keys::Char('\\'), 4, "T45123", 4},
      {"'-' during the exchange", 3, 4, keys::Char('-'), 2, "TU", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetCaller();
    s.entry.callEntry = "R3ZAB";
    s.entry.activeField = 1;
    s.entry.cursorColumn = 6;
    s.loop.loopRequest = kKeepReading;
    s.loop.qsoPhase = static_cast<uint8_t>(c.phaseBefore);
    sim.ClearEvents();
    int64_t start = sim.nowMs();
    sim.PressAt(start + 100, c.key);
    sim.ScriptRandom({c.firstDraw});
    DispatchKey(program);  // the answer; returns for the key queued during it
    sim.ScriptRandom({c.secondDraw});
    EXPECT_THROW(DispatchKey(program), SimScriptEnded);  // the key's message, then the answer
    int64_t messageEnd = MessageEndMs(sim.nowMs());
    EXPECT_EQ(CallerTones(messageEnd),
              Schedule(c.secondAnswer, messageEnd, s.qso.trainingCaller.speedStep));
    EXPECT_EQ(s.loop.qsoPhase, c.phaseAfter);
    EXPECT_TRUE(sim.RandomScriptEmpty());
  }
}

// What the operator types while the caller confirms a QSO that '-' logs belongs to no QSO yet: the
// QSO is logged as it stood when '-' was pressed.
TEST_F(TrainingTest, TypingDuringTheClosingDoesNotChangeTheLoggedQso) {
  BeginQso();
  s.qso.trainingCaller.speedStep = 22;  // a long closing: "TU TEST R3ZAB" from about 5 s to 17 s
  s.loop.qsoPhase = 4;
  sim.Type("R3ZAB 045123-");
  sim.PressAt(1000, keys::kF1);  // during "TU #": PTT stays on for it, but the closing drops it
  sim.TypeAt(8000, "Q1");
  sim.PressAt(8000, keys::kAltW);
  sim.ScriptRandom({7});
  while (s.loop.loopRequest == kKeepReading) DispatchKey(program);
  EXPECT_GT(CallerTones(8000).size(), 0u);  // the closing went on after the keys
  EXPECT_TRUE(sim.ScriptEmpty());
  EXPECT_EQ(s.loop.pendingCommand, 0);
  int64_t firstTone = CallerTones().front().ms;
  unsigned lastWrite = 0xFF;
  for (const SimEvent& e : sim.events()) {
    if (e.kind == SimEvent::kKeyingWrite && e.ms <= firstTone) lastWrite = e.value;
  }
  EXPECT_EQ(lastWrite, s.keyer.portIdleValue);
  LogEnteredQso(program);
  EXPECT_NE(LoggedLine("R3ZAB").find("000 042   045 123"), std::string::npos) << LogBytes();
  EXPECT_EQ(FileLines("OK1XYZ.ubn").size(), 5u);
}

// What the operator types while the caller confirms a QSO that '-' logs begins the next QSO: it
// stands in the entry line once the QSO is logged, and the QSO keeps what '-' logged.
TEST_F(TrainingTest, WhatIsTypedDuringTheClosingBeginsTheNextQso) {
  BeginQso();
  s.qso.trainingCaller.speedStep = 22;
  s.loop.qsoPhase = 4;
  sim.Type("R3ZAB 045123-");
  sim.TypeAt(8000, "Q2XYZ");
  sim.ScriptRandom({7});
  while (s.loop.loopRequest == kKeepReading) DispatchKey(program);
  EXPECT_EQ(s.entry.callEntry.str(), "R3ZAB");
  LogEnteredQso(program);
  EXPECT_NE(LoggedLine("R3ZAB").find("000 042   045 123"), std::string::npos) << LogBytes();
  BeginIteration(program, kLogQso);
  EXPECT_EQ(s.entry.callEntry.str(), "Q2XYZ");
  EXPECT_TRUE(s.entry.exchangeEntry.empty());
  EXPECT_EQ(s.entry.activeField, 1);
  EXPECT_EQ(s.entry.cursorColumn, 6);
  EXPECT_EQ(sim.Row(21, 20, 30), "Q2XYZ      ");
  EXPECT_FALSE(s.loop.typedAhead.has_value());
}

// A closing that the caller has already answered and left after: the next closing draws no new
// caller, so the QSO logged is checked against the station it was made with, and copied right it
// leaves no mistake.
TEST_F(TrainingTest, AClosingWithNoCallerDrawsNone) {
  BeginQso();
  s.loop.qsoPhase = 4;
  sim.Type("R3ZAB-");  // no exchange yet: "NR ?"
  sim.ScriptRandom({1});
  while (!sim.ScriptEmpty()) DispatchKey(program);
  EXPECT_EQ(s.loop.qsoPhase, 6);
  sim.Type("-");  // the closing again: "TU", and the caller leaves
  sim.ScriptRandom({2});
  DispatchKey(program);
  EXPECT_TRUE(s.qso.trainingCaller.callerCall.empty());
  EXPECT_TRUE(sim.RandomScriptEmpty());
  const std::size_t tonesBefore = CallerTones().size();
  sim.Type(" 045123-");
  while (s.loop.loopRequest == kKeepReading) DispatchKey(program);
  EXPECT_EQ(CallerTones().size(), tonesBefore) << "nobody answered the last closing";
  EXPECT_TRUE(s.qso.trainingCaller.callerCall.empty());
  EXPECT_EQ(s.qso.trainingCaller.expectedCall.str(), "R3ZAB");
  LogEnteredQso(program);
  EXPECT_EQ(FileLines("OK1XYZ.ubn").size(), 5u) << "the head only";
}

// The training's calls are listed calls: one whose only QSO is deleted is a caller again.
TEST_F(TrainingTest, ADeletedQsoGivesItsGeneratedCallBackToTheCallers) {
  const int callers = s.workedCalls.indexCount();
  BeginQso();
  sim.Type("R3ZAB 045123");
  sim.Press(keys::kCtrlEnter);
  while (s.loop.loopRequest == kKeepReading) DispatchKey(program);
  LogEnteredQso(program);
  ASSERT_EQ(s.log.qsos.qsoCount(), 1);
  sim.Press(keys::kAltY);
  s.loop.loopRequest = kKeepReading;
  DispatchKey(program);
  EXPECT_EQ(s.log.qsos.qsoCount(), 0);
  EXPECT_EQ(s.workedCalls.indexCount(), callers);
  int at = s.workedCalls.FindIndexEntry(PadCall("R3ZAB"));
  ASSERT_GT(at, 0);
  EXPECT_EQ(s.workedCalls.IndexTime(static_cast<std::size_t>(at)), kNeverWorked);
}

// F6, F7 and '\' ask the caller again, one step slower each time; Ctrl+F9 slows the callers drawn
// afterwards.
TEST_F(TrainingTest, RepeatRequestsMakeTheCallerRepeatMoreSlowly) {
  struct Case {
    int phase;
    keys::PcKey key;
    unsigned r;
    const char* answer;
  };
  const Case cases[] = {
      {2, keys::Char('\\'), 5, "R3ZAB"}, {4, keys::Char('\\'), 4, "T45123"},
      {6, keys::Char('\\'), 1, "OK1XYZ T45123"}, {4, keys::kF6, 5, "R3ZAB"},
      {4, keys::kF7, 4, "T45123"}, {6, keys::kF7, 1, "OK1XYZ T45123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SetCaller(21);
    s.loop.loopRequest = kKeepReading;
    s.loop.qsoPhase = static_cast<uint8_t>(c.phase);
    sim.Press(c.key);
    DispatchKey(program);
    sim.ClearEvents();
    int64_t start = sim.nowMs();
    sim.ScriptRandom({c.r});
    AnswerOperator(program);
    EXPECT_EQ(CallerTones(), Schedule(c.answer, start, 22));
    // Never slower than 22.
    sim.Press(c.key);
    DispatchKey(program);
    EXPECT_EQ(s.qso.trainingCaller.speedStep, 22);
  }

  s.loop.qsoPhase = 0;
  s.loop.trainingSpeedIndex = 14;
  for (int i = 0; i < 4; ++i) {
    sim.Press(keys::kCtrlF9);
    DispatchKey(program);
  }
  EXPECT_EQ(s.loop.trainingSpeedIndex, 18);
  for (auto [draw, step] : {std::pair{9u, 9}, {0u, 18}}) {
    sim.ScriptRandom({0, 0, 0, 0, 0, draw});
    NewCaller(program);
    EXPECT_EQ(s.qso.trainingCaller.speedStep, step);
  }
}

// In OPERATING the same keys move the phase, but nobody answers.
TEST_F(TrainingTest, NoCallerOutsideTraining) {
  s.setup.runMode = RunMode::kOperating;
  s.loop.loopRequest = kKeepReading;
  sim.Press(keys::kF1);
  sim.PressAt(20000, keys::kHome);
  DispatchKey(program);
  DispatchKey(program);
  EXPECT_EQ(s.loop.qsoPhase, 1);
  EXPECT_TRUE(CallerTones().empty());
  EXPECT_TRUE(sim.RandomScriptEmpty());
}

}  // namespace
}  // namespace cwlog
