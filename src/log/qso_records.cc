#include "log/qso_records.h"

#include "log/contest_log.h"
#include "log/log_line.h"
#include "log/worked_calls.h"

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

std::string LineField(std::string_view line, Column column) {
  return FitField(column.at < line.size() ? line.substr(column.at, column.width) : "",
                  column.width);
}

// The frequency field of a line as the record keeps it, when the line has one.
std::string LineFrequency(std::string_view line) {
  return LineFrequencyHz(line) != 0 ? LineField(line, kLineFrequency) : std::string();
}

}  // namespace

uint16_t LeadingDigitsValue(std::string_view text) {
  uint16_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    number = static_cast<uint16_t>(number * 10 + (c - '0'));
  }
  return number;
}

std::string_view RecordPart(const QsoRecord& record, std::size_t from, std::size_t count) {
  std::string_view text = record;
  return from - 1 < text.size() ? text.substr(from - 1, count) : std::string_view();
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

int RecordBand(const QsoRecord& record) { return BandIndexOf(RecordPart(record, 7, 3)); }

int RecordMode(const QsoRecord& record) {
  std::string_view letter = RecordPart(record, 10, 1);
  if (letter == "C") return 1;
  if (letter == "F") return 3;
  return 2;
}

uint16_t RecordMinuteOfDay(const QsoRecord& record) {
  return static_cast<uint16_t>(LeadingDigitsValue(RecordPart(record, 12, 2)) * 60 +
                               LeadingDigitsValue(RecordPart(record, 14, 2)));
}

std::string RecordDate(const QsoRecord& record, std::string_view yearText) {
  std::string_view rest = RecordPart(record, 41, 5);
  return std::string(RecordPart(record, 1, 6)) +
         (rest.empty() ? "." + std::string(yearText) : std::string(rest));
}

int64_t RecordFrequencyHz(const QsoRecord& record) {
  return ParseQsoFrequency(RecordPart(record, 46, kFrequencyFieldWidth)).value_or(0);
}

std::string RecordLogLine(const QsoRecord& record, char points, std::string_view yearText) {
  std::string time = std::string(RecordPart(record, 12, 2)) + ":" +
                     std::string(RecordPart(record, 14, 2)) + ":" +
                     std::string(RecordPart(record, 16, 2));
  return FormatQsoLine(RecordDate(record, yearText), KeptBandText(RecordPart(record, 7, 3)),
                       kModeNames[static_cast<std::size_t>(RecordMode(record))], time,
                       RecordPart(record, 18, 10), RecordPart(record, 28, 6),
                       RecordPart(record, 34, 6), std::string(1, points)) +
         QsoFrequencyField(RecordFrequencyHz(record));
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
