// Logging one QSO from the entry line: the counters and the rate, the dupe judgement, the
// in-memory record and one line appended to the log, which is on disk before the program reads
// the next key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/short_string.h"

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

// Counts a QSO with the padded call on `band` and `mode` and judges it at `nowMinuteOfDay`;
// returns its points character, '1' or '-'. A band that was not recognised (9) is counted only in
// the per-mode counts and the total. Every source of QSOs judges them so: the entry line, an old
// log read back and a rewrite from memory.
char CountAndJudgeQso(Program& program, int band, int mode, const ShortString<10>& paddedCall);

// The part of logging that the entry line and an old log read back share: counts and judges the
// QSO in `callEntry` (filled to 10) on `band` and `mode` at `nowMinuteOfDay`, and returns its log
// line, dated `date11` ("AUG.02.2002") at `time8` ("12:34:56"), its band written as `bandText`
// (the band's name when empty), with the frequency `frequencyHz` after its points unless it is 0.
// Its record (`dateText`, the time texts, the rest of `date11` and the frequency) is stored while
// memory has room and no QSO of the log is kept outside it; otherwise the line is kept in
// `overflowLines`, so that no rewrite drops it.
std::string CountQso(Program& program, std::string_view date11, std::string_view time8,
                     int64_t frequencyHz, std::string_view bandText = {});

}  // namespace cwlog
