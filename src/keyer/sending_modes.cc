#include "keyer/sending_modes.h"

#include <string>

#include "core/entry_fields.h"
#include "core/program.h"
#include "keyer/message_sender.h"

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

void KeyboardSender(Program&) {}
void AutoCq(Program&) {}

}  // namespace cwlog
