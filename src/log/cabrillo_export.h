// The log as a Cabrillo 3.0 file, the form in which contest logs are submitted. Pure: the log
// read by ReadExportedLog in, the lines of the file out, one at a time.
//
// The header: START-OF-LOG, CREATED-BY, CALLSIGN (the own call), CONTEST (the head's contest
// name, ContestIdOf), CATEGORY-BAND and CATEGORY-MODE as the QSOs show them (the one band or ALL,
// the one mode or MIXED), CLAIMED-SCORE (the QSOs that count), CLUB (the head's team), NAME,
// ADDRESS (each head address line, wrapped at 45 characters), EMAIL, and SOAPBOX lines with the
// head's comments, equipment and antennae. The other CATEGORY tags (operator, power,
// transmitter, station, assisted) are the operator's to add as the contest's rules ask: no head
// says them. Texts of the head are code page 866 and are written as UTF-8.
//
// One QSO line per QSO, dupes included (the contest's checking judges them; Cabrillo has no mark
// for them): the frequency, in kHz for 1.8..28 MHz (1800, 3500, 7000, 14000, 21000, 28000) and
// the band itself for 144 and 432; the mode CW, PH (SB) or FM; the date yyyy-mm-dd and the time
// hhmm; the own call, the report sent (599 in CW, 59 otherwise: the log keeps none) and the sent
// exchange as its two groups; the other call, the report and the received exchange likewise.
// The file ends with END-OF-LOG.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "log/exported_log.h"

namespace cwlog {

// `ownCall` as ExportCallOf gives it; `createdBy` names the program and its version.
void WriteCabrillo(const ExportedLog& log, std::string_view ownCall, std::string_view createdBy,
                   const LineSink& out);

}  // namespace cwlog
