/*
 * Turns one export request into lines of text and an exit code. The station argument is checked
 * before any log is touched, then ExportLog gets a single UTC stamp, and its report supplies both
 * the messages and the code. Nothing is printed here; the caller does that.
 */
#include "app/export_command.h"

#include <ctime>

#include "core/program_state.h"
#include "core/station_files.h"
#include "setup/station_file.h"

namespace cwlog {

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    // Only ASCII capitals are folded, so the locale has no say.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "cabrillo") return ExportFormat::kCabrillo;
  if (lower == "adif") return ExportFormat::kAdif;
  return std::nullopt;
}

ExportCommandResult RunExportCommand(ExportFormat format, std::string_view station,
                                     const std::string& directory) {
  Files files(directory);
  StationSetup setup;
  setup.ownCall = StationName(station);
  if (!HasPlainFileNames(setup)) {
    return {kExportUsage,
            {},
            {"cwlog: --export needs the station whose log to export, such as: "
             "cwlog --export=cabrillo Q1ABC"}};
  }
  // One clock reading feeds both date and time, so midnight cannot fall between them.
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  ExportReport report =
      ExportLog(files, setup, {format}, {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday},
                {utc.tm_hour, utc.tm_min, utc.tm_sec, 0});
  ExportMessages messages = ExportReportMessages(report, files.AbsoluteDirectory());
  ExportCommandResult result;
  if (!messages.written.empty()) result.out.push_back(messages.written);
  result.err = messages.problems;
  // Failure is tested first, so it outranks any lines left out.
  result.code = !report.ok()             ? kExportFailed
                : report.leftOut.empty() ? kExportDone
                                         : kExportLeftOut;
  return result;
}

}  // namespace cwlog
