// Logging one QSO from the entry line: the counters and the rate, the dupe judgement, the
// in-memory record and one line appended to the log, which is on disk before the program reads
// the next key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/program_state.h"

namespace cwlog {

class Program;

// Logs the QSO in the entry fields: CountAndWriteQso, then the line is appended to the log with
// one synced append, to the log this run wrote and to no other file. When the file under the
// log's name is not that log (deleted, renamed or replaced by hand while the program runs), or a
// correction waits to be written, the whole log is written from memory instead, this QSO in it
// (WriteLogFromMemory), and the operator is told. A log that cannot be written ends the program
// through FailFileOperation with the file, the reason and the QSO line that was lost, so that the
// operator can note it.
void LogQso(Program& program);

// Completes the received exchange to six digits, fills the call to 10 characters, counts the QSO
// (and in OPERATING and TRAINING its rate slot), judges it, stores its record and adds its log line
// to `logLines`, which the caller writes. The QSO keeps the radio's frequency (QsoFrequencyHz).
void CountAndWriteQso(Program& program, std::vector<std::string>& logLines);

// The dupe judgement of a QSO at `nowMinuteOfDay` with the padded call (StampWorkedCall, within
// `dupesPeriod`): its points character, '1' or '-'. Every source of QSOs judges them so: the entry
// line, an old log read back and a judgement of the log anew.
char JudgeQso(ProgramState& s, const ShortString<10>& paddedCall);

// The part of logging that the entry line and an old log read back share: judges the QSO in
// `callEntry` (filled to 10) at `nowMinuteOfDay` and adds its record to the log, which counts it
// on `band` and `mode`: `dateText`, its band as `bandText` (the band's name when empty), the time
// texts, call, exchanges, points, the rest of `date11` ("AUG.02.2002") and the frequency
// `frequencyHz` unless it is 0. Returns its points character. When memory for the record cannot be
// had it throws std::bad_alloc before anything is judged or stored.
char StoreQso(Program& program, std::string_view date11, std::string_view bandText,
              int64_t frequencyHz);
// StoreQso for the QSO of the entry line, on the band of the setup; returns its log line, dated
// `date11` at `time8` ("12:34:56"), with the frequency after its points unless it is 0.
std::string CountQso(Program& program, std::string_view date11, std::string_view time8,
                     int64_t frequencyHz);

}  // namespace cwlog
