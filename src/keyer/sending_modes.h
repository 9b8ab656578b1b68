// The ways of sending built on the message sender: the keyboard sender, AUTO-CQ, and the Enter
// logic, which in the KOLA style sends the message that fits the entry and the QSO so far and logs
// once the exchange is complete, and in the MIRA style only moves between the fields and logs.
#pragma once

namespace cwlog {

class Program;

// Enter (and Enter queued while a message was sent), by EntryState and messagesSent.
void SendOnEnter(Program& program);
// Not built yet: sends nothing.
void KeyboardSender(Program& program);
// Not built yet: sends nothing.
void AutoCq(Program& program);

}  // namespace cwlog
