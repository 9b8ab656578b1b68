#include "log/exported_log.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "log/contest_log.h"
#include "log/log_line.h"

namespace cwlog {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// False for empty text too, so an empty field never passes as a number.
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return !text.empty();
}

// Takes digits only, since no character is checked here: callers run AllDigits first. They pass
// two or four digits, far from overflowing an int.
int Number(std::string_view digits) {
  int number = 0;
  for (char c : digits) number = number * 10 + (c - '0');
  return number;
}

// `month` must be 1..12, as it indexes the table; DateOf gets it from a position in kMonths. 2000
// is a leap year, 1900 is not.
int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// The date of a date token "AUG.02.2002": a month abbreviation, the day and the year, each a
// real one.
std::optional<CalendarDate> DateOf(std::string_view token) {
  if (token.size() != 11 || token[3] != '.' || token[6] != '.') return std::nullopt;
  std::string_view day = token.substr(4, 2), year = token.substr(7, 4);
  if (!AllDigits(day) || !AllDigits(year)) return std::nullopt;
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (token.substr(0, 3) != kMonths[i]) continue;
    CalendarDate date{Number(year), static_cast<int>(i) + 1, Number(day)};
    if (date.day < 1 || date.day > DaysInMonth(date.year, date.month)) return std::nullopt;
    return date;
  }
  return std::nullopt;
}

// The limit itself is refused: with 24, "23" passes, while "24" and "7" fail.
bool IsTwoDigitsBelow(std::string_view text, int limit) {
  return text.size() == 2 && AllDigits(text) && Number(text) < limit;
}

// The call without the blanks that fill it, upper case, put in `call`; false when it holds a
// blank or a character that is not printable ASCII. (The reader takes the call from its first
// non-blank, so it is never empty.)
bool CallOf(std::string_view padded, ShortString<10>& call) {
  std::string_view text = padded.substr(0, padded.find_last_not_of(' ') + 1);
  call.clear();
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte >= 127) return false;
    call.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return true;
}

// Checks the fields of a QSO line, with `date` its date token's date (DateOf); the reason it
// cannot be exported, or the QSO in `qso`.
std::string Check(const QsoLineFields& fields, const std::optional<CalendarDate>& date,
                  ExportedQso* qso) {
  if (!fields.complete) return "too short to hold a call and the exchanges";
  if (!date) {
    return fields.date.empty() ? "no date, and no QSO line with a date before it"
                               : "the date " + fields.date.str() + " is no date like AUG.02.2002";
  }
  const LoggedTime& time = *fields.time;  // a complete line has had room for its time
  if (!IsTwoDigitsBelow(time.hour, 24) || !IsTwoDigitsBelow(time.minute, 60) ||
      !IsTwoDigitsBelow(time.second, 60)) {
    return "the time " + time.text.str() + " is no time like 12:34:56";
  }
  if (fields.band < 1 || fields.band > kBandCount) return "the band is not one of the eight";
  if (!CallOf(fields.call, qso->call)) {
    return "the call holds a blank or a character that is not plain ASCII";
  }
  if (fields.sent.empty()) return "no sent exchange";
  if (fields.received.empty()) return "no received exchange";
  if (fields.exchangeCharacterPassedOver) {
    return "an exchange holds a character that is neither a digit nor '?'";
  }
  qso->year = static_cast<uint16_t>(date->year);
  qso->month = static_cast<uint8_t>(date->month);
  qso->day = static_cast<uint8_t>(date->day);
  qso->hour = time.hour;
  qso->minute = time.minute;
  qso->second = time.second;
  qso->band = static_cast<uint8_t>(fields.band);
  qso->mode = static_cast<uint8_t>(fields.mode);
  qso->sent = fields.sent;
  qso->received = fields.received;
  qso->dupe = fields.points.view() == "-";
  qso->frequencyHz = static_cast<uint32_t>(fields.frequencyHz);
  return {};
}

}  // namespace

std::string ContestIdOf(std::string_view contestName) {
  constexpr std::size_t kMaxLength = 32;
  std::string id;
  bool separated = false;
  for (char c : contestName) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || IsDigit(c)) {
      // A '-' is written only when another letter or digit follows, so none stands at either end
      // and a run gives just one: "CQ WW, 2002" becomes CQ-WW-2002.
      if (separated && !id.empty()) id += '-';
      separated = false;
      id += c;
    } else {
      separated = true;
    }
  }
  id.resize(std::min(id.size(), kMaxLength));
  // The cut can fall right after a '-', which is then dropped; as dashes never stand in pairs,
  // removing one is enough.
  if (!id.empty() && id.back() == '-') id.pop_back();
  return id;
}

std::string ExportCallOf(std::string_view ownCall) {
  std::string call;
  for (char c : ownCall) {
    auto byte = static_cast<unsigned char>(c);
    // Unlike CallOf, which refuses a call with such a character, this drops it and keeps the rest.
    if (byte <= ' ' || byte >= 127) continue;
    call += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return call;
}

void ExportedLogReader::Line(std::string_view whole) {
  ++number_;
  if (!headEnded_ && BelongsToHead(whole)) {
    head_.emplace_back(whole);
    headEnded_ = EndsHead(whole.substr(0, kHeadLineLength));
  }
  std::string_view line = whole.substr(0, kLogLineLength);
  LogLineKind kind = sorter_.Next(line);
  if (kind == LogLineKind::kStray) {
    log_.leftOut.push_back({number_, std::string(whole),
                            "not a QSO line (too short, or no ':' at column 19 or later)"});
  }
  if (kind != LogLineKind::kQso) return;
  QsoLineFields fields = ParseQsoLine(line, dateToken_);
  if (fields.date != dateToken_) {
    dateToken_ = fields.date;
    date_ = DateOf(dateToken_);
  }
  ExportedQso qso;
  std::string reason = Check(fields, date_, &qso);
  if (reason.empty()) {
    log_.qsos.push_back(qso);
  } else {
    log_.leftOut.push_back({number_, std::string(whole), std::move(reason)});
  }
}

ExportedLog ExportedLogReader::Finish() {
  log_.station.contestName.clear();
  uint8_t fieldsFound = 0;
  ReadLogHead(head_, log_.station, log_.ownCall, fieldsFound);
  head_.clear();
  return std::move(log_);
}

ExportedLog ReadExportedLog(const std::vector<std::string>& lines) {
  ExportedLogReader reader;
  for (const std::string& line : lines) reader.Line(line);
  return reader.Finish();
}

}  // namespace cwlog
