// The contest log file: the six-digit exchange, the 64-column QSO line,
// the head block written at every start and the head check that reads an existing log's head back
// into the setup. The file is plain text with CR LF line ends; it is never held open: the head and
// the re-logged QSOs are written in one rewrite, each logged QSO is one synced append.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/short_string.h"

namespace cwlog {

class Program;
struct StationData;

// Completes an exchange of 1..5 characters to six by inserting zeros so that the second group of
// three gets the later half of the characters: 7 -> 000007, 12 -> 001002, 5912 -> 059012. An
// empty or six-character exchange is left as it is.
void PadExchange(ShortString<6>& exchange);

// `text` filled with blanks or cut to exactly `width` characters: a fixed-width column.
std::string FitField(std::string_view text, std::size_t width);

// One QSO line of 64 columns: date (11: "AUG.02.2002"), band name (3), mode name (2), time (8:
// "12:34:56"), call filled to 10, the sent and the received exchange each as two groups of three,
// and the points character ("1" or "-"), joined by the blanks of the fixed layout. Each field is
// filled with blanks or cut to its width, so the columns hold whatever the caller passes.
std::string FormatQsoLine(std::string_view date11, std::string_view band3, std::string_view mode2,
                          std::string_view time8, std::string_view call10, std::string_view sent6,
                          std::string_view received6, std::string_view points1);
// The same line into the first 64 characters of `line`, without an allocation: the form a pass
// over the whole log writes. The buffer has room for the frequency after them.
inline constexpr std::size_t kQsoLineColumns = 64;
using QsoLineBuffer = std::array<char, kQsoLineColumns + 24>;
void FormatQsoLineInto(QsoLineBuffer& line, std::string_view date11, std::string_view band3,
                       std::string_view mode2, std::string_view time8, std::string_view call10,
                       std::string_view sent6, std::string_view received6,
                       std::string_view points1);

// The frequency a QSO was made on may follow the points of its line: two blanks, then the
// frequency in kHz with one decimal, right-aligned in 8 columns ("  14025.3", "  144050.0"), so
// that the line ends in column 74. A line without it is a QSO line as it always was.
inline constexpr std::size_t kFrequencyFieldWidth = 8;
// The frequency's field as it follows the points; empty for 0 (no frequency).
std::string QsoFrequencyField(int64_t hz);
// The frequency in Hz of the field's text ("14025.3": kHz with its one decimal, blanks around it
// allowed), or none when it is no frequency.
std::optional<int64_t> ParseQsoFrequency(std::string_view text);

// The lines that name the contest and the station (`ownCall`), shared by the log head and the
// summary head: contest, station, name, team, the address lines that are not empty, e-mail.
std::vector<std::string> StationIdentityLines(const StationData& station, std::string_view ownCall);
// The head block of the current setup, from "<START-OF-HEAD>" to "<START-OF-LOG>": the lines of
// the contest and the station made from the setup, then the head's kept lines (keptHeadLines) as
// they stand, with "Equipment:", "Antennae :" and "Comments :" for those it lacks, each bare or
// with the text the head check found for it.
std::vector<std::string> LogHeadLines(Program& program);
// The lines of a log's head, before "<END-OF-HEAD>", that the head writer does not make itself:
// all but the marks, the lines of the contest and the station (by their labels, as the head
// reader takes them) and QSO lines, which belong to the body. A log without "<END-OF-HEAD>" has
// none.
std::vector<std::string> KeptHeadLines(const std::vector<std::string>& lines);
// Creates the log (an existing one is replaced) holding the head block only, in one rewrite, as
// the log this run writes (logFile); a failure ends the program through FailFileOperation.
void WriteLogHead(Program& program);

// A head line is read up to the longest one the head writer makes: an 11-character label and a
// 60-character value.
inline constexpr std::size_t kHeadLineLength = 71;
// Whether a head reader (ReadLogHead, KeptHeadLines) looks at `line` of a log at all: every line
// but a QSO line that does not end the head. Readers that go through a log line by line keep
// these lines, up to the end of the head, for the head.
bool BelongsToHead(std::string_view line);
// The line that ends the head: "<END-OF-HEAD>" at its start (after blanks).
bool EndsHead(std::string_view line);

// Reads the head of a log, the lines up to and including the one with "<END-OF-HEAD>", into the
// contest and station data and the own call ("Station"); counts in `fieldsFound` each head line
// that set the own call, the name or the team, and the one that set the first address line. A
// field whose line is missing or too short keeps its value; a QSO line (IsQsoLine) names no field,
// as it belongs to the body. The head's own lines go to keptHeadLines (KeptHeadLines).
void ReadLogHead(const std::vector<std::string>& lines, StationData& station,
                 ShortString<10>& ownCall, uint8_t& fieldsFound);

// Looks for the station's log: when it is missing asks "<file>.log is not found. OK?" (Enter/Y/y
// go on, Alt+X ends the program); when it is there sets `logExists`, reads the head lines up to
// "<END-OF-HEAD>" (and no further) into the setup fields and counts the identity fields found in
// `headFieldsFound`. A log that is missing while its backup stands is first restored from the
// backup (RestoreLogFromBackup). A log that is a directory, a symbolic link or anything else but a
// plain file, or one that cannot be read, ends the program at once with a message saying what it
// is.
void CheckLogHead(Program& program);

// When the station's log is missing and its backup stands, puts a copy of the backup under the
// log's name (the backup stays) and tells the operator, naming both files, with a notice that
// waits for a key. Returns true when it restored the log; a copy that fails ends the program.
bool RestoreLogFromBackup(Program& program);

}  // namespace cwlog
