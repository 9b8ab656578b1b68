#include "platform/key_test.h"

#include <cstdio>

#include "platform/linux_machine.h"

namespace cwlog {
namespace {

// Text colours of the screen (PC colour numbers).
constexpr int kBlack = 0, kBlue = 1, kLightGrey = 7, kYellow = 14, kWhite = 15;

// Screen row of the newest-at-bottom list's first entry, with the column header one row above.
// With 12 shown rows the list takes rows 4 to 15, and the alternatives start on row 17.
constexpr int kListTop = 4;
constexpr int kBytesWidth = 28;
constexpr int kCodeWidth = 7;
constexpr int kNameWidth = 15;

struct Alternative {
  keys::PcKey key;
  std::string_view note;
};

// What docs/keys.md says of the keys that desktops and terminals often keep for themselves.
constexpr Alternative kAlternatives[] = {
    {keys::kAltF1, "taken? Alt+V does it"},   {keys::kAltF2, "taken? Alt+B does it"},
    {keys::kF10, "taken? F12 does it"},       {keys::kShiftF10, "taken? Shift+F12"},
    {keys::kCtrlF10, "taken? Ctrl+F12"},      {keys::kAltF10, "taken? Alt+F12"},
    {keys::kF11, "taken? Alt+C does it"},     {keys::kCtrlF1, "taken? Alt+M twice"},
    {keys::kCtrlF2, "taken? Alt+M does it"},  {keys::kAltF9, "taken? Alt+S sets speed"},
    {keys::kEnter, "Ctrl+Enter? use Ctrl+J"}, {keys::kCtrlEnter, "Ctrl+J does it too"},
    {keys::kCtrlS, "needs flow control off"},
};

// The screen's list of those keys, two to a row.
constexpr std::string_view kAlternativeRows[] = {
    "Keys a desktop or terminal may keep for itself, and what does the same:",
    "  Alt+F1  previous band: Alt+V         Alt+F2  next band: Alt+B",
    "  F10     AUTO CQ: F12                 F11     CQ / Search: Alt+C",
    "  Ctrl+F1 previous mode: Alt+M twice   Ctrl+F2 next mode: Alt+M",
    "  Alt+F9  slower: Alt+S                Alt+F10 faster: Alt+F12",
    "  Ctrl+Enter (most terminals send Enter): Ctrl+J; Shift/Ctrl+F10: F12",
    "  Ctrl+S  sidetone: needs the terminal's flow control off",
    "More in docs/keys.md and in the manual page (man cwlog).",
};

// F12 comes in with the codes of F10, which it stands in for, with every modifier: the row names
// the key that was pressed, and what it does.
bool IsF12(const KeyDecoder::Piece& piece) {
  const keys::PcKey key = *piece.key;
  bool tenCodes = key == keys::kF10 || key == keys::kShiftF10 || key == keys::kCtrlF10 ||
                  key == keys::kAltF10;
  return tenCodes && piece.bytes.starts_with("\033[24");
}

// Pads or cuts to exactly `width` characters so the columns line up; a cut text ends in "~". At
// width 7, "97" gains five blanks and "ABCDEFGHI" becomes "ABCDEF~".
std::string Fitted(std::string text, std::size_t width) {
  if (text.size() > width) text = text.substr(0, width - 1) + "~";
  text.resize(width, ' ');
  return text;
}

}  // namespace

std::string ShownBytes(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    // Where char is signed, a byte such as 0xC3 would be negative and print as ffffffc3; the
    // unsigned copy gives c3.
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\033':
        shown += "\\e";
        // Goes on with the next byte of the loop, past the printable and hex handling below the
        // switch.
        continue;
      case '\r':
        shown += "\\r";
        continue;
      case '\n':
        shown += "\\n";
        continue;
      case '\t':
        shown += "\\t";
        continue;
      // Doubled, so that a typed backslash followed by "e" is not read as ESC.
      case '\\':
        shown += "\\\\";
        continue;
      default:
        break;
    }
    if (byte > ' ' && byte < 127) {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      shown += hex;
    }
  }
  return shown;
}

// The view refers to a string literal in the table, so it stays valid after the return.
std::string_view KeyAlternative(keys::PcKey key) {
  for (const Alternative& alternative : kAlternatives) {
    if (alternative.key == key) return alternative.note;
  }
  return {};
}

std::string KeyTestRow(const KeyDecoder::Piece& piece) {
  std::string row = Fitted(ShownBytes(piece.bytes), kBytesWidth) + " ";
  if (!piece.key) return row + "no key: cwlog drops this sequence";
  const keys::PcKey key = *piece.key;
  std::string code = key.code == 0 ? "0," + std::to_string(key.scan) : std::to_string(key.code);
  std::string name = KeyName(key);
  std::string note(KeyAlternative(key));
  if (IsF12(piece)) {
    note = "does what " + name + " does";
    name.replace(name.find("F10"), 3, "F12");
  }
  return row + Fitted(code, kCodeWidth) + " " + Fitted(name, kNameWidth) + " " + note;
}

void KeyTest::Take(const KeyDecoder::Piece& piece) {
  rows_.push_back(KeyTestRow(piece));
  // One row is added per call, so removing one is enough to keep the limit.
  if (rows_.size() > static_cast<std::size_t>(kShownRows)) rows_.pop_front();
  // A dropped piece counts as the key {0xFF, 0xFF}, so it breaks a run: Esc, a dropped piece, Esc
  // leaves the count at 1.
  keys::PcKey key = piece.key.value_or(keys::PcKey{0xFF, 0xFF});
  // Compares with the previous key, so it has to come before lastKey_ is replaced.
  repeats_ = key == lastKey_ ? repeats_ + 1 : 1;
  lastKey_ = key;
  // Worked out afresh for each piece: another key taken after the ending one would set it back to
  // false.
  finished_ = (key == keys::kEsc && repeats_ >= 3) || (key == keys::kCtrlC && repeats_ >= 2);
}

void KeyTest::Draw(Console& console) const {
  console.Window(1, 1, Console::kColumns, Console::kRows);
  console.TextBackground(kBlue);
  console.TextColor(kWhite);
  console.ClrScr();
  console.Window(1, 1, Console::kColumns, 1);
  console.TextBackground(kLightGrey);
  console.TextColor(kBlack);
  console.ClrScr();
  console.Write(" cwlog key test: press keys.   Esc three times or Ctrl+C twice ends it.");
  // The list: its header, then the rows with the newest on the last one.
  console.Window(2, kListTop - 1, Console::kColumns - 1, kListTop + kShownRows - 1);
  console.TextBackground(kBlue);
  console.TextColor(kYellow);
  console.Write(Fitted("Bytes the terminal sent", kBytesWidth) + " " +
                Fitted("PC code", kCodeWidth) + " " + Fitted("Key", kNameWidth) + " Note");
  console.TextColor(kWhite);
  // Counted within the window, whose row 1 is the header: a single entry goes on row 13, the last,
  // and twelve entries start on row 2.
  int y = 2 + kShownRows - static_cast<int>(rows_.size());
  for (const std::string& text : rows_) {
    console.GotoXY(1, y++);
    // Short of the window's last column, so that no row wraps and scrolls the list.
    console.Write(text.substr(0, Console::kColumns - 3));
  }
  console.Window(2, kListTop + kShownRows + 1, Console::kColumns - 1, Console::kRows);
  console.TextColor(kLightGrey);
  for (std::string_view text : kAlternativeRows) console.WriteLn(text);
  console.Window(1, 1, Console::kColumns, Console::kRows);
  console.GotoXY(Console::kColumns, 1);
}

void RunKeyTest(LinuxMachine& machine) {
  KeyTest test;
  while (!test.finished()) {
    test.Draw(machine.console());
    for (const KeyDecoder::Piece& piece : machine.WaitForInputPieces()) {
      test.Take(piece);
      // Leaves the rest of the batch untaken, since a further key would clear finished_ and keep
      // the test running.
      if (test.finished()) break;
    }
  }
}

}  // namespace cwlog
