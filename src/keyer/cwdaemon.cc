#include "keyer/cwdaemon.h"

namespace cwlog::cwdaemon {
namespace {

std::string Escaped(char request, std::string_view value) {
  return std::string("\x1b") + request + std::string(value);
}

}  // namespace

std::string Speed(int wpm) { return Escaped('2', std::to_string(wpm)); }
std::string Ptt(bool on) { return Escaped('a', on ? "1" : "0"); }
std::string Abort() { return Escaped('4', ""); }
std::string PttDelay(int ms) { return Escaped('d', std::to_string(ms)); }
std::string Tone(int hz) { return Escaped('3', std::to_string(hz)); }
std::string ReplyRequest(std::string_view tag) { return Escaped('h', tag); }
std::string ReplyFor(std::string_view tag) { return "h" + std::string(tag); }

std::vector<std::string> TakeReplies(std::string& received) {
  std::vector<std::string> replies;
  for (std::size_t end; (end = received.find("\r\n")) != std::string::npos;) {
    replies.push_back(received.substr(0, end));
    received.erase(0, end + 2);
  }
  return replies;
}

std::string_view ProsignFor(std::string_view pattern) {
  // ...-. (SN, the program's double quote) is the one prosign the Morse table has.
  return pattern == "11131" ? "!" : "";
}

}  // namespace cwlog::cwdaemon
