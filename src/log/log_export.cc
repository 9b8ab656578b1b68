#include "log/log_export.h"

#include <cstdio>

#include "core/program_state.h"
#include "core/station_files.h"
#include "log/adif_export.h"
#include "log/cabrillo_export.h"
#include "platform/cp866.h"

namespace cwlog {
namespace {

constexpr std::string_view kProgramVersion = CWLOG_VERSION;

// The own call for the exports: the log head's, else line 1 of the station file up to its first
// blank (when it is a call of three characters or more), else the setup's.
std::string OwnCallFor(Files& files, StationSetup& setup, const ExportedLog& log) {
  if (!log.ownCall.empty()) return ExportCallOf(log.ownCall);
  std::vector<std::string> stationFile;
  if (files.ReadLines(StationFileReadName(setup), &stationFile).ok() && !stationFile.empty()) {
    // Without a blank, find gives npos and substr takes the whole line.
    std::string call = stationFile[0].substr(0, stationFile[0].find(' '));
    if (call.size() > 2) return ExportCallOf(call);
  }
  return ExportCallOf(setup.ownCall);
}

// Zero-padded date and time with one blank between: 2 August 2002, 9:05:07 gives "20020802
// 090507".
std::string Timestamp(const CalendarDate& today, const ClockTime& now) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d %02d%02d%02d", today.year, today.month, today.day,
                now.hour, now.minute, now.second);
  return text;
}

std::string QsoCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " QSO" : " QSOs");
}

}  // namespace

// Lines left out of the export do not count as a failure here; a caller that cares must look at
// leftOut as well. With no formats asked for, a readable log is enough for true.
bool ExportReport::ok() const {
  if (!readStatus.ok()) return false;
  for (const ExportedFile& file : files) {
    if (!file.status.ok()) return false;
  }
  return true;
}

ExportReport ExportLog(Files& files, StationSetup& setup, const std::vector<ExportFormat>& formats,
                       const CalendarDate& today, const ClockTime& now) {
  ExportReport report;
  report.logName = LogFileName(setup);
  // The log is read a line at a time into the compact QSOs, written from them, and given back.
  ExportedLogReader reader;
  FileIdentity identity;
  constexpr int64_t kSmallestQsoLine = 60;
  if (files.Identify(report.logName, &identity).ok()) {
    reader.Reserve(static_cast<std::size_t>(identity.size / kSmallestQsoLine));
  }
  report.readStatus = files.ReadEachLine(report.logName, [&reader](std::string_view line) {
    reader.Line(line);
    return true;
  });
  if (!report.readStatus.ok()) return report;
  ExportedLog log = reader.Finish();
  report.qsoCount = log.qsos.size();
  report.leftOut = log.leftOut;
  std::string ownCall = OwnCallFor(files, setup, log);
  for (ExportFormat format : formats) {
    ExportedFile file;
    file.name = format == ExportFormat::kCabrillo ? CabrilloFileName(setup) : AdifFileName(setup);
    file.status = files.RewriteFile(file.name, [&](LineWriter& writer) {
      LineSink out = [&writer](std::string_view line) { writer.Line(line); };
      if (format == ExportFormat::kCabrillo) {
        WriteCabrillo(log, ownCall, "cwlog " + std::string(kProgramVersion), out);
      } else {
        WriteAdif(log, ownCall, Timestamp(today, now), report.logName, kProgramVersion, out);
      }
    });
    report.files.push_back(std::move(file));
  }
  return report;
}

ExportMessages ExportReportMessages(const ExportReport& report, std::string_view directory) {
  ExportMessages messages;
  const std::string in = " in " + std::string(directory);
  // Tested before the general failure, so that a missing log gets its own sentence instead of a
  // read error.
  if (report.readStatus.notFound()) {
    messages.problems.push_back("cwlog: " + report.logName + " is not found" + in +
                                ": there is nothing to export.");
    return messages;
  }
  if (!report.readStatus.ok()) {
    messages.problems.push_back("cwlog: cannot read " + report.logName + in + ": " +
                                report.readStatus.Reason() + "; nothing is exported.");
    return messages;
  }
  std::string written;
  for (const ExportedFile& file : report.files) {
    if (file.status.ok()) {
      // The separator goes in only from the second name on: "A", then "A and B". Failed files
      // never enter this list.
      written += (written.empty() ? "" : " and ") + file.name;
    } else {
      messages.problems.push_back("cwlog: cannot write " + file.name + in + ": " +
                                  file.status.Reason() + "; " + report.logName + " is unchanged.");
    }
  }
  if (!written.empty()) {
    messages.written = "cwlog: " + QsoCount(report.qsoCount) + " of " + report.logName +
                       " written to " + written + ".";
  }
  // Comes after the write results and does not depend on them: the operator sees these lines even
  // when no file could be written.
  if (!report.leftOut.empty()) {
    std::size_t count = report.leftOut.size();
    messages.problems.push_back("cwlog: " + std::to_string(count) +
                                (count == 1 ? " line" : " lines") + " of " + report.logName +
                                " left out of the export; correct them in the log and export "
                                "again:");
    for (const LeftOutLine& line : report.leftOut) {
      messages.problems.push_back("  line " + std::to_string(line.number) + ": " + line.reason +
                                  ": " + Cp866TextToUtf8(line.text, '?'));
    }
  }
  return messages;
}

}  // namespace cwlog
