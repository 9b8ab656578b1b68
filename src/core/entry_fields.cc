/*
 * Holds the tests on the two entry fields and keeps their picture on the screen in step with the
 * state. Drawing a field or the sent exchange moves the console to another window, so it ends with
 * RestoreEntryCursor, which lets typing go on in the active field.
 */
#include "core/entry_fields.h"

#include <string>
#include <string_view>

#include "core/program.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

bool InCallField(const ProgramState& s) { return s.entry.activeField == 1; }

void DrawField(Program& program, int left, int right, std::string_view text) {
  TextWindow(program.machine, left, kEntryRow, right, kEntryRow, kLightGrey, kBlack);
  program.console().Write(text);
  RestoreEntryCursor(program);
}

}  // namespace

void RunKeyHandler(Program& program, uint8_t key) {
  // Stored first, so the handler can see which key called it.
  program.state.entry.lastKey = key;
  program.state.entry.keyHandlers[key](program);
}

bool IsCallValid(Program& program) {
  const ShortString<10>& call = program.state.entry.callEntry;
  // An empty call is invalid too, but brings up no warning.
  if (call.empty()) return false;
  bool digit = false, letter = false;
  for (char c : call.str()) {
    // '?' counts as a digit, so an unfinished "W?A" passes, while "1234" has no letter and gets
    // the warning.
    if ((c >= '0' && c <= '9') || c == '?') digit = true;
    if (c >= 'A' && c <= 'Z') letter = true;
  }
  if (digit && letter) return true;
  TextWindow(program.machine, kWarningCellLeft, kEntryRow, kWarningCellRight, kEntryRow, kBrown,
             kYellow);
  program.console().Write(" CALL");
  program.console().TextBackground(kLightGrey);
  program.console().TextColor(kBlack);
  return false;
}

int EntryState(const Program& program) {
  const ProgramState& s = program.state;
  // The parts add up without overlap: both fields filled in CQ mode give 1 + 2 + 4 = 7.
  return (s.entry.callEntry.empty() ? 0 : 1) + (s.entry.exchangeEntry.empty() ? 0 : 2) +
         (s.loop.cqMode ? 4 : 0);
}

void RestoreEntryCursor(Program& program) {
  const ProgramState& s = program.state;
  Console& console = program.console();
  console.TextBackground(kLightGrey);
  console.TextColor(kBlack);
  if (InCallField(s)) {
    console.Window(kCallFieldLeft, kEntryRow, kCallFieldRight, kEntryRow);
  } else {
    console.Window(kExchangeFieldLeft, kEntryRow, kExchangeFieldRight, kEntryRow);
  }
  // The column counts from the left edge of the window set just above, so the window must come
  // first.
  console.GotoXY(s.entry.cursorColumn, 1);
}

void DrawCallField(Program& program) {
  DrawField(program, kCallFieldLeft, kCallFieldRight, program.state.entry.callEntry);
}

void DrawExchangeField(Program& program) {
  DrawField(program, kExchangeFieldLeft, kExchangeFieldRight, program.state.entry.exchangeEntry);
}

void StepSerial(Program& program, int step, bool show) {
  ProgramState& s = program.state;
  // The number stays within 1 to 999; at either end a further step changes nothing.
  if (step > 0 && s.setup.serialNumber < 999) ++s.setup.serialNumber;
  if (step < 0 && s.setup.serialNumber > 1) --s.setup.serialNumber;
  std::string number = std::to_string(s.setup.serialNumber);
  // Pads to three digits, so 7 becomes "007" behind the pass-on group.
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  s.setup.sentExchange = s.setup.passOnGroup.str() + number;
  // The exchange is already up to date here, shown or not.
  if (!show) return;
  TextWindow(program.machine, 31, kEntryRow, 37, kEntryRow, kLightGrey, kBlack);
  program.console().Write(s.setup.sentExchange);
  RestoreEntryCursor(program);
}

}  // namespace cwlog
