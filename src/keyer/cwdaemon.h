// cwdaemon's requests over UDP, as its manual documents them: the text to send, the speed, PTT on
// and off, the abort, and the request for a reply once the text that follows has been sent.
// Each request is one datagram; a reply is a line ended by CR LF. Pure: requests out, replies in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cwlog::cwdaemon {

inline constexpr int kDefaultPort = 6789;

std::string Speed(int wpm);    // <ESC>2<speed>
std::string Ptt(bool on);      // <ESC>a1 / <ESC>a0
std::string Abort();           // <ESC>4
std::string PttDelay(int ms);  // <ESC>d<delay>: 0 leaves PTT to the requests above
std::string Tone(int hz);      // <ESC>3<tone>: 0 silences cwdaemon's own sidetone
// Asks for the reply "h" + `tag` once the next text request has been sent.
std::string ReplyRequest(std::string_view tag);

// The reply that tells that the text after ReplyRequest(`tag`) has been sent.
std::string ReplyFor(std::string_view tag);
// What cwdaemon answers a pending reply with when the text was aborted.
inline constexpr std::string_view kAbortedReply = "break";

// The complete replies (lines without their CR LF) in `received`, which keeps what is left of an
// incomplete one.
std::vector<std::string> TakeReplies(std::string& received);

// cwdaemon's sign for a Morse pattern (1 a dot, 3 a dash) that no letter, digit, '/' or '?' has:
// '!' for ...-. (SN); empty for any other, which cwdaemon cannot send.
std::string_view ProsignFor(std::string_view pattern);

}  // namespace cwlog::cwdaemon
