// What terminals send for the keys the program uses, as recorded from real terminals, and the PC
// codes each must become: the table the key decoder and the key test are both tested against.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/pc_keys.h"

namespace cwlog {

using Codes = std::vector<int>;

// The codes the machine delivers for `pressed`, one key after the other.
inline Codes Keys(std::initializer_list<keys::PcKey> pressed) {
  Codes codes;
  for (keys::PcKey key : pressed) {
    // A key with code 0 takes two entries, the 0 and its scan code, so F1 becomes {0, 59}; another
    // key takes one, so Enter becomes {13} and its scan code is left out.
    codes.push_back(key.code);
    if (key.code == 0) codes.push_back(key.scan);
  }
  return codes;
}

// One key press: the whole of what a terminal sends for it, and its one or two codes. The key test
// expects a row to decode to a single piece, so two presses must not share one.
struct KeyCase {
  std::string bytes;
  Codes codes;
};

// What the terminals send for each key the program uses, and the PC codes it must become.
inline std::vector<KeyCase> RecordedKeys() {
  // Several rows may lead to the same key, since terminals differ: Home comes as \033[1~, \033[H
  // and \033OH. The modifier number is one plus 1 for Shift, 2 for Alt and 4 for Ctrl, so
  // \033[1;5P is Ctrl+F1. In \033[27;6;65~ the 6 is Shift and Ctrl and 65 is 'A', which gives code
  // 1, the same as Ctrl+A.
  std::vector<KeyCase> cases = {
      {"\033OP", Keys({keys::kF1})},
      {"\033OQ", Keys({keys::kF2})},
      {"\033OR", Keys({keys::kF3})},
      {"\033OS", Keys({keys::kF4})},
      {"\033[11~", Keys({keys::kF1})},
      {"\033[12~", Keys({keys::kF2})},
      {"\033[13~", Keys({keys::kF3})},
      {"\033[14~", Keys({keys::kF4})},
      {"\033[15~", Keys({keys::kF5})},
      {"\033[17~", Keys({keys::kF6})},
      {"\033[18~", Keys({keys::kF7})},
      {"\033[19~", Keys({keys::kF8})},
      {"\033[20~", Keys({keys::kF9})},
      {"\033[21~", Keys({keys::kF10})},
      {"\033[23~", Keys({keys::kF11})},
      {"\033[1;2P", Keys({keys::kShiftF1})},
      {"\033[1;2Q", Keys({keys::kShiftF2})},
      {"\033[1;2R", Keys({keys::kShiftF3})},
      {"\033[1;2S", Keys({keys::kShiftF4})},
      {"\033[15;2~", Keys({keys::kShiftF5})},
      {"\033[17;2~", Keys({keys::kShiftF6})},
      {"\033[18;2~", Keys({keys::kShiftF7})},
      {"\033[19;2~", Keys({keys::kShiftF8})},
      {"\033[20;2~", Keys({keys::kShiftF9})},
      {"\033[21;2~", Keys({keys::kShiftF10})},
      {"\033[1;5P", Keys({keys::kCtrlF1})},
      {"\033[1;5Q", Keys({keys::kCtrlF2})},
      {"\033[20;5~", Keys({keys::kCtrlF9})},
      {"\033[21;5~", Keys({keys::kCtrlF10})},
      {"\033[1;3P", Keys({keys::kAltF1})},
      {"\033[1;3Q", Keys({keys::kAltF2})},
      {"\033[20;3~", Keys({keys::kAltF9})},
      {"\033[21;3~", Keys({keys::kAltF10})},
      {"\033[1~", Keys({keys::kHome})},
      {"\033[4~", Keys({keys::kEnd})},
      {"\033[H", Keys({keys::kHome})},
      {"\033[F", Keys({keys::kEnd})},
      {"\033OH", Keys({keys::kHome})},
      {"\033OF", Keys({keys::kEnd})},
      {"\033[A", Keys({keys::kUp})},
      {"\033[B", Keys({keys::kDown})},
      {"\033[C", Keys({keys::kRight})},
      {"\033[D", Keys({keys::kLeft})},
      {"\033OA", Keys({keys::kUp})},
      {"\033OB", Keys({keys::kDown})},
      {"\033OC", Keys({keys::kRight})},
      {"\033OD", Keys({keys::kLeft})},
      {"\033[5~", Keys({keys::kPgUp})},
      {"\033[6~", Keys({keys::kPgDn})},
      {"\033[2~", Keys({keys::kIns})},
      {"\033[3~", Keys({keys::kDel})},
      {"\033[2;3~", Keys({keys::kAltIns})},
      {"\033[1;5H", Keys({keys::kCtrlHome})},
      {"\033[1;5F", Keys({keys::kCtrlEnd})},
      {"\033[5;5~", Keys({keys::kCtrlPgUp})},
      {"\033[6;5~", Keys({keys::kCtrlPgDn})},
      {"\033[Z", Keys({keys::kShiftTab})},
      {"\t", Keys({keys::kTab})},
      {"\r", Keys({keys::kEnter})},
      {"\x7f", Keys({keys::kBackspace})},
      {"\b", Keys({keys::kBackspace})},
      {"\n", Keys({keys::kCtrlEnter})},
      {"\033[13;5u", Keys({keys::kCtrlEnter})},
      {"\033[27;5;13~", Keys({keys::kCtrlEnter})},
      {"\033", Keys({keys::kEsc})},
      // The Linux console's F1..F5 and rxvt's Ctrl+F1 and Shift+F3.
      {"\033[[A", Keys({keys::kF1})},
      {"\033[[B", Keys({keys::kF2})},
      {"\033[[C", Keys({keys::kF3})},
      {"\033[[D", Keys({keys::kF4})},
      {"\033[[E", Keys({keys::kF5})},
      {"\033[11^", Keys({keys::kCtrlF1})},
      {"\033[25~", Keys({keys::kShiftF3})},
      // F12 is a second F10.
      {"\033[24~", Keys({keys::kF10})},
      {"\033[24;2~", Keys({keys::kShiftF10})},
      {"\033[24;5~", Keys({keys::kCtrlF10})},
      {"\033[24;3~", Keys({keys::kAltF10})},
      // Alt with a key that has a sequence, sent as ESC before the sequence.
      {"\033\033[21~", Keys({keys::kAltF10})},
      {"\033\033OP", Keys({keys::kAltF1})},
      // Other keys in the extended keyboard protocols.
      {"\033[97;5u", {1}},
      {"\033[120;3u", Keys({keys::kAltX})},
      {"\033[9;2u", Keys({keys::kShiftTab})},
      {"\033[13;2u", Keys({keys::kEnter})},
      {"\033[97;2u", {'A'}},
      {"\033[27;6;65~", {1}},
  };
  // Paired by position with altKeys, in the order of the keyboard's rows: 'q' at 0 goes with
  // kAltQ. Change both together, as the loop runs over this string and would read past the end of
  // a shorter array.
  const std::string altLetters = "qwertyuiopasdfghjklzxcvbnm";
  const keys::PcKey altKeys[] = {
      keys::kAltQ, keys::kAltW, keys::kAltE, keys::kAltR, keys::kAltT, keys::kAltY, keys::kAltU,
      keys::kAltI, keys::kAltO, keys::kAltP, keys::kAltA, keys::kAltS, keys::kAltD, keys::kAltF,
      keys::kAltG, keys::kAltH, keys::kAltJ, keys::kAltK, keys::kAltL, keys::kAltZ, keys::kAltX,
      keys::kAltC, keys::kAltV, keys::kAltB, keys::kAltN, keys::kAltM};
  for (size_t i = 0; i < altLetters.size(); ++i) {
    char lower = altLetters[i];
    char upper = static_cast<char>(lower - 'a' + 'A');
    // The std::string is needed because a literal plus a char would move the pointer instead of
    // appending.
    cases.push_back({std::string("\033") + lower, Keys({altKeys[i]})});
    // The capital gives the same Alt key. ESC O also begins sequences such as \033OP, so it can
    // become Alt+O only when nothing follows in time.
    cases.push_back({std::string("\033") + upper, Keys({altKeys[i]})});
  }
  const keys::PcKey altDigits[] = {keys::kAlt1, keys::kAlt2, keys::kAlt3, keys::kAlt4, keys::kAlt5,
                                   keys::kAlt6, keys::kAlt7, keys::kAlt8, keys::kAlt9};
  for (int digit = 1; digit <= 9; ++digit) {
    cases.push_back({"\033" + std::to_string(digit), Keys({altDigits[digit - 1]})});
  }
  // An octal escape ends after three digits, so this is ESC and then the character 0. It stands
  // outside the loop, where digit - 1 would give index -1.
  cases.push_back({"\0330", Keys({keys::kAlt0})});
  // Ctrl with a letter sends the letter's place in the alphabet. 8, 9, 10 and 13 repeat the rows
  // for \b, \t, \n and \r above, so both must agree on the code. The inner braces make a list of
  // one code, not a vector of that many zeros.
  for (int letter = 1; letter <= 26; ++letter) {
    cases.push_back({std::string(1, static_cast<char>(letter)), {letter}});
  }
  // Printable characters stand for themselves, from the space to '~'; 0x7f is left out because the
  // table has it as Backspace.
  for (int c = 0x20; c < 0x7f; ++c) cases.push_back({std::string(1, static_cast<char>(c)), {c}});
  return cases;
}

}  // namespace cwlog
