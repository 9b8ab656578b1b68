// The log as an ADIF 3.1 file (the ADI form), the form general logbooks import. Pure: the log read
// by ReadExportedLog in, the lines of the file out, one at a time.
//
// Each field is <NAME:length>data, the length counted in bytes; every data byte is printable
// ASCII, as ADI fields that are not international ones must be. A header line of text, then
// ADIF_VER, CREATED_TIMESTAMP, PROGRAMID and PROGRAMVERSION and <EOH>; then one line per QSO with
// CALL, QSO_DATE (yyyymmdd), TIME_ON (hhmmss), BAND (160m .. 10m, 2m, 70cm), MODE (CW, SSB, FM),
// STX_STRING and SRX_STRING (the exchanges as their two groups), STX and SRX (the serial, the
// second group, when it is all digits), STATION_CALLSIGN, CONTEST_ID (when the head names the
// contest) and, for a dupe, the field APP_CWLOG_DUPE with Y; ended by <EOR>.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "log/exported_log.h"

namespace cwlog {

inline constexpr std::string_view kAdifVersion = "3.1.4";
inline constexpr std::string_view kAdifProgramId = "cwlog";

// One ADI field: "<NAME:length>data".
std::string AdifField(std::string_view name, std::string_view data);

// `ownCall` as ExportCallOf gives it; `createdTimestamp` the UTC time of the export as
// "yyyymmdd hhmmss"; `logName` the file exported, for the header text.
void WriteAdif(const ExportedLog& log, std::string_view ownCall, std::string_view createdTimestamp,
               std::string_view logName, std::string_view programVersion, const LineSink& out);

}  // namespace cwlog
