// The keys of the PC keyboard by name, as the machine delivers them: a key with a character code,
// or an extended key, which arrives as the code 0 followed by its scan code. The key decoder makes
// these codes from what a terminal sends, the program's dispatcher, dialogs and editors act on
// them, and the tests script them; every one of them names a key here, so that a reader sees
// `keys::kAltX` where the machine delivers 0 and 45.
#pragma once

#include <cstdint>
#include <string>

namespace cwlog {

class Machine;

namespace keys {

struct PcKey {
  uint8_t code;      // character code; 0 for an extended key
  uint8_t scan = 0;  // scan code of an extended key

  bool operator==(const PcKey&) const = default;
};

inline constexpr PcKey Char(char c) { return {static_cast<uint8_t>(c), 0}; }
inline constexpr PcKey Extended(uint8_t scan) { return {0, scan}; }

// Keys with a character code.
inline constexpr PcKey kCtrlC{3}, kCtrlD{4}, kBackspace{8}, kTab{9}, kCtrlEnter{10}, kEnter{13},
    kCtrlS{19}, kCtrlT{20}, kCtrlW{23}, kCtrlY{25}, kEsc{27}, kSpace{32};

// Extended keys: Alt with Esc, Backspace and Enter, Ctrl+Space (and Ctrl+2, which gives the same
// code), Shift+Tab.
inline constexpr PcKey kAltEsc = Extended(1), kCtrlSpace = Extended(3),
                       kAltBackspace = Extended(14), kShiftTab = Extended(15),
                       kAltEnter = Extended(28);
// Alt with a letter, a digit or a punctuation key.
inline constexpr PcKey kAltQ = Extended(16), kAltW = Extended(17), kAltE = Extended(18),
                       kAltR = Extended(19), kAltT = Extended(20), kAltY = Extended(21),
                       kAltU = Extended(22), kAltI = Extended(23), kAltO = Extended(24),
                       kAltP = Extended(25), kAltA = Extended(30), kAltS = Extended(31),
                       kAltD = Extended(32), kAltF = Extended(33), kAltG = Extended(34),
                       kAltH = Extended(35), kAltJ = Extended(36), kAltK = Extended(37),
                       kAltL = Extended(38), kAltZ = Extended(44), kAltX = Extended(45),
                       kAltC = Extended(46), kAltV = Extended(47), kAltB = Extended(48),
                       kAltN = Extended(49), kAltM = Extended(50);
inline constexpr PcKey kAlt1 = Extended(120), kAlt2 = Extended(121), kAlt3 = Extended(122),
                       kAlt4 = Extended(123), kAlt5 = Extended(124), kAlt6 = Extended(125),
                       kAlt7 = Extended(126), kAlt8 = Extended(127), kAlt9 = Extended(128),
                       kAlt0 = Extended(129), kAltMinus = Extended(130), kAltEquals = Extended(131);
inline constexpr PcKey kAltLeftBracket = Extended(26), kAltRightBracket = Extended(27),
                       kAltSemicolon = Extended(39), kAltQuote = Extended(40),
                       kAltBackquote = Extended(41), kAltBackslash = Extended(43),
                       kAltComma = Extended(51), kAltPeriod = Extended(52),
                       kAltSlash = Extended(53);
// The function keys, alone and with Shift, Ctrl or Alt.
inline constexpr PcKey kF1 = Extended(59), kF2 = Extended(60), kF3 = Extended(61),
                       kF4 = Extended(62), kF5 = Extended(63), kF6 = Extended(64),
                       kF7 = Extended(65), kF8 = Extended(66), kF9 = Extended(67),
                       kF10 = Extended(68), kF11 = Extended(133);
inline constexpr PcKey kShiftF1 = Extended(84), kShiftF2 = Extended(85), kShiftF3 = Extended(86),
                       kShiftF4 = Extended(87), kShiftF5 = Extended(88), kShiftF6 = Extended(89),
                       kShiftF7 = Extended(90), kShiftF8 = Extended(91), kShiftF9 = Extended(92),
                       kShiftF10 = Extended(93), kShiftF11 = Extended(135);
inline constexpr PcKey kCtrlF1 = Extended(94), kCtrlF2 = Extended(95), kCtrlF3 = Extended(96),
                       kCtrlF4 = Extended(97), kCtrlF5 = Extended(98), kCtrlF6 = Extended(99),
                       kCtrlF7 = Extended(100), kCtrlF8 = Extended(101), kCtrlF9 = Extended(102),
                       kCtrlF10 = Extended(103), kCtrlF11 = Extended(137);
inline constexpr PcKey kAltF1 = Extended(104), kAltF2 = Extended(105), kAltF3 = Extended(106),
                       kAltF4 = Extended(107), kAltF5 = Extended(108), kAltF6 = Extended(109),
                       kAltF7 = Extended(110), kAltF8 = Extended(111), kAltF9 = Extended(112),
                       kAltF10 = Extended(113), kAltF11 = Extended(139);
// The cursor and editing keys, alone and with Ctrl or Alt (Shift gives the plain codes).
inline constexpr PcKey kHome = Extended(71), kUp = Extended(72), kPgUp = Extended(73),
                       kLeft = Extended(75), kRight = Extended(77), kEnd = Extended(79),
                       kDown = Extended(80), kPgDn = Extended(81), kIns = Extended(82),
                       kDel = Extended(83);
inline constexpr PcKey kCtrlHome = Extended(119), kCtrlUp = Extended(141),
                       kCtrlPgUp = Extended(132), kCtrlLeft = Extended(115),
                       kCtrlRight = Extended(116), kCtrlEnd = Extended(117),
                       kCtrlDown = Extended(145), kCtrlPgDn = Extended(118),
                       kCtrlIns = Extended(146), kCtrlDel = Extended(147), kCtrlTab = Extended(148);
inline constexpr PcKey kAltHome = Extended(151), kAltUp = Extended(152), kAltPgUp = Extended(153),
                       kAltLeft = Extended(155), kAltRight = Extended(157), kAltEnd = Extended(159),
                       kAltDown = Extended(154), kAltPgDn = Extended(161), kAltIns = Extended(162),
                       kAltDel = Extended(163), kAltTab = Extended(165);

}  // namespace keys

// The key's name as the operator reads it on the keyboard: "Alt+X", "Shift+F1", "Enter",
// "Ctrl+C"; a character key is its character in quotes ("'a'", a byte of code page 866 for a
// Cyrillic letter, which the screen shows as that letter).
std::string KeyName(keys::PcKey key);

// Reads one key, waiting for it: its character code, or the 0 and the scan code of an extended
// key together.
keys::PcKey ReadPcKey(Machine& machine);

}  // namespace cwlog
