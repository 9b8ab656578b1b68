#include "keyer/winkey.h"

#include <algorithm>

namespace cwlog::winkey {
namespace {

constexpr uint8_t kStatusTag = 0xC0, kPotTag = 0x80, kTagMask = 0xC0;
constexpr uint8_t kBusyBit = 0x04, kBreakInBit = 0x02, kXoffBit = 0x01;
constexpr int kMaxLeadUnits = 250;  // 10 ms each

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

}  // namespace

std::string SyncAndEchoTest() {
  return Bytes({kNull, kNull, kNull, kAdmin, kAdminEcho, kEchoByte});
}

std::string HostOpen() { return Bytes({kAdmin, kAdminHostOpen}); }

std::string Closing() { return Bytes({kClearBuffer, kAdmin, kAdminHostClose}); }

std::string Speed(int wpm) { return Bytes({kSetSpeed, wpm}); }

std::string SettingsBytes(const Settings& settings) {
  int pins = kPinPtt | kPinKey1 | (settings.sidetone ? kPinSidetone : 0);
  int lead = std::min((settings.pttLeadMs + 9) / 10, kMaxLeadUnits);
  return Bytes({kSetPinConfig, pins, kSetPttLeadTail, lead, 0, kSetupSpeedPot, kPotLowestWpm,
                kPotRangeWpm, 0}) +
         Speed(settings.wpm);
}

std::string TextBytes(const std::vector<Character>& characters, int baseWpm) {
  std::string bytes;
  int wpm = baseWpm;
  bool changed = false;
  for (const Character& c : characters) {
    if (c.wpm != wpm) {
      bytes += Bytes({kBufferedSpeed, c.wpm});
      wpm = c.wpm;
      changed = true;
    }
    if (c.letters.size() == 2) bytes += static_cast<char>(kMergeLetters);
    bytes += c.letters;
  }
  if (changed) bytes += static_cast<char>(kCancelBufferedSpeed);
  return bytes;
}

Reply Decode(uint8_t byte) {
  if ((byte & kTagMask) == kStatusTag) {
    return {Reply::kStatus, (byte & kBusyBit) != 0, (byte & kBreakInBit) != 0,
            (byte & kXoffBit) != 0, 0};
  }
  if ((byte & kTagMask) == kPotTag) {
    return {Reply::kSpeedPot, false, false, false, kPotLowestWpm + (byte & 0x3F)};
  }
  return {Reply::kEcho};
}

}  // namespace cwlog::winkey
