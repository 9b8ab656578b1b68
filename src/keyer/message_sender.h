// The message sender: keys one CW message text, with its macros filled in, while the keyboard
// stays alive for the entry line, the queued command and Esc.
#pragma once

#include <string_view>

namespace cwlog {

class Program;

// Not built yet: keys nothing.
void SendMessage(Program& program, std::string_view text, bool pollKeys);

}  // namespace cwlog
