#include "keyer/outside_keyer.h"

#include <algorithm>

#include "core/program.h"
#include "keyer/cw_settings.h"
#include "keyer/cwdaemon.h"
#include "keyer/morse.h"
#include "keyer/winkey.h"
#include "platform/edge_wait.h"

namespace cwlog {
namespace {

constexpr int64_t kPollNs = 10 * kNsPerCount;
// A WinKeyer is asked for its status this often while a message is sent.
constexpr int64_t kStatusRequestNs = 100 * kNsPerCount;
// How long the keyer may take to answer its opening.
constexpr int64_t kOpenAnswerNs = 2000 * kNsPerCount;
// After a message has been handed over, the keyer may take twice its length and this much more
// before the program gives up on it.
constexpr int64_t kEndSlackNs = 3000 * kNsPerCount;
// After a WinKeyer's buffer has been cleared, how long to wait for its status to say it is idle.
constexpr int64_t kStopSettleNs = 300 * kNsPerCount;
// The text goes to a WinKeyer in pieces no larger than half its buffer; the next when it says
// its buffer is no longer full.
constexpr std::size_t kWinkeyChunk = 64;

constexpr const char* kDefaultWinkeyDevice = "/dev/ttyUSB0";
// Letters, digits, '/' and '?': what every outside keyer sends as it is.
constexpr std::string_view kPlainCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/?";

bool IsWinkey(const ProgramState& s) { return s.setup.keyingPort == kPortWinkey; }

std::string Address(const ProgramState& s) {
  if (IsWinkey(s)) {
    return s.setup.devices.winkey.empty() ? kDefaultWinkeyDevice : s.setup.devices.winkey;
  }
  std::string address = s.setup.devices.cwdaemon.empty() ? "localhost" : s.setup.devices.cwdaemon;
  // A host without a port (a bracketed IPv6 host may hold colons of its own).
  bool hasPort = address.rfind(':') != std::string::npos && address.back() != ']';
  return hasPort ? address : address + ":" + std::to_string(cwdaemon::kDefaultPort);
}

std::string Label(const ProgramState& s) {
  return std::string(IsWinkey(s) ? "WINKEY (" : "CWDAEMON (") + Address(s) + ")";
}

int Wpm(int speedIndex) { return 50 - 2 * std::clamp(speedIndex, 1, kSpeedCount); }

// The plain character whose Morse pattern is `pattern`, or 0.
char PlainCharacterFor(const KeyerSettings& keyer, std::string_view pattern) {
  for (char c : kPlainCharacters) {
    if (keyer.morseTable[static_cast<std::size_t>(MorseIndex(static_cast<uint8_t>(c)))] == pattern)
      return c;
  }
  return 0;
}

// What the keyer is sent for Morse table entry `index`: the plain character of its pattern; for a
// pattern that none has, two letters a WinKeyer merges, or cwdaemon's sign; empty when the keyer
// cannot send it.
std::string LettersFor(const ProgramState& s, int index) {
  std::string_view pattern = s.keyer.morseTable[static_cast<std::size_t>(index)].view();
  if (pattern.empty()) return {};
  if (char c = PlainCharacterFor(s.keyer, pattern)) return std::string(1, c);
  if (!IsWinkey(s)) return std::string(cwdaemon::ProsignFor(pattern));
  for (std::size_t split = 1; split < pattern.size(); ++split) {
    char first = PlainCharacterFor(s.keyer, pattern.substr(0, split));
    char second = PlainCharacterFor(s.keyer, pattern.substr(split));
    if (first != 0 && second != 0) return std::string{first, second};
  }
  return {};
}

// The bytes come from the keyer since the last look.
std::string& Received(Program& program) {
  std::string& received = program.state.keyer.outside.received;
  received += program.machine.ReceiveFromKeyer();
  return received;
}

// Sends `bytes`; a link that failed stops the message, and its notice is shown after it.
bool Send(Program& program, std::string_view bytes) {
  if (program.machine.SendToKeyer(bytes)) return true;
  program.state.keyer.deviceFailed = true;
  program.state.loop.sendingAborted = true;
  return false;
}

// Waits until `answered` holds for what has come from the keyer, or until `forNs` has passed
// (false); no key is read meanwhile.
bool WaitForAnswer(Program& program, int64_t forNs,
                   const std::function<bool(const std::string&)>& answered) {
  Machine& machine = program.machine;
  int64_t until = machine.MonotonicNs() + forNs;
  for (;;) {
    if (answered(Received(program))) return true;
    if (machine.MonotonicNs() >= until) return false;
    machine.WaitUntil(machine.MonotonicNs() + kPollNs);
  }
}

// One poll of a message being keyed: waits a little, keys handled with `handleKey`, and keeps the
// clock and the partial matches up to date, as the program's own keying does.
void Poll(Program& program, const std::function<void()>& handleKey) {
  Machine& machine = program.machine;
  int64_t until = machine.MonotonicNs() + kPollNs;
  if (handleKey) {
    WaitForEdge(machine, until, handleKey);
  } else {
    machine.WaitUntil(until);
  }
  program.mainScreen.updateClock(program);
  if (program.state.entry.callChanged) {
    program.mainScreen.showPartialMatches(program);
    program.state.entry.callChanged = false;
  }
}

// The speed the WinKeyer's pot is turned to becomes the speed (the nearest index below it).
void TakeSpeedPot(Program& program, int wpm) {
  ProgramState& s = program.state;
  int index = std::clamp((50 - wpm + 1) / 2, 1, kSpeedCount);
  if (index == s.setup.cwSpeedIndex) return;
  s.setup.cwSpeedIndex = static_cast<uint8_t>(index);
  ChangeSpeed(program, 0);
}

// The settings a WinKeyer is given again when the operator has changed them.
void SyncWinkey(Program& program) {
  ProgramState& s = program.state;
  OutsideKeyerState& k = s.keyer.outside;
  winkey::Settings settings{Wpm(s.setup.cwSpeedIndex), s.setup.pttDelayMs, s.keyer.sidetoneOn};
  if (settings.pttLeadMs != k.sentLeadMs || static_cast<int>(settings.sidetone) != k.sentSidetone) {
    Send(program, winkey::SettingsBytes(settings));
  } else if (settings.wpm != k.sentWpm) {
    Send(program, winkey::Speed(settings.wpm));
  } else {
    return;
  }
  k.sentWpm = settings.wpm;
  k.sentLeadMs = settings.pttLeadMs;
  k.sentSidetone = settings.sidetone;
}

// cwdaemon's own sidetone follows the program's.
void SyncCwdaemon(Program& program) {
  ProgramState& s = program.state;
  OutsideKeyerState& k = s.keyer.outside;
  if (static_cast<int>(s.keyer.sidetoneOn) == k.sentSidetone) return;
  Send(program, cwdaemon::Tone(s.keyer.sidetoneOn ? s.keyer.sidetonePitch : 0));
  k.sentSidetone = s.keyer.sidetoneOn;
}

void OpenWinkey(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  if (!machine.OpenKeyerLink(KeyerLinkKind::kSerial, Address(s))) return;
  std::string echo(1, static_cast<char>(winkey::kEchoByte));
  machine.SendToKeyer(winkey::SyncAndEchoTest());
  if (!WaitForAnswer(program, kOpenAnswerNs,
                     [&](const std::string& r) { return r.find(echo) != std::string::npos; })) {
    machine.AddNotice(Label(s) + ": no answer to the echo test; keying with the sidetone only");
    return;
  }
  s.keyer.outside.received.clear();
  machine.SendToKeyer(winkey::HostOpen());
  // The revision code of the keyer answers the host open.
  if (!WaitForAnswer(program, kOpenAnswerNs, [](const std::string& r) { return !r.empty(); })) {
    machine.AddNotice(Label(s) + ": no answer to the host open; keying with the sidetone only");
    return;
  }
  s.keyer.outside.received.clear();
  s.keyer.outside.open = true;
  machine.SetKeyerClosing({winkey::Closing()});
  SyncWinkey(program);
}

void OpenCwdaemon(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  if (!machine.OpenKeyerLink(KeyerLinkKind::kUdp, Address(s))) return;
  // PTT is the program's to switch, not the daemon's own around every text.
  machine.SendToKeyer(cwdaemon::PttDelay(0));
  machine.SendToKeyer(cwdaemon::Ptt(false));
  // A blank keys nothing; its reply tells that the daemon is there.
  std::string tag = "cwlog" + std::to_string(++s.keyer.outside.tag);
  machine.SendToKeyer(cwdaemon::ReplyRequest(tag));
  machine.SendToKeyer(" ");
  std::string reply = cwdaemon::ReplyFor(tag) + "\r\n";
  if (!WaitForAnswer(program, kOpenAnswerNs,
                     [&](const std::string& r) { return r.find(reply) != std::string::npos; })) {
    machine.AddNotice(Label(s) +
                      ": no answer (is cwdaemon running?); keying with the sidetone only");
    return;
  }
  s.keyer.outside.received.clear();
  s.keyer.outside.open = true;
  machine.SetKeyerClosing({cwdaemon::Abort(), cwdaemon::Ptt(false)});
  SyncCwdaemon(program);
}

// How long `text` takes at its speeds (a gap at the speed of what stands before it).
int64_t TimeToSendNs(const OutsideText& text, int wpm = 50) {
  int64_t ns = 0;
  for (const OutsideText::Piece& piece : text.pieces()) {
    if (piece.wpm > 0) wpm = piece.wpm;
    ns += piece.units * 1200 * kNsPerCount / wpm;
  }
  return ns;
}

// How long the keyer may take for `text` after its PTT lead: twice its length, and the slack.
int64_t TimeAllowedNs(const ProgramState& s, const OutsideText& text) {
  int64_t lead = static_cast<int64_t>(s.setup.pttDelayMs) * kNsPerCount;
  return 2 * (lead + TimeToSendNs(text, Wpm(s.setup.cwSpeedIndex))) + kEndSlackNs;
}

void GiveUp(Program& program) {
  program.machine.AddNotice(Label(program.state) +
                            ": the keyer did not say that the message had ended; stopped");
  // As a keying device that failed: the message counts as stopped.
  program.state.keyer.deviceFailed = true;
  program.state.loop.sendingAborted = true;
}

std::string StatusRequest() { return std::string(1, static_cast<char>(winkey::kRequestStatus)); }

// Waits a moment for the WinKeyer's answer to a status request: true when it says it is idle.
bool WinkeyIdle(Program& program) {
  bool answered = false, idle = false;
  WaitForAnswer(program, kStatusRequestNs, [&](const std::string& r) {
    for (char byte : r) {
      winkey::Reply reply = winkey::Decode(static_cast<uint8_t>(byte));
      if (reply.kind != winkey::Reply::kStatus) continue;
      answered = true;
      idle = !reply.busy;
    }
    return answered;
  });
  program.state.keyer.outside.received.clear();
  return idle;
}

// Clears a WinKeyer's buffer and waits a moment for it to say it is idle, so that a status of
// this message does not end the next one.
void StopWinkey(Program& program) {
  Send(program, std::string(1, static_cast<char>(winkey::kClearBuffer)));
  Machine& machine = program.machine;
  int64_t until = machine.MonotonicNs() + kStopSettleNs;
  program.state.keyer.outside.received.clear();
  while (machine.MonotonicNs() < until && machine.SendToKeyer(StatusRequest())) {
    if (WinkeyIdle(program)) return;
    machine.WaitUntil(machine.MonotonicNs() + 5 * kPollNs);
  }
}

void SendThroughWinkey(Program& program, const OutsideText& text,
                       const std::function<void()>& handleKey) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  SyncWinkey(program);
  std::vector<winkey::Character> characters;
  int wpm = s.keyer.outside.sentWpm;
  for (const OutsideText::Piece& piece : text.pieces()) {
    if (piece.wpm > 0) wpm = piece.wpm;
    characters.push_back({piece.letters.empty() ? " " : piece.letters, wpm});
  }
  std::string pending = winkey::TextBytes(characters, s.keyer.outside.sentWpm);
  auto sendChunk = [&] {
    std::size_t n = std::min(pending.size(), kWinkeyChunk);
    Send(program, std::string_view(pending).substr(0, n));
    pending.erase(0, n);
  };
  Received(program);
  s.keyer.outside.received.clear();
  sendChunk();
  int64_t giveUpAt = machine.MonotonicNs() + TimeAllowedNs(s, text);
  int64_t nextStatusAt = machine.MonotonicNs();
  bool started = false;
  while (!s.loop.sendingAborted) {
    if (machine.MonotonicNs() >= giveUpAt) {
      GiveUp(program);
      break;
    }
    if (machine.MonotonicNs() >= nextStatusAt) {
      Send(program, StatusRequest());
      nextStatusAt = machine.MonotonicNs() + kStatusRequestNs;
    }
    Poll(program, handleKey);
    // A speed key of the operator takes effect at once.
    SyncWinkey(program);
    bool ended = false;
    for (char byte : Received(program)) {
      winkey::Reply reply = winkey::Decode(static_cast<uint8_t>(byte));
      if (reply.kind == winkey::Reply::kSpeedPot) TakeSpeedPot(program, reply.potWpm);
      if (reply.kind != winkey::Reply::kStatus) continue;
      // The operator took the paddle: the message is over, as with Esc.
      if (reply.breakIn) s.loop.sendingAborted = true;
      started = started || reply.busy;
      if (!reply.bufferFull && !pending.empty()) sendChunk();
      ended = ended || (started && !reply.busy && pending.empty());
    }
    s.keyer.outside.received.clear();
    if (ended) return;
  }
  StopWinkey(program);
}

void SendThroughCwdaemon(Program& program, const OutsideText& text,
                         const std::function<void()>& handleKey) {
  ProgramState& s = program.state;
  OutsideKeyerState& k = s.keyer.outside;
  Machine& machine = program.machine;
  SyncCwdaemon(program);
  // One text request for each run of characters at one speed, the speed before it; the reply is
  // asked for before the last.
  std::vector<std::pair<int, std::string>> runs;
  for (const OutsideText::Piece& piece : text.pieces()) {
    if (piece.wpm > 0 && (runs.empty() || runs.back().first != piece.wpm)) {
      runs.push_back({piece.wpm, ""});
    }
    if (runs.empty()) runs.push_back({Wpm(s.setup.cwSpeedIndex), ""});
    runs.back().second += piece.letters.empty() ? " " : piece.letters;
  }
  // What was sent before goes out before this message; its replies are not waited for.
  Received(program);
  k.received.clear();
  k.awaitedTag = 0;
  k.awaitedNs = 0;
  std::string tag = "cwlog" + std::to_string(++k.tag);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].first != k.sentWpm && !Send(program, cwdaemon::Speed(runs[i].first))) return;
    k.sentWpm = runs[i].first;
    if (i + 1 == runs.size() && !Send(program, cwdaemon::ReplyRequest(tag))) return;
    if (!Send(program, runs[i].second)) return;
  }
  int64_t giveUpAt = machine.MonotonicNs() + TimeAllowedNs(s, text);
  const std::string ended = cwdaemon::ReplyFor(tag);
  while (!s.loop.sendingAborted) {
    if (machine.MonotonicNs() >= giveUpAt) {
      GiveUp(program);
      break;
    }
    Poll(program, handleKey);
    for (const std::string& reply : cwdaemon::TakeReplies(Received(program))) {
      if (reply == ended) return;
    }
  }
  Send(program, cwdaemon::Abort());
}

}  // namespace

bool UsesOutsideKeyer(const ProgramState& s) {
  return s.keyer.outside.open &&
         (s.setup.keyingPort == kPortWinkey || s.setup.keyingPort == kPortCwdaemon);
}

bool KeyerTimesPtt(const ProgramState& s) { return UsesOutsideKeyer(s) && IsWinkey(s); }

void OpenOutsideKeyer(Program& program) {
  ProgramState& s = program.state;
  s.keyer.outside = OutsideKeyerState{};
  if (IsWinkey(s)) {
    OpenWinkey(program);
  } else if (s.setup.keyingPort == kPortCwdaemon) {
    OpenCwdaemon(program);
  }
}

void OutsideText::Character(const ProgramState& s, int index, int speedIndex) {
  std::string letters = LettersFor(s, index);
  if (letters.empty()) return;
  int units = 2;  // the gap after the character, with the unit after its last element
  for (char element : s.keyer.morseTable[static_cast<std::size_t>(index)].view()) {
    units += element - '0' + 1;
  }
  pieces_.push_back({letters, Wpm(speedIndex), units});
}

void OutsideText::Gap() { pieces_.push_back({"", 0, 4}); }

void SendThroughOutsideKeyer(Program& program, const OutsideText& text,
                             const std::function<void()>& handleKey) {
  ProgramState& s = program.state;
  if (!UsesOutsideKeyer(s) || text.empty() || s.loop.sendingAborted) return;
  if (IsWinkey(s)) {
    SendThroughWinkey(program, text, handleKey);
  } else {
    SendThroughCwdaemon(program, text, handleKey);
  }
}

void OutsideKeyerPtt(Program& program, bool on) {
  ProgramState& s = program.state;
  if (!UsesOutsideKeyer(s) || IsWinkey(s)) return;
  program.machine.SendToKeyer(cwdaemon::Ptt(on));
  if (on) s.keyer.outside.pttOnNs = program.machine.MonotonicNs();
}

void KeyThroughOutsideKeyer(Program& program, int index) {
  ProgramState& s = program.state;
  if (!UsesOutsideKeyer(s)) return;
  OutsideText text;
  text.Character(s, index, s.setup.cwSpeedIndex);
  if (text.empty()) return;
  const std::string& letters = text.pieces().front().letters;
  if (IsWinkey(s)) {
    SyncWinkey(program);
    Send(program, winkey::TextBytes({{letters, s.keyer.outside.sentWpm}}, s.keyer.outside.sentWpm));
    return;
  }
  // PTT on again after a message ended it; the first character after PTT went on waits for the
  // lead.
  if (!s.keyer.pttHeld) {
    s.keyer.pttHeld = true;
    OutsideKeyerPtt(program, true);
  }
  Machine& machine = program.machine;
  int64_t leadEnd = s.keyer.outside.pttOnNs + int64_t{s.setup.pttDelayMs} * kNsPerCount;
  if (machine.MonotonicNs() < leadEnd) machine.WaitUntil(leadEnd);
  SyncCwdaemon(program);
  OutsideKeyerState& k = s.keyer.outside;
  int wpm = text.pieces().front().wpm;
  if (wpm != k.sentWpm) Send(program, cwdaemon::Speed(wpm));
  k.sentWpm = wpm;
  Send(program, cwdaemon::ReplyRequest("cwlog" + std::to_string(++k.tag)));
  Send(program, letters);
  k.awaitedTag = k.tag;
  k.awaitedNs += TimeToSendNs(text);
}

void KeyGapThroughOutsideKeyer(Program& program) {
  if (!UsesOutsideKeyer(program.state)) return;
  Send(program, " ");
}

void StopOutsideKeyer(Program& program) {
  ProgramState& s = program.state;
  if (!UsesOutsideKeyer(s)) return;
  if (IsWinkey(s)) {
    StopWinkey(program);
  } else {
    // The reply awaited never comes: cwdaemon answers an abort with "break".
    s.keyer.outside.awaitedTag = 0;
    s.keyer.outside.awaitedNs = 0;
    Send(program, cwdaemon::Abort());
  }
}

void FinishOutsideKeyer(Program& program) {
  ProgramState& s = program.state;
  OutsideKeyerState& k = s.keyer.outside;
  // A WinKeyer keys PTT itself and holds it until it has sent what it has.
  if (!UsesOutsideKeyer(s) || IsWinkey(s) || k.awaitedTag == 0) return;
  std::string ended = cwdaemon::ReplyFor("cwlog" + std::to_string(k.awaitedTag)) + "\r\n";
  WaitForAnswer(program, 2 * k.awaitedNs + kEndSlackNs,
                [&](const std::string& r) { return r.find(ended) != std::string::npos; });
  k.received.clear();
  k.awaitedTag = 0;
  k.awaitedNs = 0;
}

void FollowOutsideKeyer(Program& program) {
  ProgramState& s = program.state;
  if (!UsesOutsideKeyer(s)) return;
  std::string& received = Received(program);
  if (IsWinkey(s)) {
    for (char byte : received) {
      winkey::Reply reply = winkey::Decode(static_cast<uint8_t>(byte));
      if (reply.kind == winkey::Reply::kSpeedPot) TakeSpeedPot(program, reply.potWpm);
    }
  }
  received.clear();
}

}  // namespace cwlog
