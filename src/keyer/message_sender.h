// The message sender: keys one CW message text, with its macros filled in ('$' the own call, '@'
// the other station's call, '#' the exchange with cut digits), its speed marks ('+' and '-' for
// the rest of a word, '%' a pause) and half-baud sending, switching PTT around it, while the
// keyboard stays alive for the entry line, the queued command and Esc.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cwlog {

class Program;

// The longest working text of a message, macros filled in.
inline constexpr std::size_t kMaxWorkingText = 255;

// Handles one key that came while Morse is keyed; it must read the whole key (the scan code of
// an extended key included).
using KeyWhileKeyed = std::function<void()>;

// Keys `text` (nothing outside CW, in WRITELOG, or for an empty text) and returns when it is done
// or stopped: PTT on and its delay, then the text. Every key that comes meanwhile is handled at
// once by the entry line (HandleKeyWhileSending): letters edit it, keys that send leave
// pendingCommand, Esc stops the message and drops the command queued so far. sendingAborted is
// set by Esc (and, while AUTO-CQ runs, by any character key) and when the keying device fails.
// PTT goes off at the end unless a command is pending (an Enter in the MIRA style does not
// count), in which case it stays on for the next message.
void SendMessage(Program& program, std::string_view text);
// The same with `handleKey` in place of the entry line, for the keyboard sender, which keys what
// is typed meanwhile after the message. The handler sets sendingAborted to stop the message.
void SendMessage(Program& program, std::string_view text, const KeyWhileKeyed& handleKey);

// An extended key (its scan code) that came while Morse is keyed, a message or a training
// caller's answer: F1..F10 queue their command and Ins or Down the Ins command; Alt+W, Home,
// Left, Right, End and Del edit the entry line; Alt+F9 and Alt+F10 change the speed. Any other
// key is passed over.
void ExtendedKeyWhileKeyed(Program& program, uint8_t scan);

// The macro pass: `text` with the own call inserted after each '$' and the exchange to send after
// each '#' (the sent exchange while something is typed in the entry, else the last one sent; 0, 1
// and 9 replaced by their cut characters, '%' before its fourth character), cut to 255
// characters.
std::string FillMacros(const Program& program, std::string_view text);

}  // namespace cwlog
