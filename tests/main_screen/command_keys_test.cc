#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "main_screen/main_loop.h"
#include "main_screen/main_screen_fixture.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

using DispatchKeyTest = MainScreenTest;

// The idle screen wakes once a second to run the clock, and a key is taken the moment it comes.
TEST_F(DispatchKeyTest, IdleWaitRunsTheClockOnceASecondAndTakesAKeyAtOnce) {
  // The key comes 10 ms after the two-second tick; a wait that slept out its full second before
  // looking for keys would end at 3000, not at 2010.
  sim.PressAt(2010, keys::Char('d'));
  int showsBefore = sim.shows();
  DispatchKey(program);
  EXPECT_EQ(sim.nowMs(), 2010);
  EXPECT_LE(sim.shows() - showsBefore, 2 + 2);  // the waits ending at 1 s, 2 s and the key; its read
  EXPECT_EQ(sim.Row(21, 11, 18), "12:00:02");
  EXPECT_EQ(s.entry.callEntry.str(), "D");  // upper-cased
  EXPECT_EQ(s.entry.lastKey, 'D');
}

TEST_F(DispatchKeyTest, WriteLogReadsNoClockAndRunsNoDeferredCommand) {
  s.setup.runMode = RunMode::kWriteLog;
  // In CW the next call would carry out command 11 and log this complete entry. Its still being
  // queued after F1 shows that this run mode leaves the queue alone.
  s.loop.pendingCommand = 11;
  SetEntry("DL1ABC", "123");
  sim.PressAt(5000, keys::kF1);
  DispatchKey(program);
  // Five simulated seconds have gone by, yet the clock's columns hold only the colons.
  EXPECT_EQ(sim.Row(21, 11, 18), "  :  :  ");
  EXPECT_EQ(s.loop.pendingCommand, 11);
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
  // '+' never logs there: nothing clears sendingAborted, which starts set.
  sim.Type("+");
  DispatchKey(program);
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
  // Ctrl+Enter judges the two fields instead of the abort flag, so it logs the same entry that '+'
  // has just left alone.
  sim.Press(keys::kCtrlEnter);
  DispatchKey(program);
  EXPECT_EQ(s.loop.loopRequest, kLogQso);
}

// Keys typed while a message is keyed go to the sender; these come well after every message.
constexpr int64_t kAfterTheMessageMs = 10000;

TEST_F(DispatchKeyTest, EqualsIsDeferredAndBothItAndPlusCheckTheCall) {
  SetEntry("DLABC", "123", 2);
  sim.Type("=");
  DispatchKey(program);
  EXPECT_EQ(s.loop.pendingCommand, 11);
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
  sim.TypeAt(kAfterTheMessageMs, "+");
  DispatchKey(program);  // carries out the '=', which refuses the call without a digit
  EXPECT_EQ(sim.Row(21, 46, 51), " CALL ");
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);  // and so does the '+' read by the same call
  EXPECT_EQ(s.loop.qsoPhase, 0);

  s.loop.loopRequest = kKeepReading;
  s.loop.qsoPhase = 0;
  SetEntry("DL1ABC", "123", 2);
  sim.Type("=");
  DispatchKey(program);
  DispatchKey(program);  // logs without reading a key: the script is empty
  EXPECT_EQ(s.loop.loopRequest, kLogQso);
  EXPECT_EQ(s.loop.qsoPhase, 8);  // as the '+' that logs
}

// Every key that logs takes the call Enter would take, and only that: a letter and a figure.
TEST_F(DispatchKeyTest, EveryKeyThatLogsTakesOnlyACallEnterWouldLog) {
  const struct {
    const char* name;
    std::vector<keys::PcKey> keys;
  } kKeys[] = {
      {"Enter", {keys::kEnter}},
      {"Ctrl+Enter", {keys::kCtrlEnter}},
      {"+", {keys::Char('+')}},
      {"-", {keys::Char('-')}},
      {"= after a message", {keys::kF3, keys::Char('=')}},
      {"+ in the keyboard sender", {keys::kAltK, keys::Char('+'), keys::kEsc}},
  };
  const struct {
    const char* call;
    bool logs;
  } kCalls[] = {{"Q1ABC", true}, {"TEST", false}, {"12345", false}, {"Q1?", true}};
  for (const auto& key : kKeys) {
    for (const auto& call : kCalls) {
      s.loop.loopRequest = kKeepReading;
      SetEntry(call.call, "5", 2);
      for (keys::PcKey k : key.keys) sim.PressAt(sim.nowMs() + 100, k);
      // A deferred key is carried out by the next call of the dispatcher, which then waits.
      try {
        for (int calls = 0; calls < 8 && s.loop.loopRequest == kKeepReading; ++calls) {
          DispatchKey(program);
        }
      } catch (const SimScriptEnded&) {
      }
      EXPECT_EQ(s.loop.loopRequest == kLogQso, call.logs) << key.name << " with " << call.call;
      while (!sim.ScriptEmpty()) sim.ReadKey();
    }
  }
}

TEST_F(DispatchKeyTest, EscDuringTheDeferredMessageKeepsThePlusFromLogging) {
  SetEntry("DL1ABC", "123", 2);
  // Queued directly, so the call starts with the message and finds Esc waiting to break it off.
  // Without Esc this complete entry would be logged.
  s.loop.pendingCommand = 11;
  sim.Press(keys::kEsc);
  // The '5' arrives after the sending and is an ordinary key again: the exchange 123 becomes 1235,
  // which shows that the call went on to read a key.
  sim.TypeAt(kAfterTheMessageMs, "5");
  DispatchKey(program);
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
  EXPECT_FALSE(s.loop.sendingAborted);  // cleared once the next key was waiting
  EXPECT_EQ(s.entry.exchangeEntry.str(), "1235");
}

TEST_F(DispatchKeyTest, PlusAndMinusOutsideCw) {
  // Mode 1 is CW; 2 and 3 are not.
  SetMode(program, 2);
  SetEntry("DL1ABC", "123", 2);
  s.loop.qsoPhase = 3;
  // The entry is complete, so '-' does nothing here because of the mode alone, while '+' below
  // still logs.
  sim.Type("-");
  DispatchKey(program);
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
  EXPECT_EQ(s.loop.qsoPhase, 3);
  sim.Type("+");
  DispatchKey(program);
  EXPECT_EQ(s.loop.loopRequest, kLogQso);
}

TEST_F(DispatchKeyTest, MinusLogsOnlyAValidCompleteEntryAndSetsSearch) {
  // With the exchange empty, '-' moves the phase from 0 to 7 but neither logs nor leaves CQ. It
  // acts within the same call, unlike '=', which waits for the next one.
  SetEntry("DL1ABC", "", 1);
  s.loop.cqMode = true;
  sim.Type("-");
  DispatchKey(program);
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
  EXPECT_EQ(s.loop.qsoPhase, 7);
  EXPECT_TRUE(s.loop.cqMode);
  SetEntry("DL1ABC", "123", 2);
  sim.Type("_");
  DispatchKey(program);
  EXPECT_EQ(s.loop.loopRequest, kLogQso);
  EXPECT_FALSE(s.loop.cqMode);
}

TEST_F(DispatchKeyTest, QueuedCommandWaitsOutsideCwUntilCwReturns) {
  SetEntry("DL1ABC", "123", 2);
  SetMode(program, 3);
  sim.Type("=");
  DispatchKey(program);
  // In CW this second call would start with the queued command. Here it just takes the '1' and the
  // command stays.
  sim.Type("1");
  DispatchKey(program);
  EXPECT_EQ(s.loop.pendingCommand, 11);
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
  SetMode(program, 1);
  DispatchKey(program);
  EXPECT_EQ(s.loop.pendingCommand, 0);
  EXPECT_EQ(s.loop.loopRequest, kLogQso);
}

TEST_F(DispatchKeyTest, FunctionKeysSetThePhaseAndCqState) {
  struct Case {
    keys::PcKey key;
    int phaseBefore;
    int phaseAfter;
    bool cqAfter;
    int messagesSentAfter;
  };
  // The phase reached can depend on the one before: F2 goes from 2 to 3 but from 1 to 7, and F7
  // from 4 to 3 but from 6 to 5. F3 and F5 leave it at 6. Of these keys only F4 adds to
  // messagesSent.
  const Case cases[] = {
      {keys::kF1, 5, 1, true, 0},  {keys::kF9, 0, 1, true, 0},  {keys::kF2, 2, 3, false, 0},
      {keys::kF2, 1, 7, false, 0}, {keys::kF4, 0, 5, false, 1}, {keys::kF6, 3, 1, false, 0},
      {keys::kF7, 4, 3, false, 0}, {keys::kF7, 6, 5, false, 0}, {keys::kF8, 6, 0, false, 0},
      {keys::kF3, 6, 6, false, 0}, {keys::kF5, 6, 6, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.key.scan});
    s.loop.qsoPhase = static_cast<uint8_t>(c.phaseBefore);
    // Cleared for each case, so a true afterwards was set by the key itself.
    s.loop.cqMode = false;
    s.qso.messagesSent = 0;
    sim.Press(c.key);
    DispatchKey(program);
    EXPECT_EQ(s.loop.qsoPhase, c.phaseAfter);
    EXPECT_EQ(s.loop.cqMode, c.cqAfter);
    EXPECT_EQ(s.qso.messagesSent, c.messagesSentAfter);
  }
  // Outside CW the function keys do nothing.
  SetMode(program, 2);
  s.loop.qsoPhase = 5;
  sim.Press(keys::kF1);
  DispatchKey(program);
  EXPECT_EQ(s.loop.qsoPhase, 5);
}

TEST_F(DispatchKeyTest, F1DropsTheTrainingCallerAndSlowingKeysStopAt22) {
  s.setup.runMode = RunMode::kTraining;
  s.qso.trainingCaller.callerCall = "K1ABC";
  // Two below the limit, with three keys ahead of F1: one step for each would reach 23 if nothing
  // held it.
  s.qso.trainingCaller.speedStep = 20;
  // Each key comes after the caller's answer to the one before.
  sim.PressAt(kAfterTheMessageMs, keys::kF6);
  sim.PressAt(2 * kAfterTheMessageMs, keys::kF7);
  sim.TypeAt(3 * kAfterTheMessageMs, "\\");
  // F1 goes last because it empties the caller, whose answers the earlier keys need. It leaves
  // speedStep as it was.
  sim.PressAt(4 * kAfterTheMessageMs, keys::kF1);
  DispatchAll();
  EXPECT_EQ(s.qso.trainingCaller.speedStep, 22);
  EXPECT_TRUE(s.qso.trainingCaller.callerCall.empty());
  EXPECT_EQ(s.loop.qsoPhase, 1);
}

TEST_F(DispatchKeyTest, PageKeysActOnlyWhileHelpIsShown) {
  sim.Press(keys::kPgDn);
  DispatchKey(program);
  EXPECT_EQ(s.loop.helpTopLine, 0);
  sim.Press(keys::kAltH);
  DispatchKey(program);
  EXPECT_TRUE(s.loop.helpShown);
  EXPECT_EQ(sim.Row(1, 54, 59), std::string("PgUp ") + glyph::kUpArrow);
  EXPECT_EQ(sim.Foreground(54, 1), kYellow);
  // The top line has three stops, 0, 16 and 33. Paging past either end stays there, and paging
  // back meets the same stops.
  const std::pair<keys::PcKey, int> steps[] = {{keys::kPgDn, 16}, {keys::kPgDn, 33},
                                               {keys::kPgDn, 33}, {keys::kPgUp, 16},
                                               {keys::kPgUp, 0},  {keys::kPgUp, 0}};
  for (auto [key, line] : steps) {
    sim.Press(key);
    DispatchKey(program);
    EXPECT_EQ(s.loop.helpTopLine, line);
  }
  sim.Press(keys::kAltH);
  DispatchKey(program);
  EXPECT_FALSE(s.loop.helpShown);
  // The blanks and the hint fill all 27 columns, so nothing of the page key labels may remain.
  EXPECT_EQ(sim.Row(1, 54, 80), std::string(14, ' ') + "Alt+H = HELP ");
}

TEST_F(DispatchKeyTest, TrainingSpeedKeysActOnlyInTrainingWithin10To22) {
  struct Case {
    RunMode runMode;
    int before;
    keys::PcKey key;
    int after;
  };
  // The first row differs from the second only in the run mode. The rows at 22 and 10 press on
  // against the ends of the range.
  const Case cases[] = {{RunMode::kOperating, 14, keys::kCtrlF9, 14},
                        {RunMode::kTraining, 14, keys::kCtrlF9, 15},
                        {RunMode::kTraining, 22, keys::kCtrlF9, 22},
                        {RunMode::kTraining, 14, keys::kCtrlF10, 13},
                        {RunMode::kTraining, 10, keys::kCtrlF10, 10}};
  for (const Case& c : cases) {
    s.setup.runMode = c.runMode;
    s.loop.trainingSpeedIndex = static_cast<uint8_t>(c.before);
    sim.Press(c.key);
    DispatchKey(program);
    EXPECT_EQ(s.loop.trainingSpeedIndex, c.after);
  }
}

TEST_F(DispatchKeyTest, HalfBaudKeyTogglesItsNotice) {
  sim.Type("*");
  DispatchKey(program);
  EXPECT_TRUE(s.loop.halfBaud);
  EXPECT_EQ(sim.Row(21, 54, 70), "Half-baud sending");
  EXPECT_EQ(sim.Background(54, 21), kBlue);
  sim.Type("*");
  DispatchKey(program);
  EXPECT_FALSE(s.loop.halfBaud);
  EXPECT_EQ(sim.Row(21, 54, 70), std::string(17, ' '));
}

TEST_F(DispatchKeyTest, LoggingStyleAndCqSearchKeys) {
  sim.Press(keys::kAltC);  // MIRA: nothing
  DispatchKey(program);
  EXPECT_FALSE(s.loop.cqMode);
  sim.Press(keys::kShiftTab);
  DispatchKey(program);
  EXPECT_EQ(s.loop.loggingStyle, LoggingStyle::kKola);
  EXPECT_EQ(sim.Row(23, 66, 70), "ENTER");
  EXPECT_EQ(sim.Row(25, 71, 74), "KOLA");
  EXPECT_EQ(sim.Row(24, 68, 73), "Search");
  sim.Press(keys::kF11);
  DispatchKey(program);
  EXPECT_TRUE(s.loop.cqMode);
  // The word is padded to the six columns of "Search", so no letter of it is left standing.
  EXPECT_EQ(sim.Row(24, 68, 73), "  CQ  ");
}

TEST_F(DispatchKeyTest, BandAndModeKeysEndTheIterationKeepingTheEntry) {
  // Key, then band and mode expected after it, each time starting from band 7 in mode 1. Band keys
  // move one step and keep the mode; mode keys keep the band.
  const std::tuple<keys::PcKey, int, int> cases[] = {
      {keys::kAltB, 8, 1}, {keys::kAltF2, 8, 1},  {keys::kAltV, 6, 1},  {keys::kAltF1, 6, 1},
      {keys::kAltM, 7, 2}, {keys::kCtrlF2, 7, 2}, {keys::kCtrlF1, 7, 3}};
  for (auto [key, band, mode] : cases) {
    s.setup.band = 7;
    SetMode(program, 1);
    // The kEndIteration of the previous case could otherwise satisfy the check for a key that did
    // nothing.
    s.loop.loopRequest = kKeepReading;
    sim.Press(key);
    DispatchKey(program);
    EXPECT_EQ(s.setup.band, band);
    EXPECT_EQ(s.setup.mode, mode);
    EXPECT_EQ(s.loop.loopRequest, kEndIteration);
  }
}

TEST_F(DispatchKeyTest, SerialKeys) {
  s.setup.serialNumber = 5;
  sim.Press(keys::kAltJ);
  sim.Press(keys::kCtrlPgUp);
  sim.Press(keys::kCtrlPgDn);
  DispatchAll();
  // Only the net effect of the three keys is checked: 5 becomes 6, drawn with leading zeros to six
  // digits.
  EXPECT_EQ(s.setup.serialNumber, 6);
  EXPECT_EQ(sim.Row(21, 31, 36), "000006");
}

TEST_F(DispatchKeyTest, AltXEndsTheProgram) {
  sim.Press(keys::kAltX);
  sim.Type("Y");  // the quit question
  // The program ends by throwing, which lets the test read the exit code. Reaching FAIL means that
  // DispatchKey returned.
  try {
    DispatchKey(program);
    FAIL() << "the program went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
}

// Whole iterations: what a request keeps and what it clears.
class IterationTest : public MainScreenTest {
 protected:
  // Starts as if the iteration before had logged a QSO. The next iteration acts on that request,
  // which is why the serial number goes from 4 to 5 in both tests.
  IterationTest() {
    s.loop.loopRequest = kLogQso;
    s.setup.serialNumber = 4;
  }
};

TEST_F(IterationTest, AltEWithNoQsosEndsTheIterationWithoutTheEditor) {
  sim.Type("DL1ABC");
  sim.Press(keys::kAltE);
  RunMainIteration(program);
  EXPECT_EQ(s.loop.loopRequest, kEndIteration);
  EXPECT_TRUE(s.loop.editLogRequested);
  EXPECT_FALSE(s.clock.fullRedraw);  // set only when the editor runs
  // No keys are left, so the second iteration ends in SimScriptEnded instead of idling on. By then
  // it has acted on the request, and the checks see that kEndIteration kept the call and the
  // number.
  sim.SetIdleLimit(0);
  EXPECT_THROW(RunMainIteration(program), SimScriptEnded);
  EXPECT_EQ(s.entry.callEntry.str(), "DL1ABC");
  EXPECT_EQ(s.setup.serialNumber, 5);
}

TEST_F(IterationTest, CtrlWClearsWithoutLoggingOrStepping) {
  sim.Type("DL1ABC 123");
  sim.Press(keys::kCtrlW);
  RunMainIteration(program);
  EXPECT_EQ(s.loop.loopRequest, kClearEntry);
  // This step from 4 belongs to the request set in the constructor; the one left by Ctrl+W must
  // not add another.
  EXPECT_EQ(s.setup.serialNumber, 5);
  sim.SetIdleLimit(0);
  EXPECT_THROW(RunMainIteration(program), SimScriptEnded);
  EXPECT_TRUE(s.entry.callEntry.empty());
  EXPECT_TRUE(s.entry.exchangeEntry.empty());
  EXPECT_EQ(s.setup.serialNumber, 5);
  // Columns 20 to 45 span the call field, the serial number and the exchange field, so both fields
  // must be blank on screen too.
  EXPECT_EQ(sim.Row(21, 20, 45), std::string(11, ' ') + "000005" + std::string(9, ' '));
}

}  // namespace
}  // namespace cwlog
