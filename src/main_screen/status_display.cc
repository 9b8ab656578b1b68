#include "main_screen/status_display.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/entry_fields.h"
#include "core/program.h"
#include "keyer/cw_settings.h"
#include "log/qso_records.h"
#include "log/worked_calls.h"
#include "main_screen/indicator_panels.h"
#include "platform/pc_keys.h"
#include "rig/radio.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

constexpr std::array<std::string_view, 13> kMonthNames = {"",     "JAN.", "FEB.", "MAR.", "APR.",
                                                          "MAY.", "JUN.", "JUL.", "AUG.", "SEP.",
                                                          "OCT.", "NOV.", "DEC."};

constexpr int kMatchLeft = 53, kMatchRight = 80, kMatchTop = 2, kMatchBottom = 20;
constexpr int kMatchRowsPerColumn = 19, kMatchCellWidth = 14;
constexpr int kLogWindowRows = 17;
// The title bar: the contest name from column 8, "Alt+H = HELP" from column 68.
constexpr int kTitleColumn = 8, kHelpLabelColumn = 68;
constexpr int kMinutesPerDay = 1440;
// The radio's frequency on row 2, between the log's title (at most to column 22) and the rate
// (from column 37); the notice of a radio that does not answer on the bottom line of the frame.
constexpr int kFrequencyLeft = 23, kFrequencyRight = 35, kFrequencyRow = 2;
constexpr int kRadioNoticeLeft = 4, kRadioNoticeRight = 51, kRadioNoticeRow = 22;

std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

std::string RightAligned(int value, std::size_t width) {
  std::string text = std::to_string(value);
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Writes `text` at a screen column of the entry line, black on light grey.
void WriteOnEntryLine(Program& program, int column, std::string_view text) {
  Console& console = program.console();
  console.Window(3, kEntryRow, 51, kEntryRow);
  console.TextBackground(kLightGrey);
  console.TextColor(kBlack);
  console.GotoXY(column - 2, 1);
  console.Write(text);
}

std::string DupeReportLine(const QsoRecord& r) {
  std::string line;
  line.append(RecordPart(r, 7, 3)).append(" ").append(RecordPart(r, 10, 2)).append(" ");
  line.append(RecordPart(r, 12, 2)).append(":").append(RecordPart(r, 14, 2)).append(" ");
  line.append(RecordPart(r, 28, 6)).append(" ").append(RecordPart(r, 34, 6));
  return line;
}

// The dupe report at the foot of the match window: the call, a heading and the newest QSO with it.
void ShowDupeReport(Program& program, std::string_view paddedCall) {
  const ProgramState& s = program.state;
  Console& console = program.console();
  TextWindow(program.machine, 54, 18, 80, 20, kLightGrey, kRed);
  console.WriteLn(s.entry.callEntry);
  console.WriteLn("Mc  MD  UT   Sent   Rcvd");
  console.TextColor(kWhite);
  const QsoLog& qsos = s.log.qsos;
  for (int i = qsos.qsoCount(); i >= 1; --i) {
    if (RecordPart(qsos.record(i), 18, 10) == paddedCall) {
      console.Write(DupeReportLine(qsos.record(i)));
      break;
    }
  }
  // The warning cell is cleared red and " DUPE" written into it; the cleared sixth cell stands
  // for the closing blank, since writing it would wrap the cursor and scroll the one-row window.
  // Column 52 is the log frame's edge and stays as it is.
  TextWindow(program.machine, kWarningCellLeft, kEntryRow, kWarningCellRight, kEntryRow, kRed,
             kYellow);
  console.Write(" DUPE");
}

int RateSlotOf(int minuteOfDay) { return minuteOfDay % 10 + 1; }

// The minute nowMinuteOfDay has begun. The slots of minutes that began unseen (while a panel kept
// the clock from being drawn) start empty; the rate is taken over the ten slots, which now hold
// the ten minutes before this one; then this minute's slot starts empty. A redraw later in the
// minute shows the same rate and keeps the QSOs counted meanwhile.
void StartRateMinute(ProgramState& s) {
  if (s.clock.rateMinuteOfDay < kMinutesPerDay) {
    int passed =
        (s.clock.nowMinuteOfDay - s.clock.rateMinuteOfDay + kMinutesPerDay) % kMinutesPerDay;
    for (int minute = 1; minute < passed && minute <= 10; ++minute) {
      s.clock.rateSlots[RateSlotOf(s.clock.rateMinuteOfDay + minute)] = 0;
    }
  }
  int sum = 0;
  for (int slot = 1; slot <= 10; ++slot) sum += s.clock.rateSlots[slot];
  s.clock.shownRate = static_cast<uint16_t>(sum);
  s.clock.rateSlots[s.clock.rateSlot] = 0;
  s.clock.rateMinuteOfDay = s.clock.nowMinuteOfDay;
}

void DrawMatch(Program& program, int number, std::string_view call, uint16_t minuteOfDay,
               bool recent) {
  Console& console = program.console();
  int column = kMatchLeft + kMatchCellWidth * (number / kMatchRowsPerColumn);
  int row = kMatchTop + number % kMatchRowsPerColumn;
  console.Window(column, row, column + kMatchCellWidth - 1, row);
  console.TextBackground(kLightGrey);
  console.TextColor(recent ? kRed : kWhite);
  console.Write(call);
  if (minuteOfDay < kMinutesPerDay) console.Write(":" + RightAligned(minuteOfDay % 60, 2));
}

}  // namespace

void DrawMainScreen(Program& program) {
  const ProgramState& s = program.state;
  Machine& machine = program.machine;
  Console& console = program.console();
  TextWindow(machine, 1, 1, 80, 1, kBlue, kWhite);
  std::string title = s.station.contestName.str();
  if (s.setup.runMode == RunMode::kWriteLog) title += "  (WriteLog mode)";
  if (s.setup.runMode == RunMode::kTraining) {
    title += s.setup.pileUpActivity > 0
                 ? "  (CW pile-up " + std::to_string(s.setup.pileUpActivity) + ")"
                 : "  (CW training)";
  }
  // A long name is cut before the help label: the title must not run into it, nor reach the end
  // of the one-row window, where writing on would scroll the title bar away.
  console.GotoXY(kTitleColumn, 1);
  console.Write(std::string_view(title).substr(0, kHelpLabelColumn - kTitleColumn));
  console.TextColor(kLightGrey);
  console.GotoXY(kHelpLabelColumn, 1);
  console.Write("Alt+H = HELP");
  TextWindow(machine, 1, 2, 80, 22, kLightGrey, kBlue);
  DrawFrame(machine, 1, 2, 52, 21, kBlue);
  console.GotoXY(7, 1);
  console.Write(" " + s.setup.ownCall.str() + " log ");
  DrawSmallFlag(machine);
  TextWindow(machine, 3, kEntryRow, 51, kEntryRow, kLightGrey, kBlack);
  console.Write(" " + std::string(kBandNames[s.setup.band]) + " " +
                std::string(kModeNames[s.setup.mode]) + "   :  :");
}

void UpdateClock(Program& program) {
  ProgramState& s = program.state;
  ClockTime now = program.machine.TimeOfDay();
  if (now.hour != s.clock.shownHour || s.clock.fullRedraw) {
    s.clock.shownHour = static_cast<uint16_t>(now.hour);
    if (now.hour == 0) ReadDate(program);
    s.clock.hour = static_cast<uint16_t>(now.hour);
    s.clock.hourText = TwoDigits(now.hour);
    WriteOnEntryLine(program, 11, s.clock.hourText);
  }
  if (now.minute != s.clock.shownMinute || s.clock.fullRedraw) {
    s.clock.shownMinute = static_cast<uint16_t>(now.minute);
    s.clock.minute = static_cast<uint16_t>(now.minute);
    s.clock.minuteText = TwoDigits(now.minute);
    s.clock.timeText = s.clock.hourText.str() + ":" + s.clock.minuteText.str();
    s.clock.rateSlot = static_cast<uint8_t>(now.minute % 10 + 1);
    s.clock.nowMinuteOfDay = static_cast<uint16_t>(now.hour * 60 + now.minute);
    ShowRate(program);
    ShowRecentQsos(program);
    if (!s.entry.callEntry.empty()) ShowPartialMatches(program);
    WriteOnEntryLine(program, 14, s.clock.minuteText);
    s.clock.fullRedraw = false;
  }
  if (now.second != s.clock.shownSecond) {
    s.clock.shownSecond = static_cast<uint16_t>(now.second);
    s.clock.second = static_cast<uint16_t>(now.second);
    s.clock.secondText = TwoDigits(now.second);
    WriteOnEntryLine(program, 17, s.clock.secondText);
  }
  RestoreEntryCursor(program);
}

void ShowRate(Program& program) {
  ProgramState& s = program.state;
  if (s.clock.nowMinuteOfDay != s.clock.rateMinuteOfDay) StartRateMinute(s);
  TextWindow(program.machine, 37, 2, 52, 2, kLightGrey, kBlack);
  program.console().Write(RightAligned(s.clock.shownRate, 4) + " QSOs/hour ");
}

void ShowRecentQsos(Program& program) {
  const ProgramState& s = program.state;
  Console& console = program.console();
  TextWindow(program.machine, 4, 4, 51, 20, kLightGrey, kBlack);
  const QsoLog& qsos = s.log.qsos;
  int first = qsos.qsoCount() > kLogWindowRows - 1 ? qsos.qsoCount() - (kLogWindowRows - 1) : 1;
  int shown = qsos.qsoCount() - first + 1;
  if (shown <= 0) return;
  bool live = s.setup.runMode != RunMode::kWriteLog;
  bool recent = false;
  console.GotoXY(1, kLogWindowRows - shown + 1);
  for (int i = first; i <= qsos.qsoCount(); ++i) {
    // Once one QSO falls within the dupe period, the later ones do too.
    if (live && MinutesSince(s.clock.nowMinuteOfDay, qsos.qsoTime(i)) < s.setup.dupesPeriod)
      recent = true;
    console.TextColor(recent ? kWhite : kBlack);
    if (i > first) console.WriteLn();
    console.Write(QsoRowText(qsos.record(i)));
  }
  console.TextBackground(kLightGrey);
  console.TextColor(kBlack);
}

void ShowPartialMatches(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  TextWindow(machine, kWarningCellLeft, kEntryRow, kWarningCellRight, kEntryRow, kLightGrey,
             kBlack);
  TextWindow(machine, kMatchLeft, s.loop.helpShown ? 19 : kMatchTop, kMatchRight, kMatchBottom,
             kLightGrey, kBlack);
  s.entry.completionCall.clear();
  // The dupe mark belongs to the call on the screen; a call too short to match is no dupe either.
  s.entry.isDupe = false;
  if (s.entry.callEntry.size() >= 2) {
    const ShortString<10> key = PadCall(s.entry.callEntry);
    int matches = 0;
    std::string onlyMatch;
    // The first 38 matches in index order are shown; the search goes no further than needed to
    // tell one match (offered for completion) from several.
    s.workedCalls.ForEachMatch(s.entry.callEntry, [&](std::string_view call, uint16_t minute) {
      if (matches == 0) onlyMatch = call;
      if (matches >= kMaxShownMatches) return false;
      int number = matches++;
      if (s.loop.helpShown) return matches < 2;
      bool recent = MinutesSince(s.clock.nowMinuteOfDay, minute) < s.setup.dupesPeriod;
      if (recent && call == key.view()) {
        s.entry.isDupe = true;
        return false;
      }
      DrawMatch(program, number, call, minute, recent);
      return true;
    });
    if (s.entry.isDupe) ShowDupeReport(program, key);
    program.console().TextColor(kBlack);
    if (matches == 1) s.entry.completionCall = onlyMatch.substr(0, onlyMatch.find(' '));
  }
  RestoreEntryCursor(program);
}

void StepBand(Program& program, int direction) {
  ProgramState& s = program.state;
  // Only the eight real bands are ever current: a value outside them (none should come) steps to
  // the first or the last band, and is shown as the first.
  bool real = s.setup.band >= 1 && s.setup.band <= kBandCount;
  if (direction == 2)
    s.setup.band = static_cast<int8_t>(real && s.setup.band < kBandCount ? s.setup.band + 1 : 1);
  if (direction == 1)
    s.setup.band = static_cast<int8_t>(real && s.setup.band > 1 ? s.setup.band - 1 : kBandCount);
  if (s.setup.band < 1 || s.setup.band > kBandCount) s.setup.band = 1;
  WriteOnEntryLine(program, 4, kBandNames[static_cast<std::size_t>(s.setup.band)]);
}

void SetMode(Program& program, int mode) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  if (mode >= 1 && mode <= kModeCount) s.setup.mode = static_cast<int8_t>(mode);
  WriteOnEntryLine(program, 8, kModeNames[s.setup.mode]);
  if (s.setup.mode == kModeCw) {
    DrawFunctionKeyBar(machine);
    ShowLoggingStyle(program);
    ShowCqSearch(program, false);
    TextWindow(machine, 53, 21, 80, 22, kBlue, kBlack);
    ShowSenderKind(program, false);
  } else {
    s.loop.halfBaud = false;
    TextWindow(machine, 1, 23, 80, 25, kBlue, kBlack);
    TextWindow(machine, 53, 21, 80, 22, kBlue, kBlack);
  }
  ChangeSpeed(program, 0);
  RestoreEntryCursor(program);
}

void ReadDate(Program& program) {
  ProgramState& s = program.state;
  CalendarDate today = program.machine.Today();
  std::string year = std::to_string(today.year);
  // Clocks that count years from 1900 report this century as 1xx; the log wants 20xx.
  if (year.size() >= 4 && year[0] == '1') year = "20" + year.substr(2, 2);
  s.clock.yearText = year;
  int month = today.month >= 1 && today.month <= 12 ? today.month : 1;
  s.clock.dateText = std::string(kMonthNames[month]) + TwoDigits(today.day);
}

namespace {

constexpr std::size_t kDateLength = 11;  // "AUG.02.2002"

// The position rules of the date editor: letters in the month, digits in the day and year,
// points between them.
bool MayInsert(char key, std::size_t position) {
  if (key >= 'A' && key <= 'Z') return position <= 3;
  if (key >= '0' && key <= '9')
    return position == 5 || position == 6 || (position >= 8 && position <= 11);
  if (key == '.' || key == ',') return position == 4 || position == 7;
  return false;
}

bool IsDigitAt(std::string_view text, std::size_t at) { return text[at] >= '0' && text[at] <= '9'; }

int DaysInMonth(int month, int year) {
  constexpr std::array<int, 13> kDays = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leapYear = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leapYear ? 29 : kDays[static_cast<std::size_t>(month)];
}

// Whether the typed text is a date the log can carry: a month name with its point, a day that
// month has, a point and a four-digit year. Typing into a full text shifts the characters, so the
// positions alone do not make a date.
bool IsCompleteDate(std::string_view text) {
  if (text.size() != kDateLength || text[6] != '.') return false;
  auto name = std::find(kMonthNames.begin() + 1, kMonthNames.end(), text.substr(0, 4));
  if (name == kMonthNames.end()) return false;
  for (std::size_t at : {4, 5, 7, 8, 9, 10}) {
    if (!IsDigitAt(text, at)) return false;
  }
  int day = std::stoi(std::string(text.substr(4, 2)));
  int year = std::stoi(std::string(text.substr(7, 4)));
  return day >= 1 && day <= DaysInMonth(static_cast<int>(name - kMonthNames.begin()), year);
}

}  // namespace

void EnterDate(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  Console& console = machine.console();
  ShortString<kDateLength> text(s.clock.dateText.str() + "." + s.clock.yearText.str());
  TextWindow(machine, 57, kEntryRow, 64, kEntryRow, kRed, kWhite);
  console.Write(" Date :");
  console.Window(65, kEntryRow, 77, kEntryRow);
  std::size_t position = 12;
  for (;;) {
    console.ClrScr();
    console.Write(text);
    console.GotoXY(static_cast<int>(position), 1);
    keys::PcKey key = ReadPcKey(machine);
    if (key.code >= 'a' && key.code <= 'z') key.code = static_cast<uint8_t>(key.code - 'a' + 'A');
    char typed = static_cast<char>(key.code);
    if (key.code != 0 && MayInsert(typed, position)) {
      text.InsertAt(position, typed == ',' ? '.' : typed);
      if (position < 12) ++position;
    } else if (key == keys::kBackspace) {
      if (position > 1) {
        if (text[position - 2] != '.') text.DeleteAt(position - 1);
        --position;
      }
    } else if (key == keys::kEnter || key == keys::kEsc || key == keys::kAltN) {
      if (IsCompleteDate(text)) break;
    } else if (key == keys::kDel) {
      if (position <= text.size() && text[position - 1] != '.') text.DeleteAt(position);
    } else if (key == keys::kHome) {
      position = 1;
    } else if (key == keys::kEnd) {
      position = text.size() + 1;
    } else if (key == keys::kLeft) {
      if (position > 1) --position;
    } else if (key == keys::kRight) {
      if (position <= text.size()) ++position;
    }
  }
  s.clock.dateText = std::string_view(text).substr(0, 6);
  s.clock.yearText = std::string_view(text).substr(7, 4);
  TextWindow(machine, 57, kEntryRow, 77, kEntryRow, kBlue, kLightGrey);
  console.TextBackground(kLightGrey);
  console.TextColor(kBlue);
}

void StepDate(Program& program, int step) {
  ProgramState& s = program.state;
  std::string text = s.clock.dateText.str() + "." + s.clock.yearText.str();
  if (!IsCompleteDate(text)) return;
  int month =
      static_cast<int>(std::find(kMonthNames.begin() + 1, kMonthNames.end(), text.substr(0, 4)) -
                       kMonthNames.begin());
  int day = std::stoi(text.substr(4, 2)) + step;
  int year = std::stoi(text.substr(7, 4));
  if (day > DaysInMonth(month, year)) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  } else if (day < 1) {
    if (--month < 1) {
      month = 12;
      --year;
    }
    day = DaysInMonth(month, year);
  }
  if (year < 0 || year > 9999) return;
  std::string yearDigits = std::to_string(year);
  s.clock.dateText = std::string(kMonthNames[static_cast<std::size_t>(month)]) + TwoDigits(day);
  s.clock.yearText = std::string(4 - yearDigits.size(), '0') + yearDigits;
}

namespace {

void ShowFrequency(Program& program) {
  const RadioState& radio = program.state.radio;
  // Nothing until the first reading has told whether the radio answers.
  std::string text = radio.connected         ? FrequencyDisplayText(radio.frequencyHz)
                     : radio.problem.empty() ? ""
                                             : "no radio";
  Console& console = program.console();
  TextWindow(program.machine, kFrequencyLeft, kFrequencyRow, kFrequencyRight, kFrequencyRow,
             kLightGrey, radio.connected && radio.band != 0 ? kBlack : kRed);
  // Right-aligned, the window's last column left unwritten so that the one-row window does not
  // scroll.
  int width = kFrequencyRight - kFrequencyLeft;
  console.GotoXY(std::max(1, width - static_cast<int>(text.size()) + 1), 1);
  console.Write(std::string_view(text).substr(0, static_cast<std::size_t>(width)));
}

// The notice of a radio that does not answer, shown once it went away and taken back (the frame
// line drawn again) when it answers.
void ShowRadioNotice(Program& program) {
  RadioState& radio = program.state.radio;
  Console& console = program.console();
  bool wanted = !radio.connected && !radio.problem.empty();
  if (!wanted && !radio.noticeShown) return;
  console.Window(kRadioNoticeLeft, kRadioNoticeRow, kRadioNoticeRight + 1, kRadioNoticeRow);
  console.TextBackground(kLightGrey);
  std::size_t width = kRadioNoticeRight - kRadioNoticeLeft + 1;
  // The frame line first, so that a shorter notice leaves nothing of a longer one.
  console.TextColor(kBlue);
  console.Write(std::string(width, glyph::kSingleHorizontal));
  if (wanted) {
    console.GotoXY(1, 1);
    console.TextColor(kRed);
    std::string notice = " Radio: " + radio.problem + " ";
    console.Write(std::string_view(notice).substr(0, width));
  }
  radio.noticeShown = wanted;
}

}  // namespace

void ShowRadioStatus(Program& program) {
  if (!program.state.radio.reading) return;
  ShowFrequency(program);
  program.state.radio.noticeShown = true;  // draw the frame line in either case
  ShowRadioNotice(program);
  RestoreEntryCursor(program);
}

void FollowRadio(Program& program) {
  ProgramState& s = program.state;
  RadioFollow follow = TakeRadioReading(program);
  if (follow.band != 0) {
    s.setup.band = static_cast<int8_t>(follow.band);
    StepBand(program, 0);
  }
  if (follow.mode != 0) SetMode(program, follow.mode);
  if (follow.shownChanged) ShowRadioStatus(program);
}

}  // namespace cwlog
