// cwlog --export=FORMAT STATION: the station's log exported from the command line, without a
// terminal: the log is read, the export written beside it, and what happened is told in lines
// for standard output and standard error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_export.h"

namespace cwlog {

// The exit codes of the export.
inline constexpr int kExportDone = 0;     // every QSO line of the log is in the file
inline constexpr int kExportFailed = 1;   // nothing written: no log, or it or the file failed
inline constexpr int kExportUsage = 2;    // no station named, or one that names no files
inline constexpr int kExportLeftOut = 3;  // written, but lines of the log were left out

struct ExportCommandResult {
  int code = kExportDone;
  std::vector<std::string> out;  // what was written
  std::vector<std::string> err;  // what went wrong, the lines left out
};

// The format named on the command line ("cabrillo", "adif", any letter case); nothing for
// another name.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

// Exports the log of `station` (a name as the command line gives it, StationName) from the
// files of `directory`, stamped with the UTC time of the system clock. A station argument that
// gives no file names (empty, or with control characters) is refused with kExportUsage.
ExportCommandResult RunExportCommand(ExportFormat format, std::string_view station,
                                     const std::string& directory);

}  // namespace cwlog
