// PC key codes for scripting the simulated keyboard: a key with a character code, or an extended
// key (0 followed by its scan code).
#pragma once

#include <cstdint>

namespace cwlog::keys {

// A zero code is what marks an extended key, and the script then delivers two bytes for it, 0 and
// scan; with a nonzero code, scan is ignored.
struct PcKey {
  uint8_t code;      // character code; 0 for an extended key
  uint8_t scan = 0;  // scan code of an extended key
};

// The cast keeps the byte value of characters above 127 where char is signed. Char('\0') could not
// be told apart from Extended(0).
inline constexpr PcKey Char(char c) { return {static_cast<uint8_t>(c), 0}; }
inline constexpr PcKey Extended(uint8_t scan) { return {0, scan}; }

inline constexpr PcKey kBackspace{8}, kTab{9}, kCtrlEnter{10}, kEnter{13}, kEsc{27};
// A control key's code is its letter's place in the alphabet: C is 3 and Y is 25.
inline constexpr PcKey kCtrlC{3}, kCtrlD{4}, kCtrlS{19}, kCtrlT{20}, kCtrlW{23}, kCtrlY{25};
inline constexpr PcKey kShiftTab = Extended(15);
inline constexpr PcKey kAltW = Extended(17), kAltE = Extended(18), kAltT = Extended(20),
                       kAltY = Extended(21), kAltU = Extended(22), kAltA = Extended(30),
                       kAltS = Extended(31), kAltD = Extended(32), kAltH = Extended(35),
                       kAltJ = Extended(36), kAltK = Extended(37), kAltL = Extended(38),
                       kAltX = Extended(45), kAltC = Extended(46), kAltV = Extended(47),
                       kAltB = Extended(48), kAltN = Extended(49), kAltM = Extended(50);
// F1 to F10 run from 59 to 68, but F11 lies outside that run, so it can't be had by counting on
// from F10.
inline constexpr PcKey kF1 = Extended(59), kF2 = Extended(60), kF3 = Extended(61),
                       kF4 = Extended(62), kF5 = Extended(63), kF6 = Extended(64),
                       kF7 = Extended(65), kF8 = Extended(66), kF9 = Extended(67),
                       kF10 = Extended(68), kF11 = Extended(133);
inline constexpr PcKey kHome = Extended(71), kUp = Extended(72), kPgUp = Extended(73),
                       kLeft = Extended(75), kRight = Extended(77), kEnd = Extended(79),
                       kDown = Extended(80), kPgDn = Extended(81), kIns = Extended(82),
                       kDel = Extended(83);
inline constexpr PcKey kCtrlF1 = Extended(94), kCtrlF2 = Extended(95), kCtrlF9 = Extended(102),
                       kCtrlF10 = Extended(103), kAltF1 = Extended(104), kAltF2 = Extended(105),
                       kAltF9 = Extended(112), kAltF10 = Extended(113);
inline constexpr PcKey kCtrlEnd = Extended(117), kCtrlPgDn = Extended(118),
                       kCtrlHome = Extended(119), kCtrlPgUp = Extended(132);
// The digits run 1 to 9 and then 0, so Alt+5 would be Extended(124).
inline constexpr PcKey kAlt1 = Extended(120), kAlt9 = Extended(128), kAlt0 = Extended(129);
// Valid for n from 1 to 10, giving 84 to 93; 11 would give 94, which is kCtrlF1.
inline constexpr PcKey ShiftF(int n) { return Extended(static_cast<uint8_t>(83 + n)); }

}  // namespace cwlog::keys
