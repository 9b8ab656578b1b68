/*
 * Turns each key into an action on the program state. DispatchKey first carries out commands
 * queued while a message was going out, then waits for a key, reads it and hands it on as a
 * character or as a scan code. What must happen outside the key handling, such as logging or
 * clearing the entry, is only noted in loopRequest for the calling loop. In training the keys also
 * move qsoPhase, and AnswerOperator is called according to it before the wait and, for phase 7,
 * right after the key.
 */
#include "core/command_keys.h"

#include <string>
#include <string_view>

#include "core/entry_line.h"
#include "core/indicator_panels.h"
#include "core/later_parts.h"
#include "core/program.h"
#include "core/status_display.h"
#include "core/time_entry.h"
#include "keyer/sending_modes.h"
#include "log/summary.h"
#include "screen/text_window.h"
#include "training/station_list.h"

namespace cwlog {
namespace {

// The pause between two looks at the keyboard, which also sets how often the clock is updated
// while waiting.
constexpr unsigned kIdlePollMs = 40;
// Higher steps are slower. 22 is the slow end both for the caller's own step and for
// trainingSpeedIndex; 10 is the fast end of the latter.
constexpr uint8_t kSlowestStep = 22;
constexpr uint8_t kFastestTrainingStep = 10;

bool IsCw(const ProgramState& s) { return s.mode == kModeCw; }
bool IsLive(const ProgramState& s) { return s.runMode != RunMode::kWriteLog; }
bool BothFieldsFilled(const Program& program) {
  int state = EntryState(program);
  // EntryState adds 1 for a call, 2 for an exchange and 4 in CQ mode, so both fields filled give
  // 3, or 7 in CQ mode; a call alone in CQ mode gives 5.
  return state == 3 || state == 7;
}

// Sends message `slot`, after `lead` (a deferred message starts with a word gap).
void SendSlot(Program& program, int slot, std::string_view lead = {}) {
  SendMessage(program, std::string(lead) + program.state.messageTexts[slot].str(), true);
}

// Goes one step slower and stays at the limit: from 21 two queries give 22 and 22.
void SlowDownCaller(ProgramState& s) {
  uint8_t& step = s.qso.trainingCaller.speedStep;
  if (step < kSlowestStep) ++step;
}

// '\': the query text; the caller repeats what it last sent, and more slowly.
void SendQuery(Program& program) {
  ProgramState& s = program.state;
  SendSlot(program, 23);
  // An even phase falls back to the odd one before it, so that the caller's turn comes again. The
  // results are odd, so no later test matches them: 4 becomes 3 and stays 3.
  if (s.qsoPhase == 2) s.qsoPhase = 1;
  if (s.qsoPhase == 4) s.qsoPhase = 3;
  if (s.qsoPhase == 6) s.qsoPhase = 5;
  SlowDownCaller(s);
}

void SendQuote(Program& program) { SendMessage(program, "\"", true); }

// The deferred forms of '+' and '-': they log only a complete entry with a valid call that no
// Esc stopped.
void SendAndMaybeLog(Program& program, int slot) {
  ProgramState& s = program.state;
  SendSlot(program, slot, " ");
  // The tests follow the sending because an Esc during the message must stop the logging.
  // IsCallValid comes first, so its warning can appear even when the exchange is still empty.
  if (IsCallValid(program) && BothFieldsFilled(program) && !s.sendingAborted) {
    s.loopRequest = kLogQso;
  }
}

// Takes the number of a queued command. 0 means that nothing was queued and falls through to the
// empty default.
void RunPendingCommand(Program& program, int command) {
  ProgramState& s = program.state;
  // F1..F10 and the keys queued as 13, 14 and 15 while a message was going out send their
  // message slot: the operator's texts for those slots are what '\', '"' and Ins send then.
  if ((command >= 1 && command <= 10) || (command >= 13 && command <= 15)) {
    if (command == 1 || command == 9) ShowCqSearch(program, true);
    // This differs from F2 pressed directly: phase 4 becomes 3 here, but 7 in FunctionKey, which
    // goes to 3 only from phase 2.
    if (command == 2) s.qsoPhase = s.qsoPhase < 5 ? 3 : 7;
    if (command == 4) ShowCqSearch(program, false);
    SendSlot(program, command, " ");
    return;
  }
  switch (command) {
    case 11:
      SendAndMaybeLog(program, 21);
      break;
    case 12:
      SendAndMaybeLog(program, 22);
      break;
    case 20:
      SendOnEnter(program);
      break;
    default:
      break;
  }
}

// Outside CW a queued command waits, unchanged, until CW is selected again. A message sent here
// may queue the next command, which the loop then carries out.
void RunPendingCommands(Program& program) {
  ProgramState& s = program.state;
  if (!IsCw(s)) return;
  // The body runs once even with nothing queued, which still updates the clock.
  do {
    UpdateClock(program);
    int command = s.pendingCommand;
    // Cleared before the command runs: clearing it afterwards would lose a command queued while
    // this one's message goes out.
    s.pendingCommand = 0;
    RunPendingCommand(program, command);
  } while (s.pendingCommand != 0);
}

// Returns with the key still unread. The flags are cleared only now, so that an Esc which stopped
// an earlier message does not keep this key from logging.
void WaitForKey(Program& program) {
  for (;;) {
    UpdateClock(program);
    if (program.machine.KeyPressed()) break;
    program.machine.Delay(kIdlePollMs);
  }
  program.state.sendingAborted = false;
  program.state.autoCqRunning = false;
}

void ToggleHalfBaud(Program& program) {
  ProgramState& s = program.state;
  s.halfBaud = !s.halfBaud;
  TextWindow(program.machine, 54, 21, 78, 21, kBlue, kLightGrey);
  if (s.halfBaud) program.console().Write("Half-baud sending");
  // Puts the window, colours and cursor back on the entry field; otherwise the next output would
  // land in the note's window.
  RestoreEntryCursor(program);
}

void PlusKey(Program& program) {
  ProgramState& s = program.state;
  // Outside CW nothing is sent, but a filled entry is still logged.
  if (IsCw(s)) SendSlot(program, 21);
  if (BothFieldsFilled(program) && !s.sendingAborted) {
    s.loopRequest = kLogQso;
    s.qsoPhase = 8;
  }
}

void MinusKey(Program& program) {
  ProgramState& s = program.state;
  SendSlot(program, 22);
  // IsCallValid is asked last because it draws a warning: an incomplete entry or a stopped message
  // does not bring one up.
  if (BothFieldsFilled(program) && !s.sendingAborted && IsCallValid(program)) {
    s.loopRequest = kLogQso;
    ShowCqSearch(program, false);
  }
  // Set whether or not the QSO is logged; in training DispatchKey then calls AnswerOperator before
  // it returns.
  s.qsoPhase = 7;
}

// The range runs from '/' to 'Z', digits included; small letters have become capitals before this.
// '.' is 46, just below it, and so does nothing in CharacterKey.
bool GoesToKeyHandler(uint8_t code) {
  return code == 3 || code == 8 || code == 9 || code == 19 || code == 32 ||
         (code >= 47 && code <= 90);
}

void CharacterKey(Program& program, uint8_t code) {
  ProgramState& s = program.state;
  if (GoesToKeyHandler(code)) {
    // The table needs a handler for each code that GoesToKeyHandler lets through.
    s.keyHandlers[code](program);
    if (s.callChanged) ShowPartialMatches(program);
    return;
  }
  // The keys guarded by this do nothing outside CW or while a paper log is typed in.
  bool cwLive = IsCw(s) && IsLive(s);
  switch (code) {
    case 4:
      if (!IsLive(s)) EnterDate(program);
      break;
    case 10:
      CtrlEnterKey(program);
      break;
    case 13:
      SendOnEnter(program);
      break;
    case 20:
      if (!IsLive(s)) EnterQsoTime(program);
      break;
    case 23:
      s.loopRequest = kClearEntry;
      break;
    case 25:
      if (s.qsoCount > 0) DeleteLastQso(program);
      break;
    case 27:
      ClearActiveField(program);
      break;
    case '"':
    case '\'':
      SendQuote(program);
      break;
    case '*':
      if (cwLive) ToggleHalfBaud(program);
      break;
    case '+':
      PlusKey(program);
      break;
    case '-':
    case '_':
      if (cwLive) MinusKey(program);
      break;
    case '\\':
    case '|':
      if (cwLive) SendQuery(program);
      break;
    case '`':
    case '~':
      if (cwLive) SendSlot(program, 24);
      break;
    default:
      break;
  }
}

void ToggleHelp(Program& program) {
  ProgramState& s = program.state;
  Console& console = program.console();
  if (s.helpShown) {
    s.helpShown = false;
    DrawHelpHeader(program, 54, false);
    console.TextBackground(kLightGrey);
    console.TextColor(kBlack);
    ShowPartialMatches(program);
    return;
  }
  s.helpShown = true;
  DrawHelpHeader(program, 54, true);
  s.helpTopLine = 0;
  ShowHelp(program);
}

// The iteration is ended after a change of mode or band, so the calling loop gets control before
// another key is read.
void ChangeModeAndEnd(Program& program, int mode) {
  SetMode(program, mode);
  program.state.loopRequest = kEndIteration;
}

void StepBandAndEnd(Program& program, int direction) {
  StepBand(program, direction);
  program.state.loopRequest = kEndIteration;
}

void FunctionKey(Program& program, int key) {
  ProgramState& s = program.state;
  switch (key) {
    case 1:
    case 9:
      ShowCqSearch(program, true);
      SendSlot(program, key);
      s.qsoPhase = 1;
      s.qso.trainingCaller.callerCall.clear();
      break;
    case 2:
      // Phase 7 is answered right after this key; phase 3 waits for the next DispatchKey.
      s.qsoPhase = s.qsoPhase == 2 ? 3 : 7;
      SendSlot(program, 2);
      break;
    case 4:
      s.qso.messagesSent = 1;
      ShowCqSearch(program, false);
      s.qsoPhase = 5;
      SendSlot(program, 4);
      break;
    case 6:
      s.qsoPhase = 1;
      SlowDownCaller(s);
      SendSlot(program, 6);
      break;
    case 7:
      s.qsoPhase = s.qsoPhase < 5 ? 3 : 5;
      SlowDownCaller(s);
      SendSlot(program, 7);
      break;
    case 8:
      // With phase 0 AnswerOperator is not called, so the training caller is left alone until a
      // key moves the phase again.
      s.qsoPhase = 0;
      SendSlot(program, 8);
      break;
    case 10:
      // Without a text in slot 10 there is nothing to repeat, so automatic calling does not start.
      if (IsLive(s) && !s.messageTexts[10].empty()) AutoCq(program);
      break;
    default:  // F3, F5
      SendSlot(program, key);
      break;
  }
}

void ExtendedKey(Program& program, uint8_t scan) {
  ProgramState& s = program.state;
  bool cw = IsCw(s);
  if (scan >= 59 && scan <= 68) {
    // Codes 59 to 68 become keys 1 to 10.
    if (cw) FunctionKey(program, scan - 58);
    return;
  }
  if (scan >= 84 && scan <= 93) {
    // The second row of function keys follows on in the message slots: 84 gives slot 11 and 93
    // gives slot 20.
    if (cw) SendSlot(program, scan - 84 + 11);
    return;
  }
  switch (scan) {
    case 15:
      if (IsLive(s) && cw) {
        s.loggingStyle =
            s.loggingStyle == LoggingStyle::kKola ? LoggingStyle::kMira : LoggingStyle::kKola;
        ShowLoggingStyle(program);
      }
      break;
    case 17:
      s.loopRequest = kClearEntry;
      break;
    case 18:
    case 72:
      s.editLogRequested = true;
      s.loopRequest = kEndIteration;
      break;
    case 20:
      if (!IsLive(s)) {
        EnterQsoTime(program);
      } else if (cw) {
        // With the flag off, the paging keys below no longer redraw the help.
        s.helpShown = false;
        EditMessageTexts(program);
      }
      break;
    case 21:
      if (s.qsoCount > 0) DeleteLastQso(program);
      break;
    case 22:
      RestoreLastQso(program);
      break;
    case 30:
      if (cw) EditAutoCqPause(program);
      break;
    case 31:
      if (cw) EditSpeed(program);
      break;
    case 32:
      CheckCall(program);
      break;
    case 35:
      ToggleHelp(program);
      break;
    case 36:
    case 132:
      StepSerial(program, +1, true);
      break;
    case 37:
      if (cw && IsLive(s)) KeyboardSender(program);
      break;
    case 38:
      if (cw) EditPttDelay(program);
      break;
    case 45:
      ConfirmQuit(program);
      break;
    case 46:
    case 133:
      if (cw && s.loggingStyle == LoggingStyle::kKola) ShowCqSearch(program, !s.cqMode);
      break;
    case 47:
    case 104:
      StepBandAndEnd(program, 1);
      break;
    case 48:
    case 105:
      StepBandAndEnd(program, 2);
      break;
    case 49:
      EditSentExchange(program);
      break;
    case 50:
    case 95:
      // Modes count from 1, and the last wraps to 1. The next case goes two modes on: with three
      // modes, mode 1 becomes 2 here and 3 there.
      ChangeModeAndEnd(program, s.mode % kModeCount + 1);
      break;
    case 94:
      ChangeModeAndEnd(program, (s.mode + 1) % kModeCount + 1);
      break;
    case 71:
      HomeKey(program);
      break;
    case 75:
      LeftKey(program);
      break;
    case 77:
      RightKey(program);
      break;
    case 79:
      EndKey(program);
      break;
    case 83:
      DeleteKey(program);
      break;
    case 80:
    case 82:
      CompleteAndSendExchange(program);
      break;
    case 73:
      if (s.helpShown) {
        // The help has three positions, 0, 16 and 33. From 33 this goes to 16, from 16 to 0, and
        // at 0 it stays; the other paging key mirrors it.
        s.helpTopLine = s.helpTopLine == 33 ? 16 : 0;
        ShowHelp(program);
      }
      break;
    case 81:
      if (s.helpShown) {
        s.helpTopLine = s.helpTopLine == 0 ? 16 : 33;
        ShowHelp(program);
      }
      break;
    case 102:
      if (s.runMode == RunMode::kTraining && s.trainingSpeedIndex < kSlowestStep) {
        ++s.trainingSpeedIndex;
      }
      break;
    case 103:
      if (s.runMode == RunMode::kTraining && s.trainingSpeedIndex > kFastestTrainingStep) {
        --s.trainingSpeedIndex;
      }
      break;
    case 112:
      if (cw) ChangeSpeed(program, 2);
      break;
    case 113:
      if (cw) ChangeSpeed(program, 1);
      break;
    case 118:
      StepSerial(program, -1, true);
      break;
    case 120:
      if (cw) EditCutCharacter(program, '1');
      break;
    case 128:
      if (cw) EditCutCharacter(program, '9');
      break;
    case 129:
      if (cw) EditCutCharacter(program, '0');
      break;
    default:
      break;
  }
}

}  // namespace

void DispatchKey(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  bool training = s.runMode == RunMode::kTraining;
  if (!IsLive(s)) {
    // Typed paper logs: no clock, and no deferred commands (nothing is sent).
    RestoreEntryCursor(program);
  } else {
    s.callChanged = false;
    RunPendingCommands(program);
    // A queued command may have asked for logging. The key is then left unread for a later call,
    // so the request is met first.
    if (s.loopRequest != kKeepReading) return;
    if (training && s.qsoPhase > 0) AnswerOperator(program);
    WaitForKey(program);
  }
  uint8_t code = machine.ReadKey();
  // Folded before lastKey is stored and before the dispatch, so both see capitals only.
  if (code >= 'a' && code <= 'z') code = static_cast<uint8_t>(code - 'a' + 'A');
  s.lastKey = code;
  if (code == 0) {
    // A zero announces a second byte, the scan code. Both must be read in the same call, or the
    // scan code would be taken for a character next time.
    ExtendedKey(program, machine.ReadKey());
  } else {
    CharacterKey(program, code);
  }
  if (training && s.qsoPhase == 7) AnswerOperator(program);
}

}  // namespace cwlog
