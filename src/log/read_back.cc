#include "log/read_back.h"

#include <cctype>

#include "core/program.h"
#include "core/status_display.h"
#include "log/contest_log.h"
#include "log/logging.h"
#include "log/worked_calls.h"

namespace cwlog {
namespace {

inline constexpr std::size_t kLogLineLength = 78;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number formed by the leading digits of `text`; 0 when it does not begin with a digit.
uint16_t LeadingNumber(std::string_view text) {
  uint16_t number = 0;
  for (char c : text) {
    if (!IsDigit(c)) break;
    number = static_cast<uint16_t>(number * 10 + (c - '0'));
  }
  return number;
}

// Collects the digits of an exchange from the front of `line`: two blanks in a row, six digits or
// the end of the line stop it; a single blank between two groups is noted in `twoGroups`; any
// other character (a '?' typed in the entry) is passed over.
std::string CollectExchange(const std::string& line, bool* twoGroups) {
  std::string digits;
  for (std::size_t i = 0; i < line.size() && digits.size() < 6; ++i) {
    char c = line[i];
    if (c == ' ') {
      if (i + 1 < line.size() && line[i + 1] == ' ') break;
      if (twoGroups != nullptr) *twoGroups = true;
    } else if (IsDigit(c)) {
      digits += c;
    }
  }
  return digits;
}

// The time fields from the front of `line`: hour, minute and second joined by ':'; a time without
// seconds gets ":00".
void ParseTime(ProgramState& s, const std::string& line) {
  std::string time = line.substr(0, 8);
  std::size_t blank = time.find(' ');
  if (blank != std::string::npos) time = FitField(time.substr(0, blank + 1), 8);
  s.hourText = time.substr(0, 2);
  s.minuteText = time.substr(3, 2);
  s.secondText = time.substr(6, 2);
  if (s.secondText[1] == ' ') {
    s.secondText = "00";
    time = time.substr(0, 5) + ":00";
  }
  s.timeText = time;
  s.hour = LeadingNumber(s.hourText);
  s.minute = LeadingNumber(s.minuteText);
  s.nowMinuteOfDay = static_cast<uint16_t>(s.hour * 60 + s.minute);
  s.lastQsoHourText = s.hourText;
  s.shownHour = s.hour;
  s.lastQsoMinuteText = s.minuteText;
  s.shownMinute = s.minute;
}

// Reads the old log, whole, before anything replaces it. Returns false when there is none. The
// file is looked for even when the head check did not find it, so that a log the check could not
// read is never emptied; one that cannot be read ends the program with the log untouched.
bool ReadOldLog(Program& program, const std::string& name, std::vector<std::string>* lines) {
  Files& files = program.machine.files();
  if (!program.state.logExists && !files.Exists(name)) return false;
  FileStatus status = files.ReadLines(name, lines);
  if (status.notFound()) return false;
  if (!status.ok()) {
    FailFileOperation(program.machine, "read", name, status,
                      "The log is left as it was; nothing has been written.");
  }
  return true;
}

// Moves the old log to the backup name, replacing an older backup. When the move fails the
// program stops before the log is rewritten, since the backup is the only other copy of the lines
// that cannot be read back.
void KeepAsBackup(Program& program, const std::string& logName, const std::string& backupName) {
  Files& files = program.machine.files();
  if (files.ClearAttributes(backupName).ok()) files.Delete(backupName);
  files.ClearAttributes(logName);
  FileStatus status = files.Rename(logName, backupName);
  if (!status.ok()) {
    FailFileOperation(program.machine, "rename", logName + " to " + backupName, status,
                      "The log is left as it was; nothing has been written.");
  }
}

void ShowCount(Program& program) {
  Console& console = program.console();
  console.Window(30, 14, 34, 15);
  std::string count = std::to_string(program.state.qsoCount);
  console.Write(std::string(count.size() < 4 ? 4 - count.size() : 0, ' ') + count);
}

// Keys typed while the log is read must not act afterwards.
void DiscardWaitingKeys(Machine& machine) {
  while (machine.KeyPressed()) machine.ReadKey();
}

// Re-logs every QSO line of the old log into `logLines`; returns how many QSO lines could not be
// parsed.
int RelogOldLines(Program& program, const std::vector<std::string>& oldLines,
                  std::vector<std::string>& logLines) {
  ProgramState& s = program.state;
  program.console().Window(16, 14, 43, 14);
  program.console().Write(" Reading log:      QSOs");
  s.lastSentExchange = s.sentExchange;
  s.sentExchange.clear();
  std::string dateToken = s.dateText.str() + "." + s.yearText.str();
  int parsed = 0, dropped = 0;
  for (const std::string& whole : oldLines) {
    std::string line = whole.substr(0, kLogLineLength);
    if (IsQsoLine(line)) {
      if (ParseLogLine(program, line, dateToken, logLines)) {
        ++parsed;
      } else {
        ++dropped;
      }
      ShowCount(program);
    }
    DiscardWaitingKeys(program.machine);
  }
  if (parsed == 0) {
    s.sentExchange = s.lastSentExchange;
    return dropped;
  }
  s.lastLoggedCall = s.callEntry.str().substr(0, s.callEntry.str().find(' '));
  s.lastQsoMinuteText = s.timeText.str().substr(3, 2);
  if (s.sentExchange.empty()) {
    s.sentExchange = s.lastSentExchange;
    return dropped;
  }
  // Continue with the serial after the last one sent, passing on the last received group.
  s.lastSentExchange = s.sentExchange;
  s.passOnGroup = s.exchangeEntry.str().substr(3, 3);
  s.lastLoggedCall = s.callEntry;
  s.serialNumber = LeadingNumber(s.sentExchange.str().substr(3, 3));
  StepSerial(program, +1, false);
  return dropped;
}

// Tells the operator that QSO lines were left out of the fresh log, and waits for a key.
void ReportDroppedLines(Program& program, int dropped, const std::string& backupName) {
  Console& console = program.console();
  console.Window(16, 14, 75, 14);
  console.Write(std::to_string(dropped) + (dropped == 1 ? " line" : " lines") +
                " not read, kept in " + backupName + ". Press a key");
  Machine& machine = program.machine;
  if (machine.ReadKey() == 0) machine.ReadKey();
  console.ClrScr();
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

bool ParseLogLine(Program& program, std::string& line, std::string& dateToken,
                  std::vector<std::string>& logLines) {
  ProgramState& s = program.state;
  line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
  // Month abbreviations begin with a letter from A to S; any other first token is skipped and the
  // QSO keeps the date of the line before.
  if (!line.empty() && line[0] >= 'A' && line[0] <= 'S') dateToken = line.substr(0, 11);
  SkipToken(line);
  s.band = static_cast<int8_t>(BandIndexOf(line.substr(0, std::min<std::size_t>(3, line.size()))));
  SkipToken(line);
  if (!line.empty() && IsDigit(line[0])) SkipToken(line);
  char modeLetter = line.empty() ? ' ' : line[0];
  s.mode = modeLetter == 'S' ? 2 : modeLetter == 'F' ? 3 : 1;
  SkipToken(line);
  if (line.size() >= 8) ParseTime(s, line);
  SkipToken(line);
  if (line.size() < 12) return false;
  s.callEntry = line.substr(0, 10);
  SkipToken(line);
  bool twoGroups = false;
  s.sentExchange = CollectExchange(line, &twoGroups);
  PadExchange(s.sentExchange);
  SkipToken(line);
  if (twoGroups) SkipToken(line);
  s.exchangeEntry = CollectExchange(line, nullptr);
  PadExchange(s.exchangeEntry);
  s.callEntry = PadCall(s.callEntry);
  s.dateText = dateToken.substr(0, 6);
  char points = CountQso(program);
  logLines.push_back(FormatQsoLine(dateToken, kBandNames[static_cast<std::size_t>(s.band)],
                                   kModeNames[static_cast<std::size_t>(s.mode)], s.timeText,
                                   s.callEntry, s.sentExchange, s.exchangeEntry,
                                   std::string(1, points)));
  return true;
}

void ReadBackLog(Program& program) {
  ProgramState& s = program.state;
  std::string logName = LogFileName(program);
  std::string backupName = BackupFileName(program);
  std::vector<std::string> oldLines;
  bool oldLog = ReadOldLog(program, logName, &oldLines);
  if (oldLog) KeepAsBackup(program, logName, backupName);
  std::vector<std::string> logLines = LogHeadLines(program);
  ResetLogTotals(program);
  s.qsoCount = 0;
  int dropped = oldLog ? RelogOldLines(program, oldLines, logLines) : 0;
  // One rewrite: a crash leaves either no log beside the complete backup, or the complete log.
  FileStatus status = program.machine.files().RewriteFile(logName, logLines);
  if (!status.ok()) {
    FailFileOperation(program.machine, "write", logName, status,
                      oldLog ? "The old log is kept as " + backupName + "." : std::string());
  }
  program.console().Window(16, 14, 43, 14);
  program.console().ClrScr();
  if (dropped > 0) ReportDroppedLines(program, dropped, backupName);
  s.shownHour = LeadingNumber(s.lastQsoHourText);
  s.hourText = s.lastQsoHourText;
}

}  // namespace cwlog
