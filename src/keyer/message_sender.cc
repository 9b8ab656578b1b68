#include "keyer/message_sender.h"

#include <algorithm>

#include "core/entry_fields.h"
#include "core/program.h"
#include "keyer/cw_settings.h"
#include "keyer/keying_port.h"
#include "keyer/morse.h"
#include "keyer/outside_keyer.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

constexpr int kHalfBaudStep = 6;  // speed indices between the normal and the faster words
constexpr uint8_t kPendingEnter = 20;
constexpr uint8_t kPendingInsert = 15;

// One message as it is keyed: the working text with the macros filled in, what handles the keys
// that come meanwhile, and the speed rule of the word being keyed. A word goes at the normal
// speed (cwSpeedIndex) or, with half-baud sending, 6 indices faster, changed by the '+' and '-'
// marks met in it so far. The speed is worked out afresh for every unit from cwSpeedIndex, so a
// speed key of the operator changes the rest of the message and what follows it, and the marks
// and half-baud sending keep their rule at the new speed.
struct Message {
  Program& program;
  std::string text;
  const KeyWhileKeyed& handleKey;
  bool halfBaud = false;
  bool wordAtNormalSpeed = true;  // the first word, a word after a space and a mark, '$' or '#'
  std::string wordMarks;
  // With a keyer outside the program the walk of the text only gathers it for the keyer.
  OutsideText* outside = nullptr;
};

bool Stopped(const Message& m) { return m.program.state.loop.sendingAborted; }

int Faster(int speed) { return speed > kHalfBaudStep ? speed - kHalfBaudStep : 1; }
int Slower(int speed) {
  return speed + kHalfBaudStep <= kSpeedCount ? speed + kHalfBaudStep : kSpeedCount;
}

// The speed index of the word being keyed.
int WordSpeed(const Message& m) {
  int normal = m.program.state.setup.cwSpeedIndex;
  int speed = m.wordAtNormalSpeed || !m.halfBaud || normal <= kHalfBaudStep
                  ? normal
                  : normal - kHalfBaudStep;
  for (char mark : m.wordMarks) speed = mark == '+' ? Faster(speed) : Slower(speed);
  return speed;
}

// One wait of `counts` delay counts; keys that come meanwhile are handled at once.
void Wait(Message& m, unsigned counts) { KeyingWait(m.program, counts, m.handleKey); }

unsigned Unit(const Message& m) { return UnitLength(m.program, WordSpeed(m)); }

// The silence of a word gap or a pause, of `counts` delay counts; an outside keyer gets a word gap.
void Gap(Message& m, unsigned counts) {
  if (m.outside) {
    m.outside->Gap();
  } else {
    Wait(m, counts);
  }
}

// A keying device that failed ends the message as Esc does.
void StopForFailedDevice(Message& m) { m.program.state.loop.sendingAborted = true; }

// Keys Morse table entry `index` at the speed of the word, the unit looked up afresh for every
// wait so that a speed key takes effect at the next unit. Returns early, after the element
// and the unit that follows it, once the message is stopped.
void SendMorseChar(Message& m, int index) {
  ProgramState& s = m.program.state;
  if (m.outside) return m.outside->Character(s, index, WordSpeed(m));
  s.entry.callChanged = false;
  for (char element : s.keyer.morseTable[static_cast<std::size_t>(index)].view()) {
    if (!KeyDown(m.program)) {
      KeyUp(m.program);  // as far as the device still allows
      return StopForFailedDevice(m);
    }
    for (int i = 0; i < element - '0'; ++i) Wait(m, Unit(m));
    if (!KeyUp(m.program)) return StopForFailedDevice(m);
    Wait(m, Unit(m));
    if (Stopped(m)) return;
  }
  m.program.mainScreen.updateClock(m.program);
  for (int i = 0; i < 2; ++i) {
    Wait(m, Unit(m));
    if (Stopped(m)) return;
  }
  if (s.entry.callChanged) {
    m.program.mainScreen.showPartialMatches(m.program);
    s.entry.callChanged = false;
  }
}

// '@': the call in the call field, read afresh before each character since the operator may
// correct it meanwhile; with the field empty, the last logged call goes into the text instead.
void SendOtherCall(Message& m, std::size_t at) {
  const ShortString<10>& call = m.program.state.entry.callEntry;
  if (call.empty()) {
    m.text.insert(at + 1, m.program.state.log.lastLoggedCall.view());
    if (m.text.size() > kMaxWorkingText) m.text.resize(kMaxWorkingText);
    return;
  }
  for (std::size_t k = 0; k < call.size() && !Stopped(m); ++k) {
    if (int index = MorseIndex(static_cast<uint8_t>(call[k]))) SendMorseChar(m, index);
  }
}

void SendText(Message& m) {
  const ProgramState& s = m.program.state;
  for (std::size_t i = 0; i < m.text.size() && !Stopped(m); ++i) {
    uint8_t c = static_cast<uint8_t>(m.text[i]);
    switch (c) {
      case ' ': {
        // A word gap at the normal speed; '+' or '-' right after it works from the normal speed.
        Gap(m, 2 * UnitLength(m.program, s.setup.cwSpeedIndex));
        m.wordMarks.clear();
        m.wordAtNormalSpeed =
            i + 1 < m.text.size() && (m.text[i + 1] == '+' || m.text[i + 1] == '-');
        break;
      }
      case '@':
        SendOtherCall(m, i);
        break;
      case '#':
      case '$':
        // The own call and the exchange as a word of their own go at the normal speed.
        if (i > 0 && m.text[i - 1] == ' ') m.wordAtNormalSpeed = true;
        break;
      case '%':
        Gap(m, 3 * Unit(m));
        break;
      case '+':
      case '-':
        m.wordMarks += static_cast<char>(c);
        break;
      default:
        if (int index = MorseIndex(c)) SendMorseChar(m, index);
        break;
    }
  }
}

// A message to the CQ or to one station: "TEST" or "WSEM" is a CQ, "DE" answers one.
void DetectRunState(Program& program, std::string_view text) {
  ProgramState& s = program.state;
  if (text.find("TEST") != std::string_view::npos || text.find("WSEM") != std::string_view::npos) {
    program.mainScreen.showCqSearch(program, true);
    s.qso.messagesSent = 0;
  } else if (text.find("DE") != std::string_view::npos) {
    program.mainScreen.showCqSearch(program, false);
    s.qso.messagesSent = 1;
  }
}

// After the text: PTT off unless the dispatcher is about to send the message a key asked for.
// A device that failed drops that message too, and its notice is shown.
void EndMessage(Message& m) {
  Program& program = m.program;
  ProgramState& s = program.state;
  program.machine.ToneOff();
  if (s.keyer.deviceFailed) {
    s.keyer.deviceFailed = false;
    s.loop.pendingCommand = 0;
    PttOff(program);
    program.mainScreen.showNotices(program);
  } else if (s.loop.pendingCommand == 0 || (s.loop.pendingCommand == kPendingEnter &&
                                            s.loop.loggingStyle == LoggingStyle::kMira)) {
    PttOff(program);
  }
  // A call typed in the last character of a stopped message has its matches shown too.
  if (s.entry.callChanged) {
    program.mainScreen.showPartialMatches(program);
    s.entry.callChanged = false;
  }
}

void MoveCursor(Program& program, int column) {
  program.state.entry.cursorColumn = static_cast<uint8_t>(column);
  RestoreEntryCursor(program);
}

std::size_t ActiveFieldLength(const ProgramState& s) {
  return s.entry.activeField == 1 ? s.entry.callEntry.size() : s.entry.exchangeEntry.size();
}

// Alt+W: the entry starts afresh.
void ClearEntry(Program& program) {
  ProgramState& s = program.state;
  s.entry.callEntry.clear();
  s.entry.exchangeEntry.clear();
  // The dupe mark and the completion belonged to the call just erased.
  s.entry.isDupe = false;
  s.entry.completionCall.clear();
  TextWindow(program.machine, kExchangeFieldLeft, kEntryRow, kWarningCellRight, kEntryRow,
             kLightGrey, kBlack);
  TextWindow(program.machine, kCallFieldLeft, kEntryRow, kCallFieldRight, kEntryRow, kLightGrey,
             kBlack);
  s.entry.activeField = 1;
  s.entry.callChanged = true;
  MoveCursor(program, 1);
}

void DeleteAtCursor(Program& program) {
  ProgramState& s = program.state;
  if (s.entry.activeField == 1) {
    s.entry.callEntry.DeleteAt(s.entry.cursorColumn);
    DrawCallField(program);
    s.entry.callChanged = true;
  } else {
    s.entry.exchangeEntry.DeleteAt(s.entry.cursorColumn);
    DrawExchangeField(program);
  }
}

// A key that came while the message is keyed. A character runs its entry of the key handler
// table (typing, Esc, the keys that queue a command); while AUTO-CQ runs it also stops the
// message, since it is the answer to the CQ.
void HandleKeyWhileSending(Program& program) {
  ProgramState& s = program.state;
  uint8_t code = program.machine.ReadKey();
  if (code >= 'a' && code <= 'z') code = static_cast<uint8_t>(code - 'a' + 'A');
  s.entry.lastKey = code;
  if (code != 0) {
    RunKeyHandler(program, code);
    if (s.loop.autoCqRunning) s.loop.sendingAborted = true;
    return;
  }
  ExtendedKeyWhileKeyed(program, program.machine.ReadKey());
}

std::string ExchangeToSend(const ProgramState& s) {
  bool typing = !s.entry.callEntry.empty() || !s.entry.exchangeEntry.empty();
  std::string exchange = typing ? s.setup.sentExchange.str() : s.log.lastSentExchange.str();
  for (char& c : exchange) {
    if (c == '0') c = s.setup.cutZero;
    if (c == '1') c = s.setup.cutOne;
    if (c == '9') c = s.setup.cutNine;
  }
  // A pause between the two groups of three.
  exchange.insert(std::min<std::size_t>(3, exchange.size()), "%");
  return exchange;
}

}  // namespace

void ExtendedKeyWhileKeyed(Program& program, uint8_t scan) {
  ProgramState& s = program.state;
  if (scan >= keys::kF1.scan && scan <= keys::kF10.scan) {
    s.loop.pendingCommand = static_cast<uint8_t>(scan - keys::kF1.scan + 1);
    return;
  }
  switch (scan) {
    case keys::kAltW.scan:
      ClearEntry(program);
      break;
    case keys::kHome.scan:
      MoveCursor(program, 1);
      break;
    case keys::kLeft.scan:
      MoveCursor(program, std::max(1, s.entry.cursorColumn - 1));
      break;
    case keys::kRight.scan:
      if (s.entry.cursorColumn <= ActiveFieldLength(s))
        MoveCursor(program, s.entry.cursorColumn + 1);
      break;
    case keys::kEnd.scan:
      MoveCursor(program, static_cast<int>(ActiveFieldLength(s)) + 1);
      break;
    case keys::kDown.scan:
    case keys::kIns.scan:
      s.loop.pendingCommand = kPendingInsert;
      break;
    case keys::kDel.scan:
      DeleteAtCursor(program);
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
}

std::string FillMacros(const Program& program, std::string_view text) {
  const ProgramState& s = program.state;
  std::string filled(text.substr(0, kMaxWorkingText));
  // Inserted text is walked too; every insertion keeps the macro character, which keys nothing.
  for (std::size_t i = 0; i < filled.size(); ++i) {
    std::string inserted;
    if (filled[i] == '$') {
      inserted = s.setup.ownCall.str();
    } else if (filled[i] == '#') {
      inserted = ExchangeToSend(s);
    } else {
      continue;
    }
    filled.insert(i + 1, inserted);
    if (filled.size() > kMaxWorkingText) filled.resize(kMaxWorkingText);
  }
  return filled;
}

void SendMessage(Program& program, std::string_view text) {
  SendMessage(program, text, [&program] { HandleKeyWhileSending(program); });
}

void SendMessage(Program& program, std::string_view text, const KeyWhileKeyed& handleKey) {
  ProgramState& s = program.state;
  if (s.setup.mode != kModeCw || text.empty() || s.setup.runMode == RunMode::kWriteLog) return;
  // Everything that takes no time comes before PTT goes on, so that keys handled during the PTT
  // delay (an Esc, a function key) count for this message.
  Message m{program, FillMacros(program, text), handleKey, s.loop.halfBaud};
  DetectRunState(program, text);
  s.loop.pendingCommand = 0;
  s.loop.sendingAborted = false;
  s.keyer.deviceFailed = false;
  StartKeyingClock(program);
  OutsideText outside;
  if (UsesOutsideKeyer(s)) m.outside = &outside;
  if (!PttOn(program)) {
    s.loop.sendingAborted = true;
  } else if (!KeyerTimesPtt(s)) {
    Wait(m, s.setup.pttDelayUnits);
  }
  SendText(m);
  if (m.outside) SendThroughOutsideKeyer(program, outside, m.handleKey);
  EndMessage(m);
}

}  // namespace cwlog
