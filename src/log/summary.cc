#include "log/summary.h"

#include <cstdint>
#include <string>

#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "log/log_line.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

// As wide as the longest heading line, the one ending in "points".
const std::string kScoreRule(34, '-');

// `value` right-aligned in `width` columns; a wider number is written in full.
std::string RightAligned(long value, std::size_t width) {
  std::string digits = std::to_string(value);
  // 42 in width 6 gets four blanks. The test also keeps the unsigned subtraction from wrapping
  // when the number is wider than the column.
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

bool HasQsos(const LogCounters& log, int band) {
  const auto& counts = log.qsoCountByBandMode[static_cast<std::size_t>(band)];
  for (int mode = 1; mode <= kModeCount; ++mode) {
    if (counts[static_cast<std::size_t>(mode)] > 0) return true;
  }
  return false;
}

}  // namespace

void CloseContestLog(Program& program, const std::vector<std::string>& scoreTable) {
  Files& files = program.machine.files();
  LogTotals& log = program.state.log;
  std::string name = LogFileName(program.state.setup);
  if (!log.logFile && !files.Exists(name)) return;
  std::vector<std::string> block = {"<END-OF-LOG>"};
  block.insert(block.end(), scoreTable.begin(), scoreTable.end());
  block.push_back("<END-OF-FILE>");
  files.AppendLines(name, block, {}, &log.logFile);
}

void AddScoreTableToSummary(Program& program, const std::vector<std::string>& scoreTable) {
  Files& files = program.machine.files();
  std::string name = SummaryFileName(program.state.setup);
  std::vector<std::string> lines;
  if (!files.ReadLines(name, &lines).ok())
    lines = SummaryHeadLines(program.state.station, program.state.setup.ownCall);
  lines.insert(lines.end(), scoreTable.begin(), scoreTable.end());
  FileStatus status = files.RewriteFile(name, lines);
  if (!status.ok()) FailFileOperation(program.machine, "write", name, status);
}

LogCounters TotalsOfLogLines(const std::vector<std::string>& lines) {
  LogCounters totals;
  LogLineSorter sorter;
  for (const std::string& whole : lines) {
    std::string line = whole.substr(0, kLogLineLength);
    if (sorter.Next(line) != LogLineKind::kQso) continue;
    QsoLineFields fields = ParseQsoLine(line, "");
    if (!fields.complete) continue;
    totals.Count(fields.band, fields.mode, fields.points.view() == "1");
  }
  return totals;
}

void WriteScoreTable(const LogCounters& log, std::vector<std::string>& lines) {
  lines.push_back("");
  lines.push_back("          SCORE TABLE");
  lines.push_back(kScoreRule);
  lines.push_back("Band            QSOs:        QSO");
  lines.push_back("           CW    SB    FM   points");
  lines.push_back(kScoreRule);
  for (int band = 1; band <= kBandCount; ++band) {
    if (!HasQsos(log, band)) continue;
    const auto& counts = log.qsoCountByBandMode[static_cast<std::size_t>(band)];
    lines.push_back(std::string(kBandNames[static_cast<std::size_t>(band)]) +
                    RightAligned(counts[1], 10) + RightAligned(counts[2], 6) +
                    RightAligned(counts[3], 6) +
                    RightAligned(log.pointsByBand[static_cast<std::size_t>(band)], 7));
  }
  lines.push_back("");
  lines.push_back("Total:" + RightAligned(log.qsoCountByMode[1], 7) +
                  RightAligned(log.qsoCountByMode[2], 6) + RightAligned(log.qsoCountByMode[3], 6) +
                  RightAligned(log.totalPoints, 7));
  lines.push_back(kScoreRule);
  lines.push_back("FINAL SCORE:" + RightAligned(log.totalPoints, 20));
  lines.push_back("");
  lines.push_back("  This is to certify that I have observed");
  lines.push_back("all the Rules and regulations of the Contest.");
  lines.push_back("  Operator:");
  lines.push_back("");
  lines.push_back("");
}

std::vector<std::string> SummaryHeadLines(const StationData& station, std::string_view ownCall) {
  std::vector<std::string> lines = StationIdentityLines(station, ownCall);
  // These three lines are written even when their text is empty.
  lines.push_back("Equipment: " + station.equipment.str());
  lines.push_back("Antennae : " + station.antennae.str());
  lines.push_back("Comments : " + station.comments.str());
  return lines;
}

void WriteSummaryHead(Program& program) {
  std::string name = SummaryFileName(program.state.setup);
  FileStatus status = program.machine.files().RewriteFile(
      name, SummaryHeadLines(program.state.station, program.state.setup.ownCall));
  if (!status.ok()) FailFileOperation(program.machine, "write", name, status);
}

}  // namespace cwlog
