// The host protocol of a WinKeyer (K1EL WK2 and WK3), as its maker publishes it: the bytes the
// program sends (the opening, the settings, the text with its buffered speed changes, the command
// that clears the keyer's buffer) and what the bytes the keyer sends back mean (status bytes,
// the speed pot, the echo of sent characters). Pure: bytes in, bytes out; the link is the
// machine's (KeyerLink) and the timing the keyer's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cwlog::winkey {

// Host commands.
inline constexpr uint8_t kAdmin = 0x00;
inline constexpr uint8_t kAdminHostOpen = 0x02;   // the keyer answers with its revision code
inline constexpr uint8_t kAdminHostClose = 0x03;  // back to standalone operation
inline constexpr uint8_t kAdminEcho = 0x04;       // the keyer answers with the byte that follows
inline constexpr uint8_t kSetSpeed = 0x02;        // words per minute
inline constexpr uint8_t kSetPttLeadTail = 0x04;  // lead-in and tail, in 10 ms each
inline constexpr uint8_t kSetupSpeedPot = 0x05;   // the pot's lowest speed, its range, 0
inline constexpr uint8_t kSetPinConfig = 0x09;
inline constexpr uint8_t kClearBuffer = 0x0A;  // stops what is being sent
inline constexpr uint8_t kNull = 0x13;
inline constexpr uint8_t kRequestStatus = 0x15;
// Buffered commands: they take effect in their place among the characters.
inline constexpr uint8_t kMergeLetters = 0x1B;  // two letters as one character (a prosign)
inline constexpr uint8_t kBufferedSpeed = 0x1C;
inline constexpr uint8_t kCancelBufferedSpeed = 0x1E;

// The pin configuration: PTT output on, key output 1, the keyer's sidetone on or off.
inline constexpr uint8_t kPinPtt = 0x01, kPinSidetone = 0x02, kPinKey1 = 0x04;

// The speed pot reports WpM from this lowest speed over this range: the speeds of the program.
inline constexpr int kPotLowestWpm = 6, kPotRangeWpm = 42;

// The echo test's byte.
inline constexpr uint8_t kEchoByte = 0x55;

// What the keyer is first sent: three nulls, which bring its command parser in step with the
// host, and the echo test.
std::string SyncAndEchoTest();
std::string HostOpen();
// What leaves the keyer stopped and back in standalone operation: the buffer cleared, then the
// host close.
std::string Closing();

struct Settings {
  int wpm = 0;
  int pttLeadMs = 0;
  bool sidetone = true;
  bool operator==(const Settings&) const = default;
};
// The pin configuration, the PTT lead (rounded up to whole 10 ms, at most 2.5 s) and the shortest
// tail (the keyer adds three dits to it), the speed pot over the program's speeds, and the speed.
std::string SettingsBytes(const Settings& settings);
// The speed alone (a speed key of the operator).
std::string Speed(int wpm);

// One character for the keyer: its ASCII letter, or two letters merged into one character; at
// the speed in WpM it is to go at.
struct Character {
  std::string letters;  // one or two
  int wpm = 0;
};
// The text of a message: each character, with a buffered speed change where its speed differs
// from the one before (the first from `baseWpm`, the speed set) and, when any was made, the
// change cancelled at the end, so that the next message starts from the speed set.
std::string TextBytes(const std::vector<Character>& characters, int baseWpm);

// A byte the keyer sent.
struct Reply {
  enum Kind { kStatus, kSpeedPot, kEcho } kind;
  bool busy = false;        // status: the keyer is sending Morse
  bool breakIn = false;     // status: the paddle broke in
  bool bufferFull = false;  // status: more than two thirds of the buffer are taken
  int potWpm = 0;           // speed pot: the speed it is set to
};
Reply Decode(uint8_t byte);

}  // namespace cwlog::winkey
