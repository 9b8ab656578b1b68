#include "keyer/sending_modes.h"

#include <string>

#include "core/entry_fields.h"
#include "core/program.h"
#include "keyer/cw_settings.h"
#include "keyer/keying_port.h"
#include "keyer/message_sender.h"
#include "keyer/morse.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

void SendSlot(Program& program, int slot) {
  SendMessage(program, program.state.keyer.messageTexts[slot], true);
}

// After the message of states 1 and 5: from the call field on to the exchange once the call has
// more than one character; from the exchange field back to the end of the call.
void MoveOn(Program& program, int fieldAtEnter) {
  ProgramState& s = program.state;
  if (fieldAtEnter == 1) {
    if (s.entry.callEntry.size() <= 1) return;
    s.entry.activeField = 2;
    s.entry.cursorColumn = static_cast<uint8_t>(s.entry.exchangeEntry.size() + 1);
    DrawExchangeField(program);
    return;
  }
  s.entry.activeField = 1;
  s.entry.cursorColumn = static_cast<uint8_t>(s.entry.callEntry.size() + 1);
  RestoreEntryCursor(program);
}

// States 3 and 7: a complete entry with a valid call. In KOLA with CW the next message goes out
// first; the QSO is logged once two exchange messages have been sent (at once in MIRA) and the
// entry is still complete after the message.
void CompleteEntry(Program& program, bool kola, int state) {
  ProgramState& s = program.state;
  uint8_t& n = s.qso.messagesSent;
  if (!IsCallValid(program)) return;
  bool cq = state == 7;
  if (kola && s.setup.mode == kModeCw) {
    if (cq) {
      SendSlot(program, n > 0 ? 21 : 25);
    } else if (n > 0) {
      SendSlot(program, 2);
      s.loop.qsoPhase = 7;
    } else {
      SendSlot(program, 4);
      s.loop.qsoPhase = 5;
    }
    ++n;
  } else {
    n = 2;
  }
  if (EntryState(program) == state && n > 1) {
    s.loop.loopRequest = kLogQso;
    if (cq) s.loop.qsoPhase = 8;
  }
}

}  // namespace

void SendOnEnter(Program& program) {
  ProgramState& s = program.state;
  bool kola = s.loop.loggingStyle == LoggingStyle::kKola;
  uint8_t& n = s.qso.messagesSent;
  int field = s.entry.activeField;
  int state = EntryState(program);
  switch (state) {
    case 0:
      if (kola) {
        SendSlot(program, 4);
        n = 0;
      }
      break;
    case 1:
      if (kola) {
        SendSlot(program, 4);
        ++n;
        s.loop.qsoPhase = 5;
      }
      MoveOn(program, field);
      break;
    case 2:
      if (kola) {
        SendSlot(program, 4);
        ++n;
      }
      s.entry.activeField = 1;
      s.entry.cursorColumn = 1;
      RestoreEntryCursor(program);
      break;
    case 4:
      if (kola) {
        SendSlot(program, 1);
        n = 0;
        s.loop.qsoPhase = 1;
      }
      break;
    case 5:
      if (kola) {
        if (s.entry.isDupe) {
          SendMessage(program, "@ " + s.keyer.messageTexts[8].str(), true);
          s.loop.qsoPhase = 0;
        } else {
          SendSlot(program, 25);
          ++n;
          s.loop.qsoPhase = 3;
        }
      }
      MoveOn(program, field);
      break;
    case 6:
      if (kola) {
        SendSlot(program, 25);
        ++n;
        s.loop.qsoPhase = 5;
      }
      s.entry.activeField = 1;
      s.entry.cursorColumn = static_cast<uint8_t>(s.entry.callEntry.size() + 1);
      RestoreEntryCursor(program);
      break;
    default:  // 3 and 7
      CompleteEntry(program, kola, state);
      break;
  }
}

namespace {

constexpr int kAutoCqTicks = 100;
constexpr unsigned kKeyboardSpaceUnits = 6;

uint8_t UpperCase(uint8_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<uint8_t>(code - 'a' + 'A') : code;
}

// Without key polling: the keyboard sender keys what is typed in order, from the buffer.
void SendSlotDirect(Program& program, int slot) {
  SendMessage(program, program.state.keyer.messageTexts[slot], false);
}

// The help panel as the keyboard sender switches it.
void ToggleHelpInKeyboardSender(Program& program) {
  ProgramState& s = program.state;
  Console& console = program.console();
  if (s.loop.helpShown) {
    s.loop.helpShown = false;
    TextWindow(program.machine, 57, 1, 80, 1, kBlue, kLightGrey);
    console.GotoXY(12, 1);
    console.Write("Alt+H = HELP");
    TextWindow(program.machine, 53, 2, 80, 18, kLightGrey, kBlack);
    RestoreEntryCursor(program);
    return;
  }
  s.loop.helpShown = true;
  TextWindow(program.machine, 58, 1, 80, 1, kBlue, kYellow);
  console.Write(std::string("PgUp ") + glyph::kUpArrow + std::string(9, ' ') + "PgDwn " +
                glyph::kDownArrow);
  s.loop.helpTopLine = 0;
  program.mainScreen.showHelp(program);
}

// A character of the keyboard sender; true when the sender is done.
bool KeyboardCharacter(Program& program, uint8_t code) {
  ProgramState& s = program.state;
  switch (code) {
    case keys::kEnter.code:
      SendMessage(program, "DE $", false);
      return false;
    case keys::kCtrlS.code:
      s.keyer.sidetoneOn = !s.keyer.sidetoneOn;
      return false;
    case keys::kEsc.code:
      return true;
    case keys::kSpace.code:
      KeyingWait(program, kKeyboardSpaceUnits * UnitLength(program, s.setup.cwSpeedIndex));
      return false;
    case '+':
    case '=': {
      SendSlotDirect(program, 21);
      int state = EntryState(program);
      if ((state == 3 || state == 7) && !s.loop.sendingAborted && IsCallValid(program)) {
        s.loop.loopRequest = kLogQso;
        return true;
      }
      return false;
    }
    case '-':
    case '_':
      SendSlotDirect(program, 22);
      return false;
    case '\\':
    case '|':
      SendSlotDirect(program, 23);
      return false;
    default:
      if (int index = MorseIndex(code)) SendCharDirect(program, index);
      return false;
  }
}

// An extended key of the keyboard sender; true when the sender is done.
bool KeyboardExtendedKey(Program& program, uint8_t scan) {
  ProgramState& s = program.state;
  if (scan >= keys::kF1.scan && scan <= keys::kF9.scan) {
    SendSlotDirect(program, scan - keys::kF1.scan + 1);
    return false;
  }
  if (scan >= keys::kShiftF1.scan && scan <= keys::kShiftF10.scan) {
    SendSlotDirect(program, scan - keys::kShiftF1.scan + 11);
    return false;
  }
  switch (scan) {
    case keys::kAltH.scan:
      ToggleHelpInKeyboardSender(program);
      break;
    case keys::kPgUp.scan:
      if (s.loop.helpShown) {
        s.loop.helpTopLine = s.loop.helpTopLine == 33 ? 16 : 0;
        program.mainScreen.showHelp(program);
      }
      break;
    case keys::kPgDn.scan:
      if (s.loop.helpShown) {
        s.loop.helpTopLine = s.loop.helpTopLine == 16 ? 33 : 16;
        program.mainScreen.showHelp(program);
      }
      break;
    case keys::kAltK.scan:
      return true;
    case keys::kAltQ.scan:
    case keys::kAltX.scan:
      program.mainScreen.confirmQuit(program);
      break;
    case keys::kAltF9.scan:
      ChangeSpeed(program, kSlower);
      break;
    case keys::kAltF10.scan:
      ChangeSpeed(program, kFaster);
      break;
    default:
      break;
  }
  return false;
}

// The F10 cap while AUTO-CQ runs (white) and after (dark grey).
void DrawAutoCap(Program& program, int colour) {
  TextWindow(program.machine, 59, 24, 63, 24, kGreen, colour);
  program.console().Write("AUTO");
  RestoreEntryCursor(program);
}

// A key in the AUTO-CQ pause: '*' and the speed keys let AUTO-CQ go on, any other key ends it, and
// a character from Backspace to 'Z' also goes to the entry line (the first letter of a call).
void AutoCqPauseKey(Program& program) {
  ProgramState& s = program.state;
  uint8_t code = UpperCase(program.machine.ReadKey());
  s.entry.lastKey = code;
  if (code == '*') {
    s.loop.halfBaud = !s.loop.halfBaud;
    DrawHalfBaudLine(program, 78, kLightGrey);
    return;
  }
  if (code != 0) {
    s.loop.sendingAborted = true;
    if (code >= keys::kBackspace.code && code <= 'Z') RunKeyHandler(program, code);
    return;
  }
  switch (program.machine.ReadKey()) {
    case keys::kUp.scan:
    case keys::kAltF10.scan:
      ChangeSpeed(program, kFaster);
      break;
    case keys::kDown.scan:
    case keys::kAltF9.scan:
      ChangeSpeed(program, kSlower);
      break;
    default:
      s.loop.sendingAborted = true;
      break;
  }
}

// The pause after each CQ: 100 ticks, each a hundredth of the pause, with the clock kept up to
// date; it ends early after the tick in which a key ended AUTO-CQ.
void AutoCqPause(Program& program) {
  ProgramState& s = program.state;
  for (int tick = 0; tick < kAutoCqTicks; ++tick) {
    KeyingWait(program, s.keyer.autoCqTickUnits, [&program] { AutoCqPauseKey(program); });
    program.mainScreen.updateClock(program);
    if (s.loop.sendingAborted) return;
  }
}

}  // namespace

void KeyboardSender(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  PttOn(program);
  program.mainScreen.showSenderKind(program, true);
  for (bool done = false; !done;) {
    if (s.keyer.deviceFailed) {
      s.keyer.deviceFailed = false;
      program.mainScreen.showNotices(program);
    }
    // The clock display changes once a second; a key is taken the moment it comes.
    machine.WaitForKeyUntil(machine.NextSecondNs());
    program.mainScreen.updateClock(program);
    if (!machine.KeyPressed()) continue;
    uint8_t code = UpperCase(machine.ReadKey());
    s.entry.lastKey = code;
    done = code != 0 ? KeyboardCharacter(program, code)
                     : KeyboardExtendedKey(program, machine.ReadKey());
  }
  PttOff(program);
  program.mainScreen.showSenderKind(program, false);
}

void AutoCq(Program& program) {
  ProgramState& s = program.state;
  s.loop.autoCqRunning = true;
  program.mainScreen.showCqSearch(program, true);
  DrawAutoCap(program, kWhite);
  do {
    SendSlot(program, 10);
    AutoCqPause(program);
  } while (!s.loop.sendingAborted);
  s.loop.autoCqRunning = false;
  DrawAutoCap(program, kDarkGrey);
}

}  // namespace cwlog
