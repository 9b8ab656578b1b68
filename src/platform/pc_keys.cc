/*
 * Turns the byte stream of Machine::ReadKey into whole key values, and key values into readable
 * names. A key is either a character code or, when its code is 0, an extended key told apart by
 * its scan code; reading and naming both branch on that same test. Naming looks the key up in one
 * of two constant tables, chosen by the branch, and builds a name from the number when the table
 * has no entry, so the result is never empty. Nothing is kept between calls.
 */
#include "platform/pc_keys.h"

#include <string_view>

#include "platform/machine.h"

namespace cwlog {
namespace {

// One row of the name tables. The name is a view of a string literal, which lives as long as the
// program, so the tables can be constexpr and own no memory.
struct NamedKey {
  keys::PcKey key;
  std::string_view name;
};

// Every extended key of the keyboard by name.
constexpr NamedKey kExtendedKeys[] = {
    {keys::kAltEsc, "Alt+Esc"},
    {keys::kCtrlSpace, "Ctrl+Space"},
    {keys::kAltBackspace, "Alt+Backspace"},
    {keys::kShiftTab, "Shift+Tab"},
    {keys::kAltEnter, "Alt+Enter"},
    {keys::kAltQ, "Alt+Q"},
    {keys::kAltW, "Alt+W"},
    {keys::kAltE, "Alt+E"},
    {keys::kAltR, "Alt+R"},
    {keys::kAltT, "Alt+T"},
    {keys::kAltY, "Alt+Y"},
    {keys::kAltU, "Alt+U"},
    {keys::kAltI, "Alt+I"},
    {keys::kAltO, "Alt+O"},
    {keys::kAltP, "Alt+P"},
    {keys::kAltA, "Alt+A"},
    {keys::kAltS, "Alt+S"},
    {keys::kAltD, "Alt+D"},
    {keys::kAltF, "Alt+F"},
    {keys::kAltG, "Alt+G"},
    {keys::kAltH, "Alt+H"},
    {keys::kAltJ, "Alt+J"},
    {keys::kAltK, "Alt+K"},
    {keys::kAltL, "Alt+L"},
    {keys::kAltZ, "Alt+Z"},
    {keys::kAltX, "Alt+X"},
    {keys::kAltC, "Alt+C"},
    {keys::kAltV, "Alt+V"},
    {keys::kAltB, "Alt+B"},
    {keys::kAltN, "Alt+N"},
    {keys::kAltM, "Alt+M"},
    {keys::kAlt1, "Alt+1"},
    {keys::kAlt2, "Alt+2"},
    {keys::kAlt3, "Alt+3"},
    {keys::kAlt4, "Alt+4"},
    {keys::kAlt5, "Alt+5"},
    {keys::kAlt6, "Alt+6"},
    {keys::kAlt7, "Alt+7"},
    {keys::kAlt8, "Alt+8"},
    {keys::kAlt9, "Alt+9"},
    {keys::kAlt0, "Alt+0"},
    {keys::kAltMinus, "Alt+-"},
    {keys::kAltEquals, "Alt+="},
    {keys::kAltLeftBracket, "Alt+["},
    {keys::kAltRightBracket, "Alt+]"},
    {keys::kAltSemicolon, "Alt+;"},
    {keys::kAltQuote, "Alt+'"},
    {keys::kAltBackquote, "Alt+`"},
    {keys::kAltBackslash, "Alt+\\"},
    {keys::kAltComma, "Alt+,"},
    {keys::kAltPeriod, "Alt+."},
    {keys::kAltSlash, "Alt+/"},
    {keys::kF1, "F1"},
    {keys::kF2, "F2"},
    {keys::kF3, "F3"},
    {keys::kF4, "F4"},
    {keys::kF5, "F5"},
    {keys::kF6, "F6"},
    {keys::kF7, "F7"},
    {keys::kF8, "F8"},
    {keys::kF9, "F9"},
    {keys::kF10, "F10"},
    {keys::kF11, "F11"},
    {keys::kShiftF1, "Shift+F1"},
    {keys::kShiftF2, "Shift+F2"},
    {keys::kShiftF3, "Shift+F3"},
    {keys::kShiftF4, "Shift+F4"},
    {keys::kShiftF5, "Shift+F5"},
    {keys::kShiftF6, "Shift+F6"},
    {keys::kShiftF7, "Shift+F7"},
    {keys::kShiftF8, "Shift+F8"},
    {keys::kShiftF9, "Shift+F9"},
    {keys::kShiftF10, "Shift+F10"},
    {keys::kShiftF11, "Shift+F11"},
    {keys::kCtrlF1, "Ctrl+F1"},
    {keys::kCtrlF2, "Ctrl+F2"},
    {keys::kCtrlF3, "Ctrl+F3"},
    {keys::kCtrlF4, "Ctrl+F4"},
    {keys::kCtrlF5, "Ctrl+F5"},
    {keys::kCtrlF6, "Ctrl+F6"},
    {keys::kCtrlF7, "Ctrl+F7"},
    {keys::kCtrlF8, "Ctrl+F8"},
    {keys::kCtrlF9, "Ctrl+F9"},
    {keys::kCtrlF10, "Ctrl+F10"},
    {keys::kCtrlF11, "Ctrl+F11"},
    {keys::kAltF1, "Alt+F1"},
    {keys::kAltF2, "Alt+F2"},
    {keys::kAltF3, "Alt+F3"},
    {keys::kAltF4, "Alt+F4"},
    {keys::kAltF5, "Alt+F5"},
    {keys::kAltF6, "Alt+F6"},
    {keys::kAltF7, "Alt+F7"},
    {keys::kAltF8, "Alt+F8"},
    {keys::kAltF9, "Alt+F9"},
    {keys::kAltF10, "Alt+F10"},
    {keys::kAltF11, "Alt+F11"},
    {keys::kHome, "Home"},
    {keys::kUp, "Up"},
    {keys::kPgUp, "PgUp"},
    {keys::kLeft, "Left"},
    {keys::kRight, "Right"},
    {keys::kEnd, "End"},
    {keys::kDown, "Down"},
    {keys::kPgDn, "PgDn"},
    {keys::kIns, "Ins"},
    {keys::kDel, "Del"},
    {keys::kCtrlHome, "Ctrl+Home"},
    {keys::kCtrlUp, "Ctrl+Up"},
    {keys::kCtrlPgUp, "Ctrl+PgUp"},
    {keys::kCtrlLeft, "Ctrl+Left"},
    {keys::kCtrlRight, "Ctrl+Right"},
    {keys::kCtrlEnd, "Ctrl+End"},
    {keys::kCtrlDown, "Ctrl+Down"},
    {keys::kCtrlPgDn, "Ctrl+PgDn"},
    {keys::kCtrlIns, "Ctrl+Ins"},
    {keys::kCtrlDel, "Ctrl+Del"},
    {keys::kCtrlTab, "Ctrl+Tab"},
    {keys::kAltHome, "Alt+Home"},
    {keys::kAltUp, "Alt+Up"},
    {keys::kAltPgUp, "Alt+PgUp"},
    {keys::kAltLeft, "Alt+Left"},
    {keys::kAltRight, "Alt+Right"},
    {keys::kAltEnd, "Alt+End"},
    {keys::kAltDown, "Alt+Down"},
    {keys::kAltPgDn, "Alt+PgDn"},
    {keys::kAltIns, "Alt+Ins"},
    {keys::kAltDel, "Alt+Del"},
    {keys::kAltTab, "Alt+Tab"},
};

// Character codes that are keys of their own rather than Ctrl with a letter.
constexpr NamedKey kCharacterKeys[] = {
    {keys::kBackspace, "Backspace"},
    {keys::kTab, "Tab"},
    {keys::kCtrlEnter, "Ctrl+Enter"},
    {keys::kEnter, "Enter"},
    {keys::kEsc, "Esc"},
    {keys::kSpace, "Space"},
    {{28}, "Ctrl+\\"},
    {{29}, "Ctrl+]"},
    {{30}, "Ctrl+^"},
    {{31}, "Ctrl+_"},
    {{127}, "Ctrl+Backspace"},
};

}  // namespace

// Waits for a key as ReadKey does. Both bytes of an extended key must be taken here: if the second
// stayed behind, the next reader would take it for a character, a scan code of 59 for instance as
// a semicolon.
keys::PcKey ReadPcKey(Machine& machine) {
  keys::PcKey key{machine.ReadKey()};
  // The scan code is read only after a 0; for a character key a second read would wait for, and
  // swallow, the next key.
  if (key.code == 0) key.scan = machine.ReadKey();
  return key;
}

// The name is returned as a string of its own, so the caller holds no view into the tables.
std::string KeyName(keys::PcKey key) {
  if (key.code == 0) {
    for (const NamedKey& named : kExtendedKeys) {
      if (named.key == key) return std::string(named.name);
    }
    // An extended key without an entry is still told apart by its scan code in decimal: 200 would
    // give "extended key 200".
    return "extended key " + std::to_string(key.scan);
  }
  // This lookup has to come before the two general rules below, which would otherwise show Esc as
  // Ctrl with a character and code 127 as an unprintable character in quotes.
  for (const NamedKey& named : kCharacterKeys) {
    // Only the code is compared, as the scan code means nothing for a character key.
    if (named.key.code == key.code) return std::string(named.name);
  }
  // Code 0 was dealt with above, so the codes here start at 1, which stands for A: code 3 gives
  // 'A' + 3 - 1, hence "Ctrl+C".
  if (key.code < 32) return std::string("Ctrl+") + static_cast<char>('A' + key.code - 1);
  // The code goes between the quotes as a single byte, without any conversion of the character
  // set; code 65 gives 'A' with its quotes.
  return std::string("'") + static_cast<char>(key.code) + "'";
}

}  // namespace cwlog
