#include "keyer/message_sender.h"

namespace cwlog {

void SendMessage(Program&, std::string_view, bool) {}

}  // namespace cwlog
