#include "main_screen/entry_keys.h"

#include <string>

#include "core/entry_fields.h"
#include "core/program.h"
#include "keyer/message_sender.h"
#include "main_screen/status_display.h"
#include "main_screen/time_entry.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

// Field 1 is the call and field 2 the exchange; the handlers treat any value other than 1 as the
// exchange.
bool InCallField(const ProgramState& s) { return s.entry.activeField == 1; }

void Ignore(Program&) {}
void QueueEnter(Program& program) { program.state.loop.pendingCommand = 20; }
void QueuePlus(Program& program) { program.state.loop.pendingCommand = 11; }
void QueueMinus(Program& program) { program.state.loop.pendingCommand = 12; }
void QueueQuery(Program& program) { program.state.loop.pendingCommand = 13; }
void QueueQuote(Program& program) { program.state.loop.pendingCommand = 14; }
// Esc while Morse is keyed: stop, and nothing queued so far goes out after the stop.
void AbortSending(Program& program) {
  program.state.loop.sendingAborted = true;
  program.state.loop.pendingCommand = 0;
}

void ToggleSidetone(Program& program) {
  ProgramState& s = program.state;
  if (s.setup.mode == kModeCw) s.keyer.sidetoneOn = !s.keyer.sidetoneOn;
}

void InsertIntoCall(Program& program) {
  ProgramState& s = program.state;
  // Columns 1 to kMaxCallLength accept a character; with the cursor past them the key is dropped
  // before anything changes.
  if (s.entry.cursorColumn > kMaxCallLength) return;
  s.entry.callEntry.InsertAt(s.entry.cursorColumn, static_cast<char>(s.entry.lastKey));
  ++s.entry.cursorColumn;
  DrawCallField(program);
  s.entry.callChanged = true;
}

void InsertDigit(Program& program) {
  ProgramState& s = program.state;
  if (InCallField(s)) {
    InsertIntoCall(program);
    return;
  }
  if (s.entry.cursorColumn > kMaxExchangeLength) return;
  s.entry.exchangeEntry.InsertAt(s.entry.cursorColumn, static_cast<char>(s.entry.lastKey));
  ++s.entry.cursorColumn;
  DrawExchangeField(program);
}

// The exchange takes only digits and '?', so a letter there is refused.
void InsertLetter(Program& program) {
  if (InCallField(program.state)) InsertIntoCall(program);
}

void MoveToCallEnd(ProgramState& s) {
  s.entry.activeField = 1;
  s.entry.cursorColumn = static_cast<uint8_t>(s.entry.callEntry.size() + 1);
}

void MoveToExchangeEnd(ProgramState& s) {
  s.entry.activeField = 2;
  s.entry.cursorColumn = static_cast<uint8_t>(s.entry.exchangeEntry.size() + 1);
}

void BackspaceKey(Program& program) {
  ProgramState& s = program.state;
  if (InCallField(s)) {
    // The column steps back first, so the character before the cursor goes: with five characters
    // and the cursor at 6, column 5 is deleted and the cursor stays there.
    if (s.entry.cursorColumn > 1) {
      --s.entry.cursorColumn;
      s.entry.callEntry.DeleteAt(s.entry.cursorColumn);
      DrawCallField(program);
      s.entry.callChanged = true;
    } else if (s.setup.runMode == RunMode::kWriteLog) {
      EnterQsoTime(program);
    }
  } else if (s.entry.cursorColumn > 1) {
    --s.entry.cursorColumn;
    s.entry.exchangeEntry.DeleteAt(s.entry.cursorColumn);
    DrawExchangeField(program);
  } else {
    MoveToCallEnd(s);
  }
  RestoreEntryCursor(program);
}

// Space and Tab toggle between the fields; `complete` is Tab's completion from the single match.
// A completed call is judged as Down and Ins judge it: the partial matches are drawn for it, so a
// dupe shows " DUPE " with its report and isDupe belongs to the call that is now in the field.
void SwitchField(Program& program, bool complete) {
  ProgramState& s = program.state;
  if (InCallField(s)) {
    if (complete && !s.entry.completionCall.empty()) {
      s.entry.callEntry = s.entry.completionCall;
      DrawCallField(program);
      ShowPartialMatches(program);
    }
    MoveToExchangeEnd(s);
    DrawExchangeField(program);
    return;
  }
  MoveToCallEnd(s);
  RestoreEntryCursor(program);
  if (s.setup.runMode == RunMode::kWriteLog) EnterQsoTime(program);
}

void SpaceKey(Program& program) { SwitchField(program, false); }
void TabKey(Program& program) { SwitchField(program, true); }

}  // namespace

void BuildKeyHandlers(Program& program) {
  std::array<KeyHandler, 256>& table = program.state.entry.keyHandlers;
  // Filling first leaves no slot without a handler. Letters get one only for A to Z, so lower-case
  // codes stay ignored.
  table.fill(&Ignore);
  table[keys::kBackspace.code] = &BackspaceKey;
  table[keys::kTab.code] = &TabKey;
  table[keys::kEnter.code] = &QueueEnter;
  table[keys::kCtrlS.code] = &ToggleSidetone;
  table[keys::kEsc.code] = &AbortSending;
  table[keys::kSpace.code] = &SpaceKey;
  table['"'] = &QueueQuote;
  table['+'] = &QueuePlus;
  table[','] = &QueueQuote;
  table['-'] = &QueueMinus;
  // Handled as a letter, so a slash is refused in the exchange, while '?' below is handled as a
  // digit and goes into both fields.
  table['/'] = &InsertLetter;
  for (int c = '0'; c <= '9'; ++c) table[c] = &InsertDigit;
  table['='] = &QueuePlus;
  table['?'] = &InsertDigit;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = &InsertLetter;
  table['\\'] = &QueueQuery;
  table['_'] = &QueueMinus;
  table['|'] = &QueueQuery;
}

void ClearActiveField(Program& program) {
  ProgramState& s = program.state;
  s.entry.cursorColumn = 1;
  if (!InCallField(s)) {
    s.entry.exchangeEntry.clear();
    DrawExchangeField(program);
    return;
  }
  s.entry.callEntry.clear();
  // The dupe mark and the completion describe the call just erased; kept, they would make Ins
  // send the worked-before text or Tab bring the old call back.
  s.entry.isDupe = false;
  s.entry.completionCall.clear();
  // Help covers the same columns from row 2, so the area is wiped only while help is off;
  // otherwise the help text would be lost.
  if (!s.loop.helpShown) TextWindow(program.machine, 53, 2, 80, 20, kLightGrey, kBlack);
  TextWindow(program.machine, kWarningCellLeft, kEntryRow, kWarningCellRight, kEntryRow, kLightGrey,
             kBlack);
  DrawCallField(program);
}

void HomeKey(Program& program) {
  program.state.entry.cursorColumn = 1;
  RestoreEntryCursor(program);
}

void EndKey(Program& program) {
  ProgramState& s = program.state;
  s.entry.cursorColumn = static_cast<uint8_t>(
      (InCallField(s) ? s.entry.callEntry.size() : s.entry.exchangeEntry.size()) + 1);
  RestoreEntryCursor(program);
}

void LeftKey(Program& program) {
  ProgramState& s = program.state;
  if (s.entry.cursorColumn > 1) {
    --s.entry.cursorColumn;
  } else if (s.setup.runMode == RunMode::kWriteLog && InCallField(s)) {
    EnterQsoTime(program);
  }
  RestoreEntryCursor(program);
}

void RightKey(Program& program) {
  ProgramState& s = program.state;
  std::size_t length = InCallField(s) ? s.entry.callEntry.size() : s.entry.exchangeEntry.size();
  // The cursor may stand one past the text: with five characters it goes from 5 to 6 and then
  // stays.
  if (s.entry.cursorColumn <= length) ++s.entry.cursorColumn;
  RestoreEntryCursor(program);
}

void DeleteKey(Program& program) {
  ProgramState& s = program.state;
  if (!InCallField(s)) {
    s.entry.exchangeEntry.DeleteAt(s.entry.cursorColumn);
    DrawExchangeField(program);
    return;
  }
  s.entry.callEntry.DeleteAt(s.entry.cursorColumn);
  DrawCallField(program);
  ShowPartialMatches(program);
}

void CompleteAndSendExchange(Program& program, std::string_view lead) {
  ProgramState& s = program.state;
  if (InCallField(s) && !s.entry.completionCall.empty()) {
    s.entry.callEntry = s.entry.completionCall;
    ShowPartialMatches(program);
    s.entry.cursorColumn = static_cast<uint8_t>(s.entry.callEntry.size() + 1);
    DrawCallField(program);
  }
  if (s.setup.mode == kModeCw) {
    if (s.entry.isDupe) {
      SendMessage(program, std::string(lead) + "@ " + s.keyer.messageTexts[8].str());
      s.loop.qsoPhase = 8;
    } else {
      SendMessage(program, std::string(lead) + s.keyer.messageTexts[25].str());
      ++s.qso.messagesSent;
      s.loop.qsoPhase = 3;
    }
  }
  if (s.entry.callEntry.size() >= 3) {
    MoveToExchangeEnd(s);
    DrawExchangeField(program);
  }
}

void CtrlEnterKey(Program& program) {
  ProgramState& s = program.state;
  // States 5, 6 and 7 act as 1, 2 and 3; any other state only restores the cursor.
  switch (EntryState(program)) {
    case 1:
    case 5:
      MoveToExchangeEnd(s);
      break;
    case 2:
    case 6:
      MoveToCallEnd(s);
      break;
    case 3:
    case 7:
      // The request ends the key loop of RunMainIteration, which then logs the QSO; with an
      // invalid call no request is made and the entry stays as typed.
      if (IsCallValid(program)) s.loop.loopRequest = kLogQso;
      break;
    default:
      break;
  }
  RestoreEntryCursor(program);
}

}  // namespace cwlog
