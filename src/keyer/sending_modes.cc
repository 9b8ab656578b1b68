#include "keyer/sending_modes.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "core/entry_fields.h"
#include "core/program.h"
#include "keyer/cw_settings.h"
#include "keyer/keying_port.h"
#include "keyer/message_sender.h"
#include "keyer/morse.h"
#include "keyer/outside_keyer.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

void SendSlot(Program& program, int slot) {
  SendMessage(program, program.state.keyer.messageTexts[slot]);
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
          SendMessage(program, "@ " + s.keyer.messageTexts[8].str());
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
// The type-ahead is shown on the half-baud line, which nothing else uses while the keyboard
// sender runs.
constexpr int kTypeAheadLeft = 54, kTypeAheadRight = 78, kTypeAheadRow = 21;
// Stands for a queued key that is not a character (a function key, Enter, an Alt key).
constexpr char kOtherKeyMark = static_cast<char>(254);  // the small black square

uint8_t UpperCase(uint8_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<uint8_t>(code - 'a' + 'A') : code;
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

// The keyboard sender at work: the keys typed while something is keyed wait in the type-ahead,
// in order, and are shown until they are taken; Esc does not wait: it stops what is keyed, drops
// the type-ahead and ends the sender.
class KeyboardSession {
 public:
  explicit KeyboardSession(Program& program)
      : program_(program), handleKey_([this] { TakeKeyWhileKeyed(); }) {}

  void Run();

 private:
  // The next key: the oldest of the type-ahead, else one the operator types; the clock runs
  // meanwhile. Nothing when the wait for the next second ended without a key.
  std::optional<keys::PcKey> NextKey();
  void TakeKeyWhileKeyed();
  void ShowTypeAhead();
  // Each returns true when the sender is done.
  bool Act(keys::PcKey key);
  bool Character(uint8_t code);
  bool ExtendedKey(uint8_t scan);
  void SendSlot(int slot) { SendText(program_.state.keyer.messageTexts[slot]); }
  void SendText(std::string_view text) { SendMessage(program_, text, handleKey_); }
  // Before the operator is asked anything, PTT goes off: nothing is keyed until he answers.
  void ReleasePttForAQuestion() { ReleasePtt(program_); }

  Program& program_;
  const KeyWhileKeyed handleKey_;
  std::deque<keys::PcKey> typeAhead_;
  bool stopped_ = false;  // Esc
};

void KeyboardSession::TakeKeyWhileKeyed() {
  ProgramState& s = program_.state;
  keys::PcKey key = ReadPcKey(program_.machine);
  if (key == keys::kEsc) {
    s.loop.sendingAborted = true;
    stopped_ = true;
    typeAhead_.clear();
  } else {
    typeAhead_.push_back({UpperCase(key.code), key.scan});
  }
  ShowTypeAhead();
}

void KeyboardSession::ShowTypeAhead() {
  if (typeAhead_.empty()) {
    DrawHalfBaudLine(program_, kTypeAheadRight, kLightGrey);
    return;
  }
  std::string shown;
  for (keys::PcKey key : typeAhead_) {
    bool character = key.code >= keys::kSpace.code;
    shown += character ? static_cast<char>(key.code) : kOtherKeyMark;
    if (shown.size() == kTypeAheadRight - kTypeAheadLeft + 1) break;
  }
  TextWindow(program_.machine, kTypeAheadLeft, kTypeAheadRow, kTypeAheadRight, kTypeAheadRow, kBlue,
             kWhite);
  program_.console().Write(shown);
  RestoreEntryCursor(program_);
}

std::optional<keys::PcKey> KeyboardSession::NextKey() {
  Machine& machine = program_.machine;
  if (!typeAhead_.empty()) {
    keys::PcKey key = typeAhead_.front();
    typeAhead_.pop_front();
    ShowTypeAhead();
    return key;
  }
  // The clock display changes once a second; a key is taken the moment it comes.
  machine.WaitForKeyUntil(machine.NextSecondNs());
  program_.mainScreen.updateClock(program_);
  if (!machine.KeyPressed()) return std::nullopt;
  keys::PcKey key = ReadPcKey(machine);
  return keys::PcKey{UpperCase(key.code), key.scan};
}

void KeyboardSession::Run() {
  ProgramState& s = program_.state;
  PttOn(program_);
  program_.mainScreen.showSenderKind(program_, true);
  for (bool done = false; !done && !stopped_;) {
    if (s.keyer.deviceFailed) {
      s.keyer.deviceFailed = false;
      ReleasePttForAQuestion();
      program_.mainScreen.showNotices(program_);
    }
    std::optional<keys::PcKey> key = NextKey();
    if (!key) continue;
    s.entry.lastKey = key->code;
    // What was stopped before is over: the next character or message is keyed in full.
    s.loop.sendingAborted = false;
    done = Act(*key);
  }
  // An outside keyer keys what was typed after the sender hands it over: PTT stays on until it
  // has (Esc dropped it).
  FinishOutsideKeyer(program_);
  PttOff(program_);
  typeAhead_.clear();
  ShowTypeAhead();
  program_.mainScreen.showSenderKind(program_, false);
}

bool KeyboardSession::Act(keys::PcKey key) {
  return key.code != 0 ? Character(key.code) : ExtendedKey(key.scan);
}

bool KeyboardSession::Character(uint8_t code) {
  ProgramState& s = program_.state;
  switch (code) {
    case keys::kEnter.code:
      SendText("DE $");
      return false;
    case keys::kCtrlS.code:
      s.keyer.sidetoneOn = !s.keyer.sidetoneOn;
      return false;
    case keys::kEsc.code:
      // What an outside keyer has not sent yet goes no further.
      StopOutsideKeyer(program_);
      return true;
    case keys::kSpace.code:
      if (UsesOutsideKeyer(s)) {
        KeyGapThroughOutsideKeyer(program_);
      } else {
        KeyingWait(program_, kKeyboardSpaceUnits * UnitLength(program_, s.setup.cwSpeedIndex),
                   handleKey_);
      }
      return false;
    case '+':
    case '=': {
      SendSlot(21);
      int state = EntryState(program_);
      if ((state == 3 || state == 7) && !s.loop.sendingAborted &&
          IsCallValid(program_)) {
        s.loop.loopRequest = kLogQso;
        return true;
      }
      return false;
    }
    case '-':
    case '_':
      SendSlot(22);
      return false;
    case '\\':
    case '|':
      SendSlot(23);
      return false;
    default:
      if (int index = MorseIndex(code)) {
        if (UsesOutsideKeyer(s)) {
          KeyThroughOutsideKeyer(program_, index);
        } else {
          SendCharDirect(program_, index, handleKey_);
        }
      }
      return false;
  }
}

bool KeyboardSession::ExtendedKey(uint8_t scan) {
  ProgramState& s = program_.state;
  if (scan >= keys::kF1.scan && scan <= keys::kF9.scan) {
    SendSlot(scan - keys::kF1.scan + 1);
    return false;
  }
  if (scan >= keys::kShiftF1.scan && scan <= keys::kShiftF10.scan) {
    SendSlot(scan - keys::kShiftF1.scan + 11);
    return false;
  }
  switch (scan) {
    case keys::kAltH.scan:
      ToggleHelpInKeyboardSender(program_);
      break;
    case keys::kPgUp.scan:
      if (s.loop.helpShown) {
        s.loop.helpTopLine = s.loop.helpTopLine == 33 ? 16 : 0;
        program_.mainScreen.showHelp(program_);
      }
      break;
    case keys::kPgDn.scan:
      if (s.loop.helpShown) {
        s.loop.helpTopLine = s.loop.helpTopLine == 16 ? 33 : 16;
        program_.mainScreen.showHelp(program_);
      }
      break;
    case keys::kAltK.scan:
      return true;
    case keys::kAltQ.scan:
    case keys::kAltX.scan:
      ReleasePttForAQuestion();
      program_.mainScreen.confirmQuit(program_);
      break;
    case keys::kAltF9.scan:
      ChangeSpeed(program_, kSlower);
      break;
    case keys::kAltF10.scan:
      ChangeSpeed(program_, kFaster);
      break;
    default:
      break;
  }
  return false;
}

// The F10 cap while AUTO-CQ runs (white) and after (dark grey).
void DrawAutoCap(Program& program, int colour) {
  // The label fills the cap's inside, 59..62; the window runs on over the cap's right frame at
  // column 63, which is not cleared, so that writing the label's last cell does not scroll it.
  Console& console = program.console();
  console.Window(59, 24, 63, 24);
  console.TextBackground(kGreen);
  console.TextColor(colour);
  console.Write("AUTO");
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

void KeyboardSender(Program& program) { KeyboardSession(program).Run(); }

void AutoCq(Program& program) {
  ProgramState& s = program.state;
  s.loop.autoCqRunning = true;
  program.mainScreen.showCqSearch(program, true);
  DrawAutoCap(program, kWhite);
  do {
    SendSlot(program, 10);
    // A command queued during the CQ is carried out only once a key ends AUTO-CQ, if ever: the
    // transmitter is not held on through the pause.
    ReleasePtt(program);
    AutoCqPause(program);
  } while (!s.loop.sendingAborted);
  s.loop.autoCqRunning = false;
  DrawAutoCap(program, kDarkGrey);
}

}  // namespace cwlog
