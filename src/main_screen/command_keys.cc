#include "main_screen/command_keys.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/entry_fields.h"
#include "core/program.h"
#include "keyer/cw_settings.h"
#include "keyer/keying_port.h"
#include "keyer/message_sender.h"
#include "keyer/outside_keyer.h"
#include "keyer/sending_modes.h"
#include "keyer/texts_file.h"
#include "log/last_qso.h"
#include "main_screen/entry_keys.h"
#include "main_screen/help.h"
#include "main_screen/indicator_panels.h"
#include "main_screen/log_exports.h"
#include "main_screen/quit.h"
#include "main_screen/status_display.h"
#include "main_screen/time_entry.h"
#include "platform/pc_keys.h"
#include "rig/radio.h"
#include "screen/text_window.h"
#include "training/callers.h"
#include "training/pileup.h"
#include "training/station_list.h"

namespace cwlog {
namespace {

constexpr uint8_t kSlowestStep = 22;
constexpr uint8_t kFastestTrainingStep = 10;

bool IsCw(const ProgramState& s) { return s.setup.mode == kModeCw; }
bool IsLive(const ProgramState& s) { return s.setup.runMode != RunMode::kWriteLog; }
bool BothFieldsFilled(const Program& program) {
  int state = EntryState(program);
  return state == 3 || state == 7;
}

// A message sent for a key queued while Morse was keyed begins with a word gap.
constexpr std::string_view kDeferredLead = " ";

// Sends message `slot`, after `lead`.
void SendSlot(Program& program, int slot, std::string_view lead = {}) {
  SendMessage(program, std::string(lead) + program.state.keyer.messageTexts[slot].str());
}

void SlowDownCaller(ProgramState& s) {
  uint8_t& step = s.qso.trainingCaller.speedStep;
  if (step < kSlowestStep) ++step;
}

// '\': the query text; the caller repeats what it last sent, and more slowly.
void SendQuery(Program& program, std::string_view lead = {}) {
  ProgramState& s = program.state;
  SendSlot(program, 23, lead);
  s.qso.pileUp.repeatAsked = true;
  if (s.loop.qsoPhase == 2) s.loop.qsoPhase = 1;
  if (s.loop.qsoPhase == 4) s.loop.qsoPhase = 3;
  if (s.loop.qsoPhase == 6) s.loop.qsoPhase = 5;
  SlowDownCaller(s);
}

void SendQuote(Program& program, std::string_view lead = {}) {
  SendMessage(program, std::string(lead) + "\"");
}

// The deferred form of '+': as '+', except that it logs only a call that passes the call check.
void DeferredPlusKey(Program& program) {
  ProgramState& s = program.state;
  SendSlot(program, 21, kDeferredLead);
  if (IsCallValid(program) && BothFieldsFilled(program) && !s.loop.sendingAborted) {
    s.loop.loopRequest = kLogQso;
    s.loop.qsoPhase = 8;
  }
}

void MinusKey(Program& program, std::string_view lead = {});
void FunctionKey(Program& program, int key, std::string_view lead = {});

// A key queued while Morse was keyed does what it does when pressed with nothing keyed, its
// message after a word gap: the same message, the same move of qsoPhase for a training caller.
void RunPendingCommand(Program& program, int command) {
  ProgramState& s = program.state;
  switch (command) {
    case 2:
      // F2 queued during the caller's call (or the operator's own CQ) is the report for it.
      s.loop.qsoPhase = s.loop.qsoPhase < 5 ? 3 : 7;
      SendSlot(program, 2, kDeferredLead);
      break;
    case 11:
      DeferredPlusKey(program);
      break;
    case 12:
      MinusKey(program, kDeferredLead);
      break;
    case 13:
      SendQuery(program, kDeferredLead);
      break;
    case 14:
      SendQuote(program, kDeferredLead);
      break;
    case 15:
      CompleteAndSendExchange(program, kDeferredLead);
      break;
    case 20:
      SendOnEnter(program);
      break;
    default:
      if (command >= 1 && command <= 10) FunctionKey(program, command, kDeferredLead);
      break;
  }
}

// Outside CW a queued command waits, unchanged, until CW is selected again. A message sent here
// may queue the next command, which the loop then carries out.
void RunPendingCommands(Program& program) {
  ProgramState& s = program.state;
  if (!IsCw(s)) return;
  do {
    UpdateClock(program);
    int command = s.loop.pendingCommand;
    s.loop.pendingCommand = 0;
    RunPendingCommand(program, command);
  } while (s.loop.pendingCommand != 0);
}

// While a radio is read or an outside keyer is used, the idle wait looks at what they say this
// often.
constexpr int64_t kDeviceLookNs = 200'000'000;

// When the idle wait wakes next without a key: at the turn of the shown second, and while a
// radio or an outside keyer may have something to say, in time for it.
int64_t NextWakeNs(Program& program) {
  Machine& machine = program.machine;
  int64_t wake = machine.NextSecondNs();
  if (program.state.radio.reading || UsesOutsideKeyer(program.state)) {
    wake = std::min(wake, machine.MonotonicNs() + kDeviceLookNs);
  }
  return wake;
}

// The idle wait: the clock is brought up to date, the radio followed and the outside keyer's
// speed pot taken, then the machine sleeps until a key arrives or the shown second changes (or a
// device is to be looked at), whichever is first, so an idle screen wakes once a second and a key
// is handled the moment it comes.
void WaitForKey(Program& program) {
  Machine& machine = program.machine;
  do {
    UpdateClock(program);
    FollowRadio(program);
    FollowOutsideKeyer(program);
  } while (!machine.WaitForKeyUntil(NextWakeNs(program)));
  program.state.loop.sendingAborted = false;
  program.state.loop.autoCqRunning = false;
}

// The log window shows the log as the deletion or the restoration left it; a restoration shows
// the band again as well.
void DeleteLastQsoAndRedraw(Program& program) {
  DeleteLastQso(program);
  ShowRecentQsos(program);
  RestoreEntryCursor(program);
}

void RestoreLastQsoAndRedraw(Program& program) {
  if (!RestoreLastQso(program)) return;
  ShowRecentQsos(program);
  StepBand(program, 0);
  RestoreEntryCursor(program);
}

void ToggleHalfBaud(Program& program) {
  ProgramState& s = program.state;
  s.loop.halfBaud = !s.loop.halfBaud;
  TextWindow(program.machine, 54, 21, 78, 21, kBlue, kLightGrey);
  if (s.loop.halfBaud) program.console().Write("Half-baud sending");
  RestoreEntryCursor(program);
}

// Logs only what Enter would log: a complete entry with a valid call.
void PlusKey(Program& program) {
  ProgramState& s = program.state;
  if (IsCw(s)) SendSlot(program, 21);
  if (BothFieldsFilled(program) && !s.loop.sendingAborted && IsCallValid(program)) {
    s.loop.loopRequest = kLogQso;
    s.loop.qsoPhase = 8;
  }
}

void MinusKey(Program& program, std::string_view lead) {
  ProgramState& s = program.state;
  SendSlot(program, 22, lead);
  if (BothFieldsFilled(program) && !s.loop.sendingAborted && IsCallValid(program)) {
    s.loop.loopRequest = kLogQso;
    ShowCqSearch(program, false);
  }
  s.loop.qsoPhase = 7;
}

bool GoesToKeyHandler(uint8_t code) {
  return code == keys::kCtrlC.code || code == keys::kBackspace.code || code == keys::kTab.code ||
         code == keys::kCtrlS.code || code == keys::kSpace.code || (code >= '/' && code <= 'Z');
}

void CharacterKey(Program& program, uint8_t code) {
  ProgramState& s = program.state;
  if (GoesToKeyHandler(code)) {
    s.entry.keyHandlers[code](program);
    if (s.entry.callChanged) ShowPartialMatches(program);
    return;
  }
  bool cwLive = IsCw(s) && IsLive(s);
  switch (code) {
    case keys::kCtrlD.code:
      if (!IsLive(s)) EnterDate(program);
      break;
    case keys::kCtrlEnter.code:
      CtrlEnterKey(program);
      break;
    case keys::kEnter.code:
      SendOnEnter(program);
      break;
    case keys::kCtrlT.code:
      if (!IsLive(s)) EnterQsoTime(program);
      break;
    case keys::kCtrlW.code:
      s.loop.loopRequest = kClearEntry;
      break;
    case keys::kCtrlY.code:
      if (s.log.qsos.qsoCount() > 0) DeleteLastQsoAndRedraw(program);
      break;
    case keys::kEsc.code:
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
  if (s.loop.helpShown) {
    s.loop.helpShown = false;
    DrawHelpHeader(program, 54, false);
    console.TextBackground(kLightGrey);
    console.TextColor(kBlack);
    ShowPartialMatches(program);
    return;
  }
  s.loop.helpShown = true;
  DrawHelpHeader(program, 54, true);
  s.loop.helpTopLine = 0;
  ShowHelp(program);
}

// The radio goes with the mode and the band the operator chooses.
void ChangeModeAndEnd(Program& program, int mode) {
  SetMode(program, mode);
  TuneRadioToMode(program);
  program.state.loop.loopRequest = kEndIteration;
}

void StepBandAndEnd(Program& program, int direction) {
  StepBand(program, direction);
  TuneRadioToBand(program);
  program.state.loop.loopRequest = kEndIteration;
}

void FunctionKey(Program& program, int key, std::string_view lead) {
  ProgramState& s = program.state;
  switch (key) {
    case 1:
    case 9:
      ShowCqSearch(program, true);
      SendSlot(program, key, lead);
      s.loop.qsoPhase = 1;
      s.qso.trainingCaller.callerCall.clear();
      break;
    case 2:
      s.loop.qsoPhase = s.loop.qsoPhase == 2 ? 3 : 7;
      SendSlot(program, 2, lead);
      break;
    case 4:
      s.qso.messagesSent = 1;
      ShowCqSearch(program, false);
      s.loop.qsoPhase = 5;
      SendSlot(program, 4, lead);
      break;
    case 6:
      s.loop.qsoPhase = 1;
      s.qso.pileUp.repeatAsked = true;
      SlowDownCaller(s);
      SendSlot(program, 6, lead);
      break;
    case 7:
      s.loop.qsoPhase = s.loop.qsoPhase < 5 ? 3 : 5;
      SlowDownCaller(s);
      SendSlot(program, 7, lead);
      break;
    case 8:
      s.loop.qsoPhase = 0;
      SendSlot(program, 8, lead);
      break;
    case 10:
      if (IsLive(s) && !s.keyer.messageTexts[10].empty()) AutoCq(program);
      break;
    default:  // F3, F5
      SendSlot(program, key, lead);
      break;
  }
}

void ExtendedKey(Program& program, uint8_t scan) {
  ProgramState& s = program.state;
  bool cw = IsCw(s);
  if (scan >= keys::kF1.scan && scan <= keys::kF10.scan) {
    if (cw) FunctionKey(program, scan - keys::kF1.scan + 1);
    return;
  }
  // Shift+F1..Shift+F10 send message slots 11..20.
  if (scan >= keys::kShiftF1.scan && scan <= keys::kShiftF10.scan) {
    if (cw) SendSlot(program, scan - keys::kShiftF1.scan + 11);
    return;
  }
  switch (scan) {
    case keys::kShiftTab.scan:
      if (IsLive(s) && cw) {
        s.loop.loggingStyle =
            s.loop.loggingStyle == LoggingStyle::kKola ? LoggingStyle::kMira : LoggingStyle::kKola;
        ShowLoggingStyle(program);
      }
      break;
    case keys::kAltW.scan:
      s.loop.loopRequest = kClearEntry;
      break;
    case keys::kAltE.scan:
    case keys::kUp.scan:
      s.loop.editLogRequested = true;
      s.loop.loopRequest = kEndIteration;
      break;
    case keys::kAltT.scan:
      if (!IsLive(s)) {
        EnterQsoTime(program);
      } else if (cw) {
        s.loop.helpShown = false;
        EditMessageTexts(program);
      }
      break;
    case keys::kAltY.scan:
      if (s.log.qsos.qsoCount() > 0) DeleteLastQsoAndRedraw(program);
      break;
    case keys::kAltU.scan:
      RestoreLastQsoAndRedraw(program);
      break;
    case keys::kAltA.scan:
      if (cw) EditAutoCqPause(program);
      break;
    case keys::kAltS.scan:
      if (cw) EditSpeed(program);
      break;
    case keys::kAltD.scan:
      CheckCall(program);
      break;
    case keys::kAltH.scan:
      ToggleHelp(program);
      break;
    case keys::kAltJ.scan:
    case keys::kCtrlPgUp.scan:
      StepSerial(program, +1, true);
      break;
    case keys::kAltK.scan:
      if (cw && IsLive(s)) KeyboardSender(program);
      break;
    case keys::kAltL.scan:
      if (cw) EditPttDelay(program);
      break;
    case keys::kAltX.scan:
      ConfirmQuit(program);
      break;
    case keys::kAltR.scan:
      ExportFromMainScreen(program);
      break;
    case keys::kAltC.scan:
    case keys::kF11.scan:
      if (cw && s.loop.loggingStyle == LoggingStyle::kKola) ShowCqSearch(program, !s.loop.cqMode);
      break;
    case keys::kAltV.scan:
    case keys::kAltF1.scan:
      StepBandAndEnd(program, 1);
      break;
    case keys::kAltB.scan:
    case keys::kAltF2.scan:
      StepBandAndEnd(program, 2);
      break;
    case keys::kAltN.scan:
      EditSentExchange(program);
      break;
    case keys::kAltM.scan:
    case keys::kCtrlF2.scan:
      ChangeModeAndEnd(program, s.setup.mode % kModeCount + 1);
      break;
    case keys::kCtrlF1.scan:
      ChangeModeAndEnd(program, (s.setup.mode + 1) % kModeCount + 1);
      break;
    case keys::kHome.scan:
      HomeKey(program);
      break;
    case keys::kLeft.scan:
      LeftKey(program);
      break;
    case keys::kRight.scan:
      RightKey(program);
      break;
    case keys::kEnd.scan:
      EndKey(program);
      break;
    case keys::kDel.scan:
      DeleteKey(program);
      break;
    case keys::kDown.scan:
    case keys::kIns.scan:
      CompleteAndSendExchange(program);
      break;
    case keys::kPgUp.scan:
      if (s.loop.helpShown) {
        s.loop.helpTopLine = s.loop.helpTopLine == 33 ? 16 : 0;
        ShowHelp(program);
      }
      break;
    case keys::kPgDn.scan:
      if (s.loop.helpShown) {
        s.loop.helpTopLine = s.loop.helpTopLine == 0 ? 16 : 33;
        ShowHelp(program);
      }
      break;
    case keys::kCtrlF9.scan:
      if (s.setup.runMode == RunMode::kTraining && s.loop.trainingSpeedIndex < kSlowestStep) {
        ++s.loop.trainingSpeedIndex;
      }
      break;
    case keys::kCtrlF10.scan:
      if (s.setup.runMode == RunMode::kTraining &&
          s.loop.trainingSpeedIndex > kFastestTrainingStep) {
        --s.loop.trainingSpeedIndex;
      }
      break;
    case keys::kAltF9.scan:
      if (cw) ChangeSpeed(program, kSlower);
      break;
    case keys::kAltF10.scan:
      if (cw) ChangeSpeed(program, kFaster);
      break;
    case keys::kCtrlPgDn.scan:
      StepSerial(program, -1, true);
      break;
    case keys::kAlt1.scan:
      if (cw) EditCutCharacter(program, '1');
      break;
    case keys::kAlt9.scan:
      if (cw) EditCutCharacter(program, '9');
      break;
    case keys::kAlt0.scan:
      if (cw) EditCutCharacter(program, '0');
      break;
    default:
      break;
  }
}

// The answer to what the operator sent: the pile-up's stations, or the single caller.
void AnswerCallers(Program& program) {
  if (PileUpRuns(program.state)) {
    AnswerPileUp(program);
  } else {
    AnswerOperator(program);
  }
}

// The caller's answer to the operator's closing. When the key that sent the closing also logs
// the QSO ('-'), the QSO is logged as it stood when the key decided so: what the operator types
// while the caller confirms goes into an empty entry, and begins the next QSO.
void AnswerClosing(Program& program) {
  ProgramState& s = program.state;
  EntryLine& entry = s.entry;
  if (s.loop.loopRequest != kLogQso) return AnswerCallers(program);
  const TypedAhead done{entry.callEntry, entry.exchangeEntry, entry.activeField,
                        entry.cursorColumn};
  entry.callEntry.clear();
  entry.exchangeEntry.clear();
  entry.activeField = 1;
  entry.cursorColumn = 1;
  DrawExchangeField(program);
  DrawCallField(program);
  AnswerCallers(program);
  TypedAhead typed{entry.callEntry, entry.exchangeEntry, entry.activeField, entry.cursorColumn};
  if (!typed.callEntry.empty() || !typed.exchangeEntry.empty()) s.loop.typedAhead = typed;
  entry.callEntry = done.callEntry;
  entry.exchangeEntry = done.exchangeEntry;
  entry.activeField = done.activeField;
  entry.cursorColumn = done.cursorColumn;
}

}  // namespace

void DispatchKey(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  bool training = s.setup.runMode == RunMode::kTraining;
  if (!IsLive(s)) {
    // Typed paper logs: no clock, and no deferred commands (nothing is sent).
    RestoreEntryCursor(program);
  } else {
    s.entry.callChanged = false;
    RunPendingCommands(program);
    // A message that kept PTT on for a command whose message did not come (an Enter that sends
    // nothing, a mode without CW) lets it go before the program waits.
    ReleasePtt(program);
    if (s.loop.loopRequest != kKeepReading) {
      // A queued '-' that logs is answered by the caller as the key pressed idle is.
      if (training && s.loop.qsoPhase == 7) AnswerClosing(program);
      return;
    }
    if (training && s.loop.qsoPhase > 0) {
      AnswerCallers(program);
      // A command typed during the answer (F2 for the report) goes out as soon as the answer
      // ends: the next call carries it out, before it waits for a key.
      if (IsCw(s) && s.loop.pendingCommand != 0) return;
    }
    WaitForKey(program);
  }
  uint8_t code = machine.ReadKey();
  if (code >= 'a' && code <= 'z') code = static_cast<uint8_t>(code - 'a' + 'A');
  s.entry.lastKey = code;
  if (code == 0) {
    ExtendedKey(program, machine.ReadKey());
  } else {
    CharacterKey(program, code);
  }
  if (training && s.loop.qsoPhase == 7) AnswerClosing(program);
}

}  // namespace cwlog
