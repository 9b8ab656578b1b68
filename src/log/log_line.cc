#include "log/log_line.h"

#include <algorithm>
#include <array>

#include "core/program_state.h"
#include "log/contest_log.h"
#include "rig/radio.h"

namespace cwlog {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// What the exchange field takes: digits, and '?' for a figure that was not copied.
bool IsExchangeCharacter(char c) { return IsDigit(c) || c == '?'; }

// Collects an exchange from the front of `line`: two blanks in a row, six characters or the end
// of the line stop it; a single blank between two groups is noted in `twoGroups`. Digits and the
// '?' of a figure not copied are kept, as they were logged; any other character is passed over.
std::string CollectExchange(const std::string& line, bool* twoGroups, bool* passedOver) {
  std::string exchange;
  for (std::size_t i = 0; i < line.size() && exchange.size() < 6; ++i) {
    char c = line[i];
    if (c == ' ') {
      if (i + 1 < line.size() && line[i + 1] == ' ') break;
      *twoGroups = true;
    } else if (IsExchangeCharacter(c)) {
      exchange += c;
    } else {
      *passedOver = true;
    }
  }
  return exchange;
}

// Skips the exchange just collected: its token, and the second group's when it had two.
void SkipExchange(std::string& line, bool twoGroups) {
  SkipToken(line);
  if (twoGroups) SkipToken(line);
}

// The time from the front of `line`: its first 8 characters cut after their first blank; a time
// without seconds gets ":00".
LoggedTime ParseTime(std::string_view line) {
  std::array<char, 8> text;
  text.fill(' ');
  line = line.substr(0, 8);
  line = line.substr(0, std::min(line.find(' '), line.size()));
  std::copy(line.begin(), line.end(), text.begin());
  std::string_view whole(text.data(), text.size());
  LoggedTime time{whole, whole.substr(0, 2), whole.substr(3, 2), whole.substr(6, 2)};
  if (time.second[1] == ' ') {
    time.second = "00";
    text[5] = ':';
    text[6] = text[7] = '0';
    time.text = whole;
  }
  return time;
}

// The columns of the QSO line the program writes (FormatQsoLine), counted from 0.
constexpr std::size_t kBandColumn = 13, kModeColumn = 18, kTimeColumn = 22, kCallColumn = 32;
constexpr std::size_t kSentColumns[] = {43, 47}, kReceivedColumns[] = {53, 57};
constexpr std::size_t kPointsColumn = 63;

// (A plain loop: find_first_not_of looks each character up in a set, and every line read asks
// this a dozen times.)
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// An exchange in the written layout: two groups of three characters, both blank (the line had
// none) or neither holding a blank.
bool IsLayoutExchange(std::string_view line, const std::size_t (&groups)[2]) {
  std::string_view first = line.substr(groups[0], 3), second = line.substr(groups[1], 3);
  if (IsBlank(first) && IsBlank(second)) return true;
  return first.find(' ') == std::string_view::npos && second.find(' ') == std::string_view::npos;
}

// What follows the points in a line of the written layout: nothing but blanks, or the frequency
// (LineFrequencyHz).
bool IsWrittenEnd(std::string_view line) {
  return IsBlank(line.substr(kPointsColumn + 1)) || LineFrequencyHz(line) != 0;
}

// A line in the layout the program writes: blanks between the fields where the layout has them,
// a date in column 1, the call one token, each exchange whole or blank, nothing after the points
// but blanks or the frequency.
bool IsWrittenLayout(std::string_view line) {
  constexpr std::pair<std::size_t, std::size_t> kBlanks[] = {
      {11, 2}, {16, 2}, {20, 2}, {30, 2}, {42, 1}, {46, 1}, {50, 3}, {56, 1}, {60, 3}};
  if (line.size() <= kPointsColumn || line[0] == ' ' || line[kCallColumn] == ' ') return false;
  if (!IsWrittenEnd(line)) return false;
  for (auto [from, count] : kBlanks) {
    if (!IsBlank(line.substr(from, count))) return false;
  }
  std::string_view call = line.substr(kCallColumn, 10);
  if (!IsBlank(call.substr(std::min(call.find(' '), call.size())))) return false;
  return IsLayoutExchange(line, kSentColumns) && IsLayoutExchange(line, kReceivedColumns);
}

// The exchange in the groups at `groups`, put in `exchange`: their digits and '?', as the token
// reader keeps them.
void LayoutExchange(std::string_view line, const std::size_t (&groups)[2], ShortString<6>& exchange,
                    bool* passedOver) {
  exchange.clear();
  for (std::size_t group : groups) {
    // A line in the written layout holds both groups (IsWrittenLayout).
    for (char c : std::string_view(line.data() + group, 3)) {
      if (IsExchangeCharacter(c)) {
        exchange.push_back(c);
      } else if (c != ' ') {
        *passedOver = true;
      }
    }
  }
}

int ModeOf(char letter) { return letter == 'S' ? 2 : letter == 'F' ? 3 : kModeCw; }

// A line in the written layout, read by its columns: a field the line does not have (an
// exchange, in a line that was written by hand once and re-logged since) leaves the fields after
// it where they stand, which the token reader would move up into its place.
QsoLineFields ParseWrittenLine(std::string_view line, std::string_view previousDate) {
  QsoLineFields fields;
  fields.date = line[0] >= 'A' && line[0] <= 'S' ? line.substr(0, 11) : previousDate;
  std::string_view band = line.substr(kBandColumn, 3);
  fields.band = BandIndexOf(band);
  // A band's own name is kept as it is (KeptBandText), without being looked up again.
  if (fields.band != kUnknownBand) {
    fields.bandText = kBandNames[static_cast<std::size_t>(fields.band)];
  } else {
    fields.bandText = KeptBandText(band);
  }
  fields.mode = ModeOf(line[kModeColumn]);
  fields.time = ParseTime(line.substr(kTimeColumn));
  fields.complete = true;
  fields.call = line.substr(kCallColumn, 10);
  LayoutExchange(line, kSentColumns, fields.sent, &fields.exchangeCharacterPassedOver);
  PadExchange(fields.sent);
  LayoutExchange(line, kReceivedColumns, fields.received, &fields.exchangeCharacterPassedOver);
  PadExchange(fields.received);
  fields.points = line.substr(kPointsColumn, 1);
  fields.frequencyHz = LineFrequencyHz(line);
  return fields;
}

}  // namespace

int64_t LineFrequencyHz(std::string_view line) {
  constexpr std::size_t kFieldColumn = kPointsColumn + 3;
  if (line.size() < kFieldColumn + kFrequencyFieldWidth) return 0;
  if (!IsBlank(line.substr(kPointsColumn + 1, 2))) return 0;
  if (!IsBlank(line.substr(kFieldColumn + kFrequencyFieldWidth))) return 0;
  std::optional<int64_t> hz = ParseQsoFrequency(line.substr(kFieldColumn, kFrequencyFieldWidth));
  if (!hz || BandOfFrequency(*hz) != BandIndexOf(line.substr(kBandColumn, 3))) return 0;
  return *hz;
}

bool IsQsoLine(std::string_view line) {
  std::size_t colon = line.find(':');
  return line.size() > 55 && colon != std::string::npos && colon + 1 >= 19;
}

LogLineKind LogLineSorter::Next(std::string_view line) {
  std::string_view marker = line.substr(0, line.find_last_not_of(' ') + 1);
  if (marker == "<START-OF-LOG>" || marker == "<END-OF-LOG>") {
    inBody_ = marker == "<START-OF-LOG>";
    return LogLineKind::kOther;
  }
  if (IsQsoLine(line)) return LogLineKind::kQso;
  return inBody_ && !marker.empty() ? LogLineKind::kStray : LogLineKind::kOther;
}

std::string KeptBandText(std::string_view text) {
  std::string band = FitField(text, 3);
  int index = BandIndexOf(band);
  if (index != kUnknownBand) return std::string(kBandNames[static_cast<std::size_t>(index)]);
  if (IsBlank(band) || band.find(':') != std::string::npos) {
    return std::string(kBandNames[kUnknownBand]);
  }
  return band;
}

void SkipToken(std::string& line) {
  std::size_t end = line.find(' ');
  if (end == std::string::npos) {
    line.clear();
    return;
  }
  std::size_t next = line.find_first_not_of(' ', end);
  line.erase(0, next == std::string::npos ? line.size() : next);
}

QsoLineFields ParseQsoLine(std::string_view written, std::string_view previousDate) {
  written.remove_prefix(std::min(written.find_first_not_of(' '), written.size()));
  if (IsWrittenLayout(written)) return ParseWrittenLine(written, previousDate);
  QsoLineFields fields;
  std::string line(written);
  fields.date = !line.empty() && line[0] >= 'A' && line[0] <= 'S'
                    ? std::string_view(line).substr(0, 11)
                    : previousDate;
  SkipToken(line);
  // The band token as the written line will hold it, in its three columns: a "7" is the band
  // 7 MHz there, whatever stood after it here.
  std::string bandToken = FitField(line.substr(0, line.find(' ')), 3);
  fields.band = BandIndexOf(bandToken);
  fields.bandText = KeptBandText(bandToken);
  SkipToken(line);
  // A frequency or another number after the band name is passed over.
  if (!line.empty() && IsDigit(line[0])) SkipToken(line);
  fields.mode = ModeOf(line.empty() ? ' ' : line[0]);
  SkipToken(line);
  if (line.size() >= 8) fields.time = ParseTime(line);
  SkipToken(line);
  if (line.size() < 12) return fields;
  fields.complete = true;
  fields.call = std::string_view(line).substr(0, 10);
  SkipToken(line);
  bool twoGroups = false;
  fields.sent = CollectExchange(line, &twoGroups, &fields.exchangeCharacterPassedOver);
  PadExchange(fields.sent);
  SkipExchange(line, twoGroups);
  twoGroups = false;
  fields.received = CollectExchange(line, &twoGroups, &fields.exchangeCharacterPassedOver);
  PadExchange(fields.received);
  SkipExchange(line, twoGroups);
  fields.points = std::string_view(line).substr(0, std::min<std::size_t>(1, line.size()));
  return fields;
}

}  // namespace cwlog
