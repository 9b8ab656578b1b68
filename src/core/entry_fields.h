// The entry line on screen row 21 as every subsystem sees it: the call field (columns 20..30) and
// the exchange field (columns 39..45) with the warning cell after them, the cursor placement that
// every panel ends with, the drawing of the fields and of the sent exchange, the tests other
// operations make on the entry (is the call a call sign, which fields are filled), and the key
// handler table run per key by whatever reads keys while the entry stays live.
#pragma once

#include <cstdint>

namespace cwlog {

class Program;

// Screen geometry of the entry line.
inline constexpr int kEntryRow = 21;
inline constexpr int kCallFieldLeft = 20, kCallFieldRight = 30;
inline constexpr int kExchangeFieldLeft = 39, kExchangeFieldRight = 45;
inline constexpr int kWarningCellLeft = 46, kWarningCellRight = 51;
inline constexpr int kMaxCallLength = 10, kMaxExchangeLength = 6;

// lastKey := key, then its handler runs (what the dispatcher and the sending loops do per key).
void RunKeyHandler(Program& program, uint8_t key);

// True when callEntry holds at least one letter and at least one digit ('?' counts as a digit).
// A call that is not empty and fails shows " CALL" in the warning cell; an empty one shows nothing.
bool IsCallValid(Program& program);
// 1 when a call is typed, plus 2 when an exchange is typed, plus 4 in CQ mode: 0..7.
int EntryState(const Program& program);
// Colours back to black on light grey, the window to the active field, the cursor to
// cursorColumn: where every panel leaves the screen when it finishes.
void RestoreEntryCursor(Program& program);

// Redraw a field with its text, then put the cursor back in the active field.
void DrawCallField(Program& program);
void DrawExchangeField(Program& program);

// Steps serialNumber by +1, -1 or 0 within 1..999 and recomposes sentExchange as passOnGroup
// followed by the three-digit serial; with `show` it is redrawn at columns 31..36 of row 21.
void StepSerial(Program& program, int step, bool show);

}  // namespace cwlog
