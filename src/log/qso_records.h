// The in-memory record of a QSO (QsoRecord) read field by field, the row the log window and the
// editor show for it, and the log line written for it; and the way back from a log line that the
// program wrote to the record it was made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/program_state.h"
#include "log/contest_log.h"

namespace cwlog {

// The number that the leading digits of `text` make; 0 when it begins with none.
uint16_t LeadingDigitsValue(std::string_view text);

// The row of a QSO in the log window and the log editor, 45 characters: band (3), mode (2), time
// "12:34:56", call (10), sent exchange (6), two blanks, received exchange (6), three blanks and
// the points character.
std::string QsoRowText(const QsoRecord& record);

// The record's time as a minute of the day: hour x 60 + minute, each the number its leading digits
// make (0 when it begins with none); a time that is no time of the day gives what it gives.
uint16_t RecordMinuteOfDay(const QsoRecord& record);
// The date of the log line, "AUG.02.2002": the record's date and the rest of its date as logged;
// a record that holds no rest of its date takes "." + `yearText`.
std::string RecordDate(const QsoRecord& record, std::string_view yearText);

// The frequency the QSO was made on, in Hz; 0 when the record holds none.
int64_t RecordFrequencyHz(const QsoRecord& record);

// The log line of the record with `points` ('1' or '-'): its band by its name, or as its text
// stands for a band that is none of the eight (KeptBandText), its mode by its name (RecordMode),
// its other texts as they stand in it, and its frequency after the points when it has one.
std::string RecordLogLine(const QsoRecord& record, char points, std::string_view yearText);
// The same line into `line`, without an allocation; returns its length (64, or with the
// frequency 74).
std::size_t RecordLogLineInto(QsoLineBuffer& line, const QsoRecord& record, char points,
                              std::string_view yearText);
// The record's points character; a blank when it has none.
char RecordPoints(const QsoRecord& record);
// The log line of the record with its own points: the line a rewrite writes for it.
std::string QsoLogLine(const QsoRecord& record, std::string_view yearText);
// The record as a judgement of the log anew leaves it, with `points`: what its log line reads
// back as (RecordFromLogLine of RecordLogLine), its band and mode by their names.
QsoRecord JudgedRecord(const QsoRecord& record, char points, std::string_view yearText);
// The record of a QSO line of the fixed layout the program writes (64 columns, and the frequency
// after them): RecordFromLogLine of RecordLogLine gives the record back, with its band and mode as
// the line names them.
QsoRecord RecordFromLogLine(std::string_view line);

}  // namespace cwlog
