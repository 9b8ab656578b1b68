#include "keyer/cw_settings.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/entry_fields.h"
#include "core/program.h"
#include "keyer/morse.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

constexpr int kStatusRow = 21;
constexpr int kSpeedRow = 22;
constexpr int kFastestWpm = 48, kSlowestWpm = 6;

bool IsDigit(uint8_t code) { return code >= '0' && code <= '9'; }

// The value of a text of digits; nothing for an empty text.
std::optional<unsigned> NumberOf(const std::string& text) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be read as one number: a stray character or a value too large for unsigned
  // gives nothing, and the callers then keep the old setting.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

// A field of digits edited in place: a digit overwrites the one under the cursor or is appended
// after the last, up to `max`; Backspace, Del, Home, Left, Right and End as usual. The cursor runs
// 1 .. length + 1.
struct DigitField {
  std::string text;
  std::size_t max;
  std::size_t cursor = 1;

  // True when the key was one of the editing keys.
  bool Edit(keys::PcKey key) {
    if (key.code != 0 && IsDigit(key.code)) {
      // With the field full and the cursor after its last digit, the key counts as handled but
      // changes nothing.
      if (cursor > max) return true;
      if (cursor <= text.size()) {
        text[cursor - 1] = static_cast<char>(key.code);
      } else {
        text += static_cast<char>(key.code);
      }
      ++cursor;
      return true;
    }
    if (key == keys::kBackspace) {
      // The cursor steps back first, then the digit now under it goes: in "123" with the cursor at
      // 3, the 2 is erased and the cursor stands at 2.
      if (cursor > 1) text.erase(--cursor - 1, 1);
      return true;
    }
    if (key == keys::kDel) {
      if (cursor <= text.size()) text.erase(cursor - 1, 1);
    } else if (key == keys::kHome) {
      cursor = 1;
    } else if (key == keys::kLeft) {
      if (cursor > 1) --cursor;
    } else if (key == keys::kRight) {
      if (cursor <= text.size()) ++cursor;
    } else if (key == keys::kEnd) {
      cursor = text.size() + 1;
    } else {
      return false;
    }
    return true;
  }
};

// The field's own window cleared, the text written and the cursor at the editing column.
void ShowField(Machine& machine, const std::string& text, std::size_t cursor) {
  Console& console = machine.console();
  console.ClrScr();
  console.Write(text);
  // Columns count from the left edge of the current window, so the caller must have set the
  // field's window before this.
  console.GotoXY(static_cast<int>(cursor), 1);
}

// The speed index whose label is `wpm` (an even 6..48).
int SpeedIndexOf(unsigned wpm) { return (50 - static_cast<int>(wpm)) / 2; }

}  // namespace

// Puts the status line back after an editor has used it. The caller passes the right edge and the
// colour; the text appears only while half-baud sending is on, and the cursor returns to the entry
// line in either case.
void DrawHalfBaudLine(Program& program, int right, int colour) {
  TextWindow(program.machine, 54, kStatusRow, right, kStatusRow, kBlue, colour);
  if (program.state.loop.halfBaud) program.console().Write("Half-baud sending");
  RestoreEntryCursor(program);
}

// The index runs against the speed, so faster lowers it. At 1 (48 WpM) or 22 (6 WpM) a further
// step leaves it alone, and direction 0 only redraws the label.
void ChangeSpeed(Program& program, int direction) {
  uint8_t& index = program.state.setup.cwSpeedIndex;
  if (direction == kFaster && index > 1) --index;
  if (direction == kSlower && index < kSpeedCount) ++index;
  TextWindow(program.machine, 71, kSpeedRow, 78, kSpeedRow, kBlue, kLightGrey);
  program.console().Write(std::string(SpeedLabel(index)) + " WpM");
  RestoreEntryCursor(program);
}

void EditSpeed(Program& program) {
  ProgramState& s = program.state;
  std::string text(SpeedLabel(s.setup.cwSpeedIndex));
  std::size_t cursor = 1;
  // Until a key edits it, the speed shown is there to be replaced: the first digit typed is the
  // new speed's first digit.
  bool untouched = true;
  TextWindow(program.machine, 71, kSpeedRow, 73, kSpeedRow, kBlue, kWhite);
  for (bool done = false; !done;) {
    ShowField(program.machine, text, cursor);
    keys::PcKey key = ReadPcKey(program.machine);
    bool digit = key.code != 0 && IsDigit(key.code);
    bool edits = digit || key == keys::kBackspace || key == keys::kDel || key == keys::kHome ||
                 key == keys::kLeft || key == keys::kRight || key == keys::kEnd;
    if (digit && untouched) text.clear();
    if (edits) untouched = false;
    if (digit) {
      // Two characters at most: one pushed beyond the second is lost.
      if (cursor <= 2) {
        text.insert(std::min(cursor - 1, text.size()), 1, static_cast<char>(key.code));
        if (text.size() > 2) text.resize(2);
        ++cursor;
      }
    } else if (key == keys::kBackspace) {
      if (cursor == 3) text.erase(--cursor - 1, 1);
    } else if (key == keys::kDel) {
      if (cursor <= text.size()) text.erase(cursor - 1, 1);
    } else if (key == keys::kHome || key == keys::kLeft) {
      cursor = 1;
    } else if (key == keys::kRight || key == keys::kEnd) {
      cursor = 2;
    } else if (key == keys::kEsc) {
      if (text.empty()) text = SpeedLabel(s.setup.cwSpeedIndex);
      done = true;
    } else {
      done = key == keys::kEnter || key == keys::kAltS;
    }
  }
  if (std::optional<unsigned> wpm = NumberOf(text)) {
    unsigned v = *wpm - *wpm % 2;
    v = std::clamp<unsigned>(v, kSlowestWpm, kFastestWpm);
    s.setup.cwSpeedIndex = static_cast<uint8_t>(SpeedIndexOf(v));
  }
  ChangeSpeed(program, 0);
}

void EditCutCharacter(Program& program, char digit) {
  ProgramState& s = program.state;
  Console& console = program.console();
  // The reference points into the setup, so an accepted key takes effect at once, before Enter or
  // Esc. Any digit other than '0' and '1' is treated as '9'.
  char& cut = digit == '0' ? s.setup.cutZero : digit == '1' ? s.setup.cutOne : s.setup.cutNine;
  std::string_view allowed = digit == '0' ? "0OT" : digit == '1' ? "1A" : "9N";
  TextWindow(program.machine, 54, kStatusRow, 77, kStatusRow, kBlue, kWhite);
  console.Write(std::string(" Send \"") + digit + "\" as \" \" (+Esc)");
  for (;;) {
    // Column 68 is the blank between the second pair of quotes: the prompt starts at 54 and the
    // blank is 14 characters on. The window is not cleared, as its other cell holds the closing
    // quote.
    console.Window(68, kStatusRow, 69, kStatusRow);
    console.Write(cut);
    console.GotoXY(1, 1);
    keys::PcKey key = ReadPcKey(program.machine);
    if (key == keys::kEnter || key == keys::kEsc) break;
    // Small letters are folded to capitals, so 't' is accepted as 'T' for zero.
    uint8_t code = key.code >= 'a' && key.code <= 'z' ? key.code - 'a' + 'A' : key.code;
    if (code != 0 && allowed.find(static_cast<char>(code)) != std::string_view::npos) {
      cut = static_cast<char>(code);
    }
  }
  DrawHalfBaudLine(program, 77, kLightGrey);
}

void EditPttDelay(Program& program) {
  ProgramState& s = program.state;
  TextWindow(program.machine, 54, kStatusRow, 78, kStatusRow, kBlue, kWhite);
  program.console().Write("   PTT delay =     Ms");
  DigitField field{std::to_string(s.setup.pttDelayMs).substr(0, 3), 3};
  program.console().Window(69, kStatusRow, 72, kStatusRow);
  for (;;) {
    ShowField(program.machine, field.text, field.cursor);
    keys::PcKey key = ReadPcKey(program.machine);
    if (key == keys::kEnter || key == keys::kEsc || key == keys::kAltL) break;
    field.Edit(key);
  }
  if (std::optional<unsigned> ms = NumberOf(field.text)) {
    s.setup.pttDelayMs = static_cast<uint16_t>(std::min<unsigned>(*ms, kMaxPttDelayMs));
  }
  s.setup.pttDelayUnits = PttDelayUnits(s.setup.pttDelayMs, s.setup.timingFactor);
  DrawHalfBaudLine(program, 78, kLightGrey);
}

void EditAutoCqPause(Program& program) {
  ProgramState& s = program.state;
  TextWindow(program.machine, 54, kStatusRow, 78, kStatusRow, kBlue, kWhite);
  program.console().Write("AUTO-CQ pause =   Sec");
  char digit = static_cast<char>('0' + std::clamp<int>(s.setup.autoCqPauseSeconds, 1, 9));
  program.console().Window(70, kStatusRow, 71, kStatusRow);
  for (;;) {
    ShowField(program.machine, std::string(1, digit), 1);
    keys::PcKey key = ReadPcKey(program.machine);
    if (key == keys::kEnter || key == keys::kEsc || key == keys::kAltA || key == keys::kAltX) break;
    if (key.code >= '1' && key.code <= '9') digit = static_cast<char>(key.code);
  }
  s.setup.autoCqPauseSeconds = static_cast<uint16_t>(digit - '0');
  s.keyer.autoCqTickUnits = AutoCqTickUnits(s.setup.autoCqPauseSeconds, s.setup.timingFactor);
  DrawHalfBaudLine(program, 78, kWhite);
}

// Splits the digits in half and fills each half with zeros to three: "12" gives "001002", and
// "12007" splits into "12" and "007" and gives "012007". For an odd count the second half is the
// longer. Two to six digits always make six.
std::string CompleteExchange(std::string_view digits) {
  std::size_t half = digits.size() / 2;
  auto group = [](std::string_view part) {
    return std::string(part.size() < 3 ? 3 - part.size() : 0, '0') + std::string(part);
  };
  return group(digits.substr(0, half)) + group(digits.substr(half));
}

void EditSentExchange(Program& program) {
  ProgramState& s = program.state;
  Console& console = program.console();
  DigitField field{s.setup.sentExchange.str(), 6};
  console.TextColor(kRed);
  // Seven columns hold the six digits and the cursor after them.
  console.Window(31, kEntryRow, 37, kEntryRow);
  for (bool done = false; !done;) {
    ShowField(program.machine, field.text, field.cursor);
    keys::PcKey key = ReadPcKey(program.machine);
    bool ends = key == keys::kAltX || key == keys::kIns || key == keys::kAltIns;
    if (key == keys::kEnter || key == keys::kEsc) {
      // Enter or Esc on an empty field brings the current exchange back, so the edit can end.
      if (field.text.empty()) field.text = s.setup.sentExchange.str();
      ends = true;
    } else if (!ends) {
      field.Edit(key);
    }
    // Fewer than two digits cannot make an exchange.
    done = ends && field.text.size() >= 2;
  }
  std::string exchange = CompleteExchange(field.text);
  s.setup.sentExchange = exchange;
  s.setup.passOnGroup = exchange.substr(0, 3);
  // The exchange has six digits by now, so stoi gets three digits and cannot fail.
  s.setup.serialNumber = static_cast<uint16_t>(std::stoi(exchange.substr(3, 3)));
  // StepSerial rebuilds the sent exchange from the group and the serial, so both must be set
  // before it; step 0 keeps the number and redraws it.
  StepSerial(program, 0, true);
}

}  // namespace cwlog
