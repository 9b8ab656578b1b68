// The entry line on screen row 21: the call field (columns 20..30) and the exchange field
// (columns 39..45), their key handler table, the editing keys the dispatcher hands over, and the
// tests other operations make on the entry (is the call a call sign, which fields are filled).
#pragma once

#include <cstdint>
#include <string_view>

namespace cwlog {

class Program;

// Screen geometry of the entry line.
inline constexpr int kEntryRow = 21;
inline constexpr int kCallFieldLeft = 20, kCallFieldRight = 30;
inline constexpr int kExchangeFieldLeft = 39, kExchangeFieldRight = 45;
inline constexpr int kWarningCellLeft = 46, kWarningCellRight = 51;
inline constexpr int kMaxCallLength = 10, kMaxExchangeLength = 6;

// Fills keyHandlers: every character code gets its handler; codes without one are ignored.
void BuildKeyHandlers(Program& program);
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

// The editing keys the dispatcher handles itself.
void ClearActiveField(Program& program);  // Esc
void HomeKey(Program& program);
void EndKey(Program& program);
void LeftKey(Program& program);
void RightKey(Program& program);
void DeleteKey(Program& program);
// Down and Ins: completes the call from the single partial match, sends the worked-before text
// for a dupe or "STN + NR" otherwise, and moves to the exchange field once the call has three
// characters.
void CompleteAndSendExchange(Program& program);
// Ctrl+Enter: moves to the empty field, or logs a complete entry with a valid call, sending
// nothing.
void CtrlEnterKey(Program& program);

}  // namespace cwlog
