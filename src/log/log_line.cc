#include "log/log_line.h"

#include <algorithm>

#include "core/program_state.h"
#include "log/contest_log.h"
#include "log/worked_calls.h"

namespace cwlog {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// What the exchange field takes: digits, and '?' for a figure that was not copied.
bool IsExchangeCharacter(char c) { return IsDigit(c) || c == '?'; }

// Collects an exchange from the front of `line`: two blanks in a row, six characters or the end
// of the line stop it; a single blank between two groups is noted in `twoGroups`. Digits and the
// '?' of a figure not copied are kept, as they were logged; any other character is passed over.
std::string CollectExchange(const std::string& line, bool* twoGroups) {
  std::string exchange;
  for (std::size_t i = 0; i < line.size() && exchange.size() < 6; ++i) {
    char c = line[i];
    if (c == ' ') {
      if (i + 1 < line.size() && line[i + 1] == ' ') break;
      *twoGroups = true;
    } else if (IsExchangeCharacter(c)) {
      exchange += c;
    }
  }
  return exchange;
}

// Skips the exchange just collected: its token, and the second group's when it had two.
void SkipExchange(std::string& line, bool twoGroups) {
  SkipToken(line);
  if (twoGroups) SkipToken(line);
}

// The time from the front of `line`: its first 8 characters cut after their first blank; a time
// without seconds gets ":00".
LoggedTime ParseTime(const std::string& line) {
  std::string text = FitField(line, 8);
  std::size_t blank = text.find(' ');
  if (blank != std::string::npos) text = FitField(text.substr(0, blank + 1), 8);
  LoggedTime time{text, text.substr(0, 2), text.substr(3, 2), text.substr(6, 2)};
  if (time.second[1] == ' ') {
    time.second = "00";
    time.text = text.substr(0, 5) + ":00";
  }
  return time;
}

}  // namespace

bool IsQsoLine(const std::string& line) {
  std::size_t colon = line.find(':');
  return line.size() > 55 && colon != std::string::npos && colon + 1 >= 19;
}

void SkipToken(std::string& line) {
  std::size_t end = line.find(' ');
  if (end == std::string::npos) {
    line.clear();
    return;
  }
  std::size_t next = line.find_first_not_of(' ', end);
  line.erase(0, next == std::string::npos ? line.size() : next);
}

QsoLineFields ParseQsoLine(std::string line, std::string_view previousDate) {
  QsoLineFields fields;
  line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
  fields.date = !line.empty() && line[0] >= 'A' && line[0] <= 'S' ? line.substr(0, 11)
                                                                  : std::string(previousDate);
  SkipToken(line);
  fields.band = BandIndexOf(line.substr(0, std::min<std::size_t>(3, line.size())));
  SkipToken(line);
  // A frequency or another number after the band name is passed over.
  if (!line.empty() && IsDigit(line[0])) SkipToken(line);
  char modeLetter = line.empty() ? ' ' : line[0];
  fields.mode = modeLetter == 'S' ? 2 : modeLetter == 'F' ? 3 : kModeCw;
  SkipToken(line);
  if (line.size() >= 8) fields.time = ParseTime(line);
  SkipToken(line);
  if (line.size() < 12) return fields;
  fields.complete = true;
  fields.call = line.substr(0, 10);
  SkipToken(line);
  bool twoGroups = false;
  fields.sent = CollectExchange(line, &twoGroups);
  PadExchange(fields.sent);
  SkipExchange(line, twoGroups);
  twoGroups = false;
  fields.received = CollectExchange(line, &twoGroups);
  PadExchange(fields.received);
  SkipExchange(line, twoGroups);
  fields.points = line.substr(0, std::min<std::size_t>(1, line.size()));
  return fields;
}

}  // namespace cwlog
