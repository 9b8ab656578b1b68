// The log as the exports see it: the station that its head names and every QSO line checked for
// what the Cabrillo and ADIF files need (a real date, a time of digits, a known band, a call
// without blanks, both exchanges). A line that fails is left out of the exports and kept, with
// its number and the reason, in `leftOut`, so that nothing is dropped without a word. Pure.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/program_state.h"
#include "log/log_line.h"
#include "platform/machine.h"

namespace cwlog {

// A QSO as the exports write it, compact: a log of any size is held once in this form while its
// files are written.
struct ExportedQso {
  uint16_t year = 0;  // the UTC date of the line
  uint8_t month = 0, day = 0;
  ShortString<2> hour, minute, second;  // two digits each
  uint8_t band = 0;                     // 1..8
  uint8_t mode = 0;                     // 1..3
  ShortString<10> call;                 // upper case, without the blanks that fill it to 10
  // The exchanges as logged: six characters, digits and the '?' of a figure not copied; the
  // first three are the group passed on, the last three the serial.
  ShortString<6> sent, received;
  bool dupe = false;  // logged with the points "-"
  int64_t frequencyHz = 0;  // the frequency the QSO was made on; 0 when the line has none
};

// A line of the log that the exports leave out: its number (1-based), its text and why.
struct LeftOutLine {
  int number = 0;
  std::string text;
  std::string reason;
};

struct ExportedLog {
  // From the head: the own call ("Station", empty when the head has none) and the contest and
  // station data (the contest name empty when the head names none).
  ShortString<10> ownCall;
  StationData station;
  std::vector<ExportedQso> qsos;
  std::vector<LeftOutLine> leftOut;
};

// The contest name as Cabrillo's CONTEST and ADIF's CONTEST_ID take it: upper-case letters,
// digits and '-' for every run of other characters, at most 32 characters; empty when the name
// has no letter or digit.
std::string ContestIdOf(std::string_view contestName);

// The own call as the exports write it: upper case, without blanks and without any character
// that is not printable ASCII.
std::string ExportCallOf(std::string_view ownCall);

// Where the lines of an exported file go, one at a time.
using LineSink = std::function<void(std::string_view line)>;

// Reads the lines of a log, handed over in order and one at a time, so that a log is read without
// being held whole. Every QSO line (IsQsoLine, of its first 78 characters), wherever it stands,
// becomes a QSO or a left-out line; so does every other line that is not blank between
// "<START-OF-LOG>" and "<END-OF-LOG>", where only QSO lines belong. The head, the column header,
// the markers and the score table are passed over.
class ExportedLogReader {
 public:
  // Room for `qsos` QSOs, taken at once.
  void Reserve(std::size_t qsos) { log_.qsos.reserve(qsos); }
  void Line(std::string_view whole);
  // The log read, with the station its head names.
  ExportedLog Finish();

 private:
  ExportedLog log_;
  std::vector<std::string> head_;
  bool headEnded_ = false;
  // The date token of the QSO line before and its date (none when it is no date): the lines of a
  // day share their token, which is taken apart once.
  ShortString<11> dateToken_;
  std::optional<CalendarDate> date_;
  LogLineSorter sorter_;
  int number_ = 0;
};

// ExportedLogReader on the lines of a whole log.
ExportedLog ReadExportedLog(const std::vector<std::string>& lines);

}  // namespace cwlog
