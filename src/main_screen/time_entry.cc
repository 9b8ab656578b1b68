#include "main_screen/time_entry.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "core/entry_fields.h"
#include "core/program.h"
#include "main_screen/help.h"
#include "main_screen/indicator_panels.h"
#include "main_screen/quit.h"
#include "main_screen/status_display.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

constexpr int kHourColumn = 11, kMinuteColumn = 14;
// Where the help legend of row 1 starts while each field is edited.
constexpr int kHourHeaderLeft = 54, kMinuteHeaderLeft = 55;
constexpr int kModeSb = 2;
constexpr int kPreviousBand = 1, kNextBand = 2;
constexpr std::size_t kFieldLength = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNumber(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

int NumberOf(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// Whether `text` is an hour of 00..23 or the beginning of one: no digit typed can make another.
bool IsHourSoFar(std::string_view text) {
  if (text.empty()) return true;
  if (text[0] < '0' || text[0] > '2') return false;
  return text.size() < 2 || text[0] < '2' || text[1] <= '3';
}
// Whether `text` is a minute of 00..59 or the beginning of one.
bool IsMinuteSoFar(std::string_view text) { return text.empty() || text[0] <= '5'; }

bool IsHour(std::string_view text) {
  return text.size() == kFieldLength && IsNumber(text) && IsHourSoFar(text);
}
bool IsMinute(std::string_view text) {
  return text.size() == kFieldLength && IsNumber(text) && IsMinuteSoFar(text);
}

// Writes a clock field at its screen column, black on light grey. The window is one column wider
// than the field, so that the cursor may stand behind its second digit.
void WriteClockField(Program& program, int column, std::string_view text) {
  Console& console = program.console();
  console.Window(column, kEntryRow, column + 2, kEntryRow);
  console.TextBackground(kLightGrey);
  console.TextColor(kBlack);
  console.GotoXY(1, 1);
  console.Write("  ");
  console.GotoXY(1, 1);
  console.Write(text);
}

void ShowClockField(Program& program, int column, std::string_view text, std::size_t position) {
  WriteClockField(program, column, text);
  program.console().GotoXY(static_cast<int>(position), 1);
}

// Inserts `digit` into `text` at `position` when the result can still become a valid field;
// a full field takes nothing behind its last digit.
template <std::size_t N>
bool InsertDigit(ShortString<N>& text, std::size_t position, char digit,
                 bool (*isValidSoFar)(std::string_view)) {
  if (position > kFieldLength) return false;
  ShortString<N> result = text;
  result.InsertAt(position, digit);
  if (!isValidSoFar(result)) return false;
  text = result;
  return true;
}

template <std::size_t N>
void AddLeadingZero(ShortString<N>& text) {
  if (text.size() == 1) text = "0" + text.str();
}

// The help panel off or on, with the legend of row 1 starting at `left`.
void ToggleTimeHelp(Program& program, int left) {
  ProgramState& s = program.state;
  if (s.loop.helpShown) {
    s.loop.helpShown = false;
    DrawHelpHeader(program, left, false);
    TextWindow(program.machine, 53, 2, 80, 18, kLightGrey, kBlack);
    return;
  }
  s.loop.helpShown = true;
  DrawHelpHeader(program, left, true);
  s.loop.helpTopLine = 0;
  ShowHelp(program);
}

void StepBandAndEnd(Program& program, int direction) {
  StepBand(program, direction);
  program.state.loop.loopRequest = kEndIteration;
}

// The extended keys both editors share: help, the log editor, quit, band and mode. Returns false
// for any other key.
bool SharedKey(Program& program, TimeEntry& entry, uint8_t scan, int headerLeft) {
  ProgramState& s = program.state;
  switch (scan) {
    case keys::kAltH.scan:
      ToggleTimeHelp(program, headerLeft);
      break;
    case keys::kPgUp.scan:
      if (s.loop.helpShown && s.loop.helpTopLine > 14) {
        s.loop.helpTopLine = static_cast<uint8_t>(s.loop.helpTopLine - 15);
        ShowHelp(program);
      }
      break;
    case keys::kPgDn.scan:
      if (s.loop.helpShown && s.loop.helpTopLine < 16) {
        s.loop.helpTopLine = static_cast<uint8_t>(s.loop.helpTopLine + 15);
        ShowHelp(program);
      }
      break;
    case keys::kAltE.scan:
      entry.done = true;
      s.loop.editLogRequested = true;
      s.loop.loopRequest = kEndIteration;
      break;
    case keys::kAltX.scan:
      ConfirmQuit(program);
      break;
    case keys::kAltV.scan:
    case keys::kAltF1.scan:
      StepBandAndEnd(program, kPreviousBand);
      break;
    case keys::kAltB.scan:
    case keys::kAltF2.scan:
      StepBandAndEnd(program, kNextBand);
      break;
    case keys::kAltM.scan:
    case keys::kCtrlF1.scan:
    case keys::kCtrlF2.scan:
      SetMode(program, s.setup.mode == kModeCw ? kModeSb : kModeCw);
      s.loop.loopRequest = kEndIteration;
      break;
    default:
      return false;
  }
  return true;
}

// A paper log runs forward: a minute earlier than the previous QSO's under the same hour means
// the hour has turned, so the hour goes up by one (23, and the "no QSO yet" 24, to 00) and a beep
// tells the operator.
void AdvanceHour(Program& program) {
  ProgramState& s = program.state;
  const PreviousQsoTime& previous = s.clock.previousQsoTime;
  if (!(s.clock.minuteText.view() < previous.minuteText.view())) return;
  if (s.clock.hourText.view() != previous.hourText.view() || !IsNumber(s.clock.hourText)) return;
  int hour = NumberOf(s.clock.hourText) + 1;
  if (hour >= 24) hour = 0;
  s.clock.hourText = (hour < 10 ? "0" : "") + std::to_string(hour);
  WriteClockField(program, kHourColumn, s.clock.hourText);
  Beep(program.machine);
}

// The minute is complete. The time is finished only under a real hour; an hour left empty, with
// one digit or still the "no QSO yet" 24 sends the cursor to the hour field instead, so that no
// impossible time reaches the log.
void CompleteMinute(Program& program, TimeEntry& entry) {
  ProgramState& s = program.state;
  WriteClockField(program, kMinuteColumn, s.clock.minuteText);
  AdvanceHour(program);
  if (IsHour(s.clock.hourText)) {
    entry.done = true;
  } else {
    entry.field = 1;
  }
}

void HourCharacter(Program& program, TimeEntry& entry, uint8_t code) {
  ProgramState& s = program.state;
  if (IsDigit(static_cast<char>(code))) {
    if (!InsertDigit(s.clock.hourText, entry.position, static_cast<char>(code), IsHourSoFar))
      return;
    if (entry.position == kFieldLength) {
      WriteClockField(program, kHourColumn, s.clock.hourText);
      entry.field = 2;
    } else {
      ++entry.position;
    }
    return;
  }
  switch (code) {
    case keys::kTab.code:
    case keys::kEnter.code:
    case keys::kSpace.code:
      if (s.clock.hourText.empty()) return;
      AddLeadingZero(s.clock.hourText);
      WriteClockField(program, kHourColumn, s.clock.hourText);
      entry.field = 2;
      break;
    case keys::kBackspace.code:
      if (entry.position > 1) s.clock.hourText.DeleteAt(--entry.position);
      break;
    case keys::kEsc.code:
      s.clock.hourText.clear();
      entry.position = 1;
      break;
    default:
      break;
  }
}

void HourExtended(Program& program, TimeEntry& entry, uint8_t scan) {
  ProgramState& s = program.state;
  if (SharedKey(program, entry, scan, kHourHeaderLeft)) return;
  switch (scan) {
    case keys::kDel.scan:
      s.clock.hourText.DeleteAt(entry.position);
      break;
    case keys::kLeft.scan:
      if (entry.position > 1) --entry.position;
      break;
    case keys::kRight.scan:
      if (entry.position <= s.clock.hourText.size()) {
        ++entry.position;
      } else {
        entry.field = 2;
      }
      break;
    default:
      break;
  }
}

void MinuteCharacter(Program& program, TimeEntry& entry, uint8_t code) {
  ProgramState& s = program.state;
  if (IsDigit(static_cast<char>(code))) {
    if (!InsertDigit(s.clock.minuteText, entry.position, static_cast<char>(code), IsMinuteSoFar))
      return;
    if (++entry.position == kFieldLength + 1) CompleteMinute(program, entry);
    return;
  }
  switch (code) {
    case keys::kTab.code:
    case keys::kEnter.code:
    case keys::kSpace.code:
      // An empty minute repeats the previous QSO's; before the first QSO there is none to repeat.
      if (s.clock.minuteText.empty()) {
        if (!IsMinute(s.clock.previousQsoTime.minuteText)) return;
        s.clock.minuteText = s.clock.previousQsoTime.minuteText;
      }
      AddLeadingZero(s.clock.minuteText);
      CompleteMinute(program, entry);
      break;
    case keys::kBackspace.code:
      if (entry.position > 1) {
        s.clock.minuteText.DeleteAt(--entry.position);
      } else {
        entry.field = 1;
      }
      break;
    case keys::kEsc.code:
      s.clock.minuteText.clear();
      entry.position = 1;
      break;
    default:
      break;
  }
}

void MinuteExtended(Program& program, TimeEntry& entry, uint8_t scan) {
  ProgramState& s = program.state;
  if (SharedKey(program, entry, scan, kMinuteHeaderLeft)) return;
  switch (scan) {
    case keys::kDel.scan:
      s.clock.minuteText.DeleteAt(entry.position);
      break;
    case keys::kLeft.scan:
      if (entry.position > 1) {
        --entry.position;
      } else {
        entry.field = 1;
      }
      break;
    case keys::kRight.scan:
      if (entry.position <= s.clock.minuteText.size()) ++entry.position;
      break;
    default:
      break;
  }
}

// An entry left by a band, mode or log-editor key before its time was finished keeps the time
// typed last (the previous QSO's, or this QSO's when it is typed again) and shows its hour again.
// A minute that was typed complete but not finished is dropped, so that the entry starts again
// rather than the QSO being logged under a time that never passed the hour advance.
void KeepLastTime(Program& program) {
  ProgramState& s = program.state;
  s.clock.hourText = s.clock.lastQsoHourText;
  WriteClockField(program, kHourColumn, s.clock.hourText);
  if (s.clock.minuteText.size() == kFieldLength &&
      s.clock.minuteText.view() != s.clock.lastQsoMinuteText.view()) {
    s.clock.minuteText.clear();
    WriteClockField(program, kMinuteColumn, s.clock.minuteText);
  }
}

// A QSO in the hour 00 after one in the hour 23 has passed midnight, whether the hour advance or
// the operator turned the hour, so it belongs to the next day. The date moves once for the QSO:
// its time typed again under the hour 00 leaves the date, under another hour moves it back.
void FollowMidnight(Program& program) {
  ProgramState& s = program.state;
  PreviousQsoTime& previous = s.clock.previousQsoTime;
  bool nextDay = previous.hourText.view() == "23" && s.clock.hourText.view() == "00";
  if (nextDay == previous.nextDay) return;
  StepDate(program, nextDay ? +1 : -1);
  previous.nextDay = nextDay;
}

}  // namespace

void EditHour(Program& program, TimeEntry& entry) {
  ProgramState& s = program.state;
  entry.position = s.clock.hourText.size() + 1;
  while (entry.field == 1 && s.loop.loopRequest == kKeepReading) {
    ShowClockField(program, kHourColumn, s.clock.hourText, entry.position);
    keys::PcKey key = ReadPcKey(program.machine);
    if (key.code != 0) {
      HourCharacter(program, entry, key.code);
    } else {
      HourExtended(program, entry, key.scan);
    }
  }
}

void EditMinute(Program& program, TimeEntry& entry) {
  ProgramState& s = program.state;
  entry.position = s.clock.minuteText.size() + 1;
  while (!entry.done && entry.field == 2 && s.loop.loopRequest == kKeepReading) {
    ShowClockField(program, kMinuteColumn, s.clock.minuteText, entry.position);
    keys::PcKey key = ReadPcKey(program.machine);
    if (key.code != 0) {
      MinuteCharacter(program, entry, key.code);
    } else {
      MinuteExtended(program, entry, key.scan);
    }
  }
}

void EnterQsoTime(Program& program) {
  ProgramState& s = program.state;
  if (!s.clock.previousQsoTime.taken) {
    s.clock.previousQsoTime = {true, s.clock.lastQsoHourText, s.clock.lastQsoMinuteText, false};
  }
  s.clock.hourText = s.clock.lastQsoHourText;
  WriteClockField(program, kHourColumn, s.clock.hourText);
  TimeEntry entry;
  do {
    if (entry.field == 1) {
      EditHour(program, entry);
    } else {
      EditMinute(program, entry);
    }
  } while (!entry.done && s.loop.loopRequest == kKeepReading);
  // Only a minute completed under a real hour ends the entry without a loop request.
  bool finished = s.loop.loopRequest == kKeepReading;
  if (!finished) KeepLastTime(program);
  s.clock.hour = static_cast<uint16_t>(IsNumber(s.clock.hourText) ? NumberOf(s.clock.hourText) : 0);
  s.clock.minute =
      static_cast<uint16_t>(IsNumber(s.clock.minuteText) ? NumberOf(s.clock.minuteText) : 0);
  s.clock.nowMinuteOfDay = static_cast<uint16_t>(s.clock.hour * 60 + s.clock.minute);
  if (finished) {
    s.clock.lastQsoHourText = s.clock.hourText;
    s.clock.shownMinute = s.clock.minute;
    s.clock.lastQsoMinuteText = s.clock.minuteText;
    FollowMidnight(program);
  }
  RestoreEntryCursor(program);
}

}  // namespace cwlog
