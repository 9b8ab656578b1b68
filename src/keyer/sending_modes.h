// The ways of sending built on the message sender: the keyboard sender, AUTO-CQ, and the Enter
// logic, which in the KOLA style sends the message that fits the entry and the QSO so far and logs
// once the exchange is complete, and in the MIRA style only moves between the fields and logs.
#pragma once

namespace cwlog {

class Program;

// Enter (and Enter queued while a message was sent), by EntryState and messagesSent.
void SendOnEnter(Program& program);
// Alt+K: PTT on and "KeyBoard sender:" shown; each character key is keyed as it comes (a space
// is a word gap), Enter sends "DE $", '+', '-' and '\' their messages ('+' with a complete entry
// also logs the QSO and leaves), the function keys their slots, Alt+F9/F10 the speed, Ctrl+S the
// sidetone, Alt+H/PgUp/PgDn the help, Alt+Q/Alt+X the quit question (with PTT off). Keys typed
// while something is keyed wait in the type-ahead, shown on the half-baud line, and act in turn.
// Every key-down waits until PTT has been on for the PTT delay; after a message, which ends with
// PTT off, the next character puts it on again with its delay. Esc stops at once (the element
// under way and one unit), drops the type-ahead and leaves; Alt+K leaves in its turn. PTT is off
// and "FuncKeys sender:" shown again when the sender ends.
void KeyboardSender(Program& program);
// F10: the F10 message again and again, each followed by a pause of 100 ticks, until a key ends
// it: any character key while a message is keyed, and in the pause any key but '*' (half-baud),
// Up/Alt+F10 and Down/Alt+F9 (speed); a character key in the pause also goes to the entry line.
// The F10 cap reads "AUTO" in white while it runs.
void AutoCq(Program& program);

}  // namespace cwlog
