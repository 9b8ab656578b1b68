#include "log/qso_records.h"

#include <algorithm>
#include <array>

#include "log/contest_log.h"
#include "log/log_line.h"

namespace cwlog {
namespace {

// Where the fields of a QSO line stand (0-based column, width): the layout FormatQsoLine writes.
struct Column {
  std::size_t at, width;
};
constexpr Column kLineDay{0, 6}, kLineYear{6, 5}, kLineBand{13, 3}, kLineMode{18, 2},
    kLineHour{22, 2}, kLineMinute{25, 2}, kLineSecond{28, 2}, kLineCall{32, 10},
    kLineSentFirst{43, 3}, kLineSentSecond{47, 3}, kLineReceivedFirst{53, 3},
    kLineReceivedSecond{57, 3}, kLinePoints{63, 1}, kLineFrequency{66, kFrequencyFieldWidth};

// Goes through FitField even when the line ends before the column: the record has no separators,
// so a piece of another width would shift every field after it.
std::string LineField(std::string_view line, Column column) {
  return FitField(column.at < line.size() ? line.substr(column.at, column.width) : "",
                  column.width);
}

// The frequency field of a line as the record keeps it, when the line has one.
std::string LineFrequency(std::string_view line) {
  return LineFrequencyHz(line) != 0 ? LineField(line, kLineFrequency) : std::string();
}

}  // namespace

// Wraps modulo 65536 on long digit runs; "12a" gives 12.
uint16_t LeadingDigitsValue(std::string_view text) {
  uint16_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    number = static_cast<uint16_t>(number * 10 + (c - '0'));
  }
  return number;
}

std::string QsoRowText(const QsoRecord& r) {
  std::string row;
  row.append(RecordPart(r, 7, 3)).append(" ").append(RecordPart(r, 10, 2)).append(" ");
  row.append(RecordPart(r, 12, 2)).append(":").append(RecordPart(r, 14, 2)).append(":");
  row.append(RecordPart(r, 16, 2)).append(" ").append(RecordPart(r, 18, 10)).append(" ");
  row.append(RecordPart(r, 28, 6)).append("  ").append(RecordPart(r, 34, 6)).append("   ");
  row.append(RecordPart(r, 40, 1));
  return row;
}

uint16_t RecordMinuteOfDay(const QsoRecord& record) {
  // "12" and "34" give 12 * 60 + 34 = 754.
  return static_cast<uint16_t>(LeadingDigitsValue(RecordPart(record, 12, 2)) * 60 +
                               LeadingDigitsValue(RecordPart(record, 14, 2)));
}

std::string RecordDate(const QsoRecord& record, std::string_view yearText) {
  // Empty only when the record has at most 40 characters; a rest made of blanks is used as it
  // stands.
  std::string_view rest = RecordPart(record, 41, 5);
  return std::string(RecordPart(record, 1, 6)) +
         (rest.empty() ? "." + std::string(yearText) : std::string(rest));
}

namespace {

// Whether the record is whole, with its band and mode as the line writes them (KeptBandText, a
// mode's name): every record the program makes is.
bool IsWrittenAsItStands(const QsoRecord& record) {
  if (record.size() != 45) return false;
  std::string_view band = RecordPart(record, 7, 3);
  std::string_view mode = RecordPart(record, 10, 2);
  return (mode == "CW" || mode == "SB" || mode == "FM") && KeptBandText(band) == band;
}

// The line of a record written as it stands: its fields copied to their columns.
void CopyIntoLine(QsoLineBuffer& line, std::string_view r, char points) {
  line.fill(' ');
  auto put = [&line, r](std::size_t column, std::size_t from, std::size_t count) {
    std::copy_n(r.begin() + static_cast<std::ptrdiff_t>(from), count,
                line.begin() + static_cast<std::ptrdiff_t>(column));
  };
  put(0, 0, 6);    // the date
  put(6, 40, 5);   // and the rest of it as logged
  put(13, 6, 3);   // band
  put(18, 9, 2);   // mode
  put(22, 11, 2);  // hour
  line[24] = ':';
  put(25, 13, 2);  // minute
  line[27] = ':';
  put(28, 15, 2);   // second
  put(32, 17, 10);  // call
  put(43, 27, 3);   // sent exchange
  put(47, 30, 3);
  put(53, 33, 3);  // received exchange
  put(57, 36, 3);
  line[63] = points;
}

}  // namespace

int64_t RecordFrequencyHz(const QsoRecord& record) {
  return ParseQsoFrequency(RecordPart(record, 46, kFrequencyFieldWidth)).value_or(0);
}

std::size_t RecordLogLineInto(QsoLineBuffer& line, const QsoRecord& record, char points,
                              std::string_view yearText) {
  // Most records are copied to their columns; the others are put together as RecordDate and the
  // time "hh:mm:ss" make them, their band and mode by their names, and their frequency after the
  // points when they have one.
  if (IsWrittenAsItStands(record)) {
    CopyIntoLine(line, record, points);
    return kQsoLineColumns;
  }
  ShortString<11> date = RecordPart(record, 1, 6);
  std::string_view rest = RecordPart(record, 41, 5);
  if (rest.empty()) {
    date += ".";
    date += yearText;
  } else {
    date += rest;
  }
  ShortString<8> time = RecordPart(record, 12, 2);
  time += ":";
  time += RecordPart(record, 14, 2);
  time += ":";
  time += RecordPart(record, 16, 2);
  FormatQsoLineInto(line, date, KeptBandText(RecordPart(record, 7, 3)),
                    kModeNames[static_cast<std::size_t>(RecordMode(record))], time,
                    RecordPart(record, 18, 10), RecordPart(record, 28, 6),
                    RecordPart(record, 34, 6), std::string_view(&points, 1));
  std::string frequency = QsoFrequencyField(RecordFrequencyHz(record));
  std::size_t kept = std::min(frequency.size(), line.size() - kQsoLineColumns);
  std::copy_n(frequency.begin(), kept, line.begin() + kQsoLineColumns);
  return kQsoLineColumns + kept;
}

std::string RecordLogLine(const QsoRecord& record, char points, std::string_view yearText) {
  QsoLineBuffer line;
  std::size_t length = RecordLogLineInto(line, record, points, yearText);
  return std::string(line.data(), length);
}

char RecordPoints(const QsoRecord& record) {
  std::string_view points = RecordPart(record, 40, 1);
  return points.empty() ? ' ' : points[0];
}

std::string QsoLogLine(const QsoRecord& record, std::string_view yearText) {
  return RecordLogLine(record, RecordPoints(record), yearText);
}

QsoRecord JudgedRecord(const QsoRecord& record, char points, std::string_view yearText) {
  std::string_view text = record;
  // A whole record without a frequency whose band and mode stand by their names reads back as
  // itself but for its points: only those change, without the line (most records, judged once
  // per QSO at every rewrite).
  constexpr std::size_t kWhole = 45, kPoints = 39;
  bool named =
      text.size() == kWhole && KeptBandText(RecordPart(record, 7, 3)) == RecordPart(record, 7, 3) &&
      RecordPart(record, 10, 2) == kModeNames[static_cast<std::size_t>(RecordMode(record))];
  if (!named) return RecordFromLogLine(RecordLogLine(record, points, yearText));
  std::array<char, kWhole> judged;
  std::copy(text.begin(), text.end(), judged.begin());
  judged[kPoints] = points;
  return QsoRecord(std::string_view(judged.data(), judged.size()));
}

QsoRecord RecordFromLogLine(std::string_view line) {
  return QsoRecord(LineField(line, kLineDay) + LineField(line, kLineBand) +
                   LineField(line, kLineMode) + LineField(line, kLineHour) +
                   LineField(line, kLineMinute) + LineField(line, kLineSecond) +
                   LineField(line, kLineCall) + LineField(line, kLineSentFirst) +
                   LineField(line, kLineSentSecond) + LineField(line, kLineReceivedFirst) +
                   LineField(line, kLineReceivedSecond) + LineField(line, kLinePoints) +
                   LineField(line, kLineYear) + LineFrequency(line));
}

}  // namespace cwlog
