// The keys of the entry line on the main screen: the key handler table that every character code
// runs through (typing into the fields, Space and Tab between them, the keys queued while a
// message is sent), and the editing keys the dispatcher hands over (Esc, Home, End, Left, Right,
// Del, Down and Ins, Ctrl+Enter).
#pragma once

#include <string_view>

namespace cwlog {

class Program;

// Fills keyHandlers: every character code gets its handler; codes without one are ignored.
void BuildKeyHandlers(Program& program);

// The editing keys the dispatcher handles itself.
void ClearActiveField(Program& program);  // Esc
void HomeKey(Program& program);
void EndKey(Program& program);
void LeftKey(Program& program);
void RightKey(Program& program);
void DeleteKey(Program& program);
// Down and Ins: completes the call from the single partial match, sends the worked-before text
// for a dupe or "STN + NR" otherwise, and moves to the exchange field once the call has three
// characters. The message begins with `lead` (a word gap when the key was queued meanwhile).
void CompleteAndSendExchange(Program& program, std::string_view lead = {});
// Ctrl+Enter: moves to the empty field, or logs a complete entry with a valid call, sending
// nothing.
void CtrlEnterKey(Program& program);

}  // namespace cwlog
