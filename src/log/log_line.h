// Taking one QSO line of the log apart into its fields, the way every reader of the log does it:
// the read-back at start-up, which re-logs the fields, and the exports, which write them in other
// formats. Pure: no program state, no files.
//
// A QSO line in the 64-column layout the program writes is read by its columns, so that a field
// it does not have (an empty exchange) leaves the others where they stand; any other line is read
// token by token (runs of non-blanks), so lines edited by hand, with other spacing or one-group
// exchanges, are read as well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/short_string.h"

namespace cwlog {

// The reader takes at most this many characters of a line; the rest is passed over.
inline constexpr std::size_t kLogLineLength = 78;

// A QSO line for the reader: longer than 55 characters, and its first ':' at column 19 or later.
bool IsQsoLine(std::string_view line);

// How a reader of a whole log takes each of its lines, in order: a QSO line; a stray line, which
// stands between "<START-OF-LOG>" and "<END-OF-LOG>" where only QSO lines belong but is neither
// blank nor a QSO line (a QSO edited by hand past reading, a note): no reader may drop it
// unseen; or another line (the head, the marks, the closing block, a blank line).
enum class LogLineKind { kQso, kStray, kOther };

class LogLineSorter {
 public:
  // `line` as the reader takes it, cut to kLogLineLength.
  LogLineKind Next(std::string_view line);

 private:
  bool inBody_ = false;
};

// Removes the first token of `line` (a run of non-blanks) and the blanks after it.
void SkipToken(std::string& line);

// The band text a QSO line is written with, three characters: the band's name for one of the
// eight; for any other band the text as it stands (its first three characters), so that a band
// typed by hand ("50") stays in the log; "?  " for a text that cannot stand in the band's columns
// (blank, or holding a ':', which would put the line's first ':' where no reader looks for it).
std::string KeptBandText(std::string_view text);

// The time of a QSO line: hour, minute and second joined by ':' in `text` ("12:34:56"; a time
// written without seconds gets ":00"), and the three parts. The parts are as written: they are
// digits in every line the program wrote, anything in a line edited by hand.
struct LoggedTime {
  ShortString<8> text;
  ShortString<2> hour, minute, second;
};

// The fields of one QSO line.
struct QsoLineFields {
  // The date token, 11 characters ("AUG.02.2002"), when the line begins with a letter A..S (all
  // month abbreviations do); otherwise the date of the line before, as the caller passed it.
  ShortString<11> date;
  // The band index 1..8 of the band name, kUnknownBand (9) for any other band text; the mode
  // index 1..3 by the first letter of the mode token (C, S, F), CW for any other.
  int band = 0;
  int mode = 0;
  // The band as the line is written again (KeptBandText of the band's text).
  ShortString<3> bandText;
  // The time, when at least 8 characters were left for it.
  std::optional<LoggedTime> time;
  // False when fewer than 12 characters were left after the time: the line holds no QSO, and the
  // fields below are empty.
  bool complete = false;
  // The call as its first 10 characters stand (blanks after it included).
  ShortString<10> call;
  // The exchanges: their digits and the '?' of figures not copied, up to six, completed to six by
  // PadExchange; empty when the line has none.
  ShortString<6> sent, received;
  // Whether an exchange held a character other than a digit or '?' (a letter typed in the log
  // editor), which `sent` and `received` leave out.
  bool exchangeCharacterPassedOver = false;
  // The points character ("1", "-") of the token after the received exchange; empty when the
  // line ends there.
  ShortString<1> points;
  // The frequency the QSO was made on (LineFrequencyHz); 0 when the line has none.
  int64_t frequencyHz = 0;
};

// The frequency after the points of a line in the 64-column layout the program writes: two
// blanks and the 8-column field (QsoFrequencyField), nothing after it but blanks, and a frequency
// of the line's band; 0 for a line without one. A line read by its tokens (written by hand in
// another layout) has none.
int64_t LineFrequencyHz(std::string_view line);

// Takes `line` (at most kLogLineLength characters, the caller cuts it) apart; `previousDate` is
// the date of the line before. Any text at all is read without failing.
QsoLineFields ParseQsoLine(std::string_view line, std::string_view previousDate);

}  // namespace cwlog
