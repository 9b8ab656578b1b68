// Exporting a station's log: its Cabrillo file (CabrilloFileName) and its ADIF file (AdifFileName)
// written beside the log from the log as it stands on disk. The log itself is only read. Used by
// the command line (cwlog --export) and by the main screen (its export key and the quit).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "log/exported_log.h"
#include "platform/machine.h"

namespace cwlog {

struct StationSetup;

enum class ExportFormat { kCabrillo, kAdif };

struct ExportedFile {
  std::string name;
  FileStatus status;  // of its rewrite
};

struct ExportReport {
  std::string logName;
  // Of reading the log; nothing was written when it failed (notFound: there is no log).
  FileStatus readStatus;
  std::size_t qsoCount = 0;
  std::vector<LeftOutLine> leftOut;
  // One for each format asked for, in that order; empty when the log could not be read.
  std::vector<ExportedFile> files;

  // The log was read and every file written.
  bool ok() const;
};

// Reads the station's log and writes a file of each of `formats` beside it, each in one rewrite
// (temporary file, sync, rename), so that a file that was there is either replaced whole or left
// as it was. The own call written is the one the log head names, else the station file's, else
// `setup.ownCall`. `today` and `now` (UTC) stamp the ADIF header.
ExportReport ExportLog(Files& files, StationSetup& setup, const std::vector<ExportFormat>& formats,
                       const CalendarDate& today, const ClockTime& now);

// The report in sentences for a terminal.
struct ExportMessages {
  // The QSO count and the files written; empty when none was.
  std::string written;
  // Why there was nothing to read in `directory`, or a file that could not be written and why;
  // then the lines left out, each with its number, its reason and its text.
  std::vector<std::string> problems;
};
ExportMessages ExportReportMessages(const ExportReport& report, std::string_view directory);

}  // namespace cwlog
