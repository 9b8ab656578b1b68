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
    kLineReceivedSecond{57, 3}, kLinePoints{63, 1};

std::string LineField(std::string_view line, Column column) {
  return FitField(column.at < line.size() ? line.substr(column.at, column.width) : "",
                  column.width);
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
  return static_cast<uint16_t>(LeadingDigitsValue(RecordPart(record, 12, 2)) * 60 +
                               LeadingDigitsValue(RecordPart(record, 14, 2)));
}

std::string RecordDate(const QsoRecord& record, std::string_view yearText) {
  std::string_view rest = RecordPart(record, 41, 5);
  return std::string(RecordPart(record, 1, 6)) +
         (rest.empty() ? "." + std::string(yearText) : std::string(rest));
}

std::string RecordLogLine(const QsoRecord& record, char points, std::string_view yearText) {
  std::string time = std::string(RecordPart(record, 12, 2)) + ":" +
                     std::string(RecordPart(record, 14, 2)) + ":" +
                     std::string(RecordPart(record, 16, 2));
  return FormatQsoLine(RecordDate(record, yearText), KeptBandText(RecordPart(record, 7, 3)),
                       kModeNames[static_cast<std::size_t>(RecordMode(record))], time,
                       RecordPart(record, 18, 10), RecordPart(record, 28, 6),
                       RecordPart(record, 34, 6), std::string(1, points));
}

std::string QsoLogLine(const QsoRecord& record, std::string_view yearText) {
  std::string_view points = RecordPart(record, 40, 1);
  return RecordLogLine(record, points.empty() ? ' ' : points[0], yearText);
}

QsoRecord JudgedRecord(const QsoRecord& record, char points, std::string_view yearText) {
  std::string_view text = record;
  // A whole record whose band and mode stand by their names reads back as itself but for its
  // points: only those change, without the line (most records, judged once per QSO at every
  // rewrite).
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
                   LineField(line, kLineYear));
}

}  // namespace cwlog
