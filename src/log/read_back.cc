#include "log/read_back.h"

#include <cctype>
#include <cstdio>

#include "core/entry_fields.h"
#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "log/log_line.h"
#include "log/logging.h"
#include "log/qso_records.h"
#include "log/worked_calls.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// At most `count` characters of `text` from `from`; empty when the text is shorter.
std::string_view Part(std::string_view text, std::size_t from, std::size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string_view();
}

// The number formed by the leading digits of `text`; 0 when it does not begin with a digit.
uint16_t LeadingNumber(std::string_view text) {
  uint16_t number = 0;
  for (char c : text) {
    if (!IsDigit(c)) break;
    number = static_cast<uint16_t>(number * 10 + (c - '0'));
  }
  return number;
}

// What the fresh log writes of a QSO line's fields must read back at the next start as the same
// fields: each is one token in its columns, in the form the program writes it.

// `text` up to its first blank: what follows a blank within a field's columns is the next field,
// which the reader takes from there as well.
std::string FirstToken(std::string_view text) {
  return std::string(text.substr(0, text.find(' ')));
}

// The date a QSO line is written with: its date token up to a blank. A token with a ':' is no
// date (written, it would put the line's first ':' before column 19, where no reader looks for a
// QSO line): the QSO keeps the date of the line before.
std::string WrittenDate(const std::string& date, const std::string& previous) {
  std::string token = FirstToken(date);
  return token.find(':') == std::string::npos ? token : previous;
}

std::string TwoDigits(unsigned value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// The time a QSO line is written with: as it stands when it is three parts of two characters
// between two colons (digits in every line the program wrote; what the operator typed in the
// log editor, letters included, is kept for the operator to see and correct); otherwise the
// numbers its parts between the colons begin with (0 for a part that is missing), so that
// "1:2:3" is written 01:02:03 and a text that is no time one token still.
LoggedTime WrittenTime(const LoggedTime& time) {
  const std::string& text = time.text;
  bool whole = text.size() == 8 && text[2] == ':' && text[5] == ':';
  for (std::size_t i : {0, 1, 3, 4, 6, 7}) whole = whole && text[i] != ' ' && text[i] != ':';
  if (whole) return time;
  std::string_view rest = std::string_view(text).substr(0, text.find(' '));
  std::string parts[3];
  for (std::string& part : parts) {
    std::size_t colon = rest.find(':');
    part = TwoDigits(LeadingNumber(rest.substr(0, colon)));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return {parts[0] + ":" + parts[1] + ":" + parts[2], parts[0], parts[1], parts[2]};
}

// The time fields of the clock from the time of a QSO line; the clock shows it as the last QSO's.
void TakeTime(Clock& clock, const LoggedTime& time) {
  clock.timeText = time.text;
  clock.hourText = time.hour;
  clock.minuteText = time.minute;
  clock.secondText = time.second;
  clock.hour = LeadingNumber(clock.hourText);
  clock.minute = LeadingNumber(clock.minuteText);
  clock.nowMinuteOfDay = static_cast<uint16_t>(clock.hour * 60 + clock.minute);
  clock.lastQsoHourText = clock.hourText;
  clock.shownHour = clock.hour;
  clock.lastQsoMinuteText = clock.minuteText;
  clock.shownMinute = clock.minute;
}

// Reads the old log, whole, before anything replaces it. Returns false when there is none. The
// file is looked for even when the head check did not find it, so that a log the check could not
// read is never emptied, and a log that went missing since the head check while its backup
// stands is restored from the backup first; one that cannot be read ends the program with the log
// untouched.
bool ReadOldLog(Program& program, const std::string& name, std::vector<std::string>* lines) {
  Files& files = program.machine.files();
  RestoreLogFromBackup(program);
  if (!program.state.log.logExists && !files.Exists(name)) return false;
  FileStatus status = files.ReadLines(name, lines);
  if (status.notFound()) return false;
  if (!status.ok()) {
    FailFileOperation(program.machine, "read", name, status,
                      "The log is left as it was; nothing has been written.");
  }
  return true;
}

// Makes the backup a copy of the old log; the log itself stays whole under its name until the
// fresh one replaces it in one rename. When no backup can be made the program stops before the
// log is rewritten.
void KeepAsBackup(Program& program, const std::string& logName, const std::string& backupName) {
  FileStatus status = program.machine.files().CopyFile(logName, backupName);
  if (!status.ok()) {
    FailFileOperation(program.machine, "copy", logName + " to " + backupName, status,
                      "The log is left as it was; nothing has been written.");
  }
}

void ShowCount(Program& program) {
  Console& console = program.console();
  console.Window(30, 14, 34, 15);
  std::string count = std::to_string(program.state.log.qsoCount);
  console.Write(std::string(count.size() < 4 ? 4 - count.size() : 0, ' ') + count);
}

// Keys typed while the log is read must not act afterwards. Looking for them also shows the
// screen, so the count reaches the terminal.
void DiscardWaitingKeys(Machine& machine) {
  while (machine.KeyPressed()) machine.ReadKey();
}

// The count is drawn into the screen after every line, but shown on the terminal (and the keys
// typed meanwhile thrown away) at most once per kShowIntervalNs: a flush per line cost most of
// the start-up, and nobody reads a count that changes faster than this.
constexpr int64_t kShowIntervalNs = 20'000'000;

class CountShower {
 public:
  explicit CountShower(Machine& machine)
      : machine_(machine), nextShowNs_(machine.MonotonicNs() + kShowIntervalNs) {}
  void AfterLine() {
    int64_t now = machine_.MonotonicNs();
    if (now < nextShowNs_) return;
    DiscardWaitingKeys(machine_);
    nextShowNs_ = now + kShowIntervalNs;
  }
  void AtEnd() { DiscardWaitingKeys(machine_); }

 private:
  Machine& machine_;
  int64_t nextShowNs_;
};

// What the last QSO line leaves for the run that continues the log: the last call, the last
// minute and date, and the serial after the last one sent with the last received group passed
// on, exactly as the live run had them ('?' included). The current band is the last line's only
// when it is one of the real bands.
void ContinueFromLastQso(Program& program, int8_t setupBand, const std::string& dateToken) {
  ProgramState& s = program.state;
  if (s.setup.band < 1 || s.setup.band > kBandCount) s.setup.band = setupBand;
  s.clock.lastQsoDateText = dateToken;
  s.log.lastLoggedCall = s.entry.callEntry.str().substr(0, s.entry.callEntry.str().find(' '));
  s.clock.lastQsoMinuteText = Part(s.clock.timeText, 3, 2);
  if (s.setup.sentExchange.empty()) {
    s.setup.sentExchange = s.log.lastSentExchange;
    return;
  }
  s.log.lastSentExchange = s.setup.sentExchange;
  // A received exchange is empty or six characters; an empty one has no group to pass on.
  if (s.entry.exchangeEntry.size() == 6) s.setup.passOnGroup = Part(s.entry.exchangeEntry, 3, 3);
  s.setup.serialNumber = LeadingNumber(Part(s.setup.sentExchange, 3, 3));
  StepSerial(program, +1, false);
}

// What re-logging the old log left aside: the QSO lines that could not be parsed and the stray
// lines among them, as they stood in the old log; and the QSOs re-logged on a band that is none
// of the eight, as "band call time".
struct Relogged {
  std::vector<std::string> unread;
  std::vector<std::string> unknownBands;
};

// A QSO re-logged on a band that is none of the eight, as its line names it: "50 Q2AAA 12:01:00".
std::string UnknownBandQso(const std::string& line) {
  QsoRecord record = RecordFromLogLine(line);
  std::string band = std::string(RecordPart(record, 7, 3));
  std::string_view call = RecordPart(record, 18, 10);
  return band.substr(0, band.find_last_not_of(' ') + 1) + " " +
         std::string(call.substr(0, call.find(' '))) + " " + line.substr(22, 8);
}

// Re-logs every QSO line of the old log into `logLines`.
Relogged RelogOldLines(Program& program, const std::vector<std::string>& oldLines,
                       std::vector<std::string>& logLines) {
  ProgramState& s = program.state;
  program.console().Window(16, 14, 43, 14);
  program.console().Write(" Reading log:      QSOs");
  s.log.lastSentExchange = s.setup.sentExchange;
  s.setup.sentExchange.clear();
  const int8_t setupBand = s.setup.band;
  std::string dateToken = s.clock.dateText.str() + "." + s.clock.yearText.str();
  bool parsedAny = false;
  std::string lastQsoDate;
  Relogged relogged;
  std::vector<std::string>& unread = relogged.unread;
  LogLineSorter sorter;
  CountShower shower(program.machine);
  for (const std::string& whole : oldLines) {
    std::string line = whole.substr(0, kLogLineLength);
    LogLineKind kind = sorter.Next(line);
    if (kind == LogLineKind::kStray) unread.push_back(whole);
    if (kind == LogLineKind::kQso) {
      if (ParseLogLine(program, line, dateToken, logLines)) {
        parsedAny = true;
        lastQsoDate = dateToken;
        if (s.setup.band == kUnknownBand)
          relogged.unknownBands.push_back(UnknownBandQso(logLines.back()));
      } else {
        unread.push_back(whole);
      }
      ShowCount(program);
    }
    shower.AfterLine();
  }
  shower.AtEnd();
  if (!parsedAny) {
    s.setup.band = setupBand;
    s.setup.sentExchange = s.log.lastSentExchange;
    return relogged;
  }
  ContinueFromLastQso(program, setupBand, lastQsoDate);
  return relogged;
}

// Appends the QSO lines that could not be read back to the station's ".unread" file, after a
// line that says when they were set aside; synced before the log that lacks them replaces the
// old one. No start removes or rewrites that file.
void SetAside(Program& program, const std::vector<std::string>& unread) {
  Machine& machine = program.machine;
  ClockTime now = machine.TimeOfDay();
  CalendarDate today = machine.Today();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d UTC", today.year, today.month,
                today.day, now.hour, now.minute, now.second);
  std::vector<std::string> lines = {std::string("Set aside at ") + stamp + ": lines of " +
                                    LogFileName(program.state.setup) +
                                    " that could not be read back"};
  lines.insert(lines.end(), unread.begin(), unread.end());
  std::string name = UnreadFileName(program.state.setup);
  FileStatus status = machine.files().AppendLines(name, lines);
  if (!status.ok()) {
    FailFileOperation(machine, "append to", name, status,
                      "The log is left as it was; " + std::to_string(unread.size()) +
                          " of its lines could not be read back.");
  }
}

// Names the QSOs whose band is none of the eight: they stay in the log as written, and count in
// the totals but in no band's line of the score table. Waits for a key.
void ReportUnknownBands(Program& program, const std::vector<std::string>& qsos) {
  std::string named;
  for (const std::string& qso : qsos) named += (named.empty() ? "" : "; ") + qso;
  std::string count = std::to_string(qsos.size()) + (qsos.size() == 1 ? " QSO" : " QSOs");
  ShowNotice(program.machine,
             {count + " on a band none of the eight, kept as written, in the totals only:", named},
             true);
}

// Tells the operator that QSO lines were left out of the fresh log and where they are kept, and
// waits for a key.
void ReportUnreadLines(Program& program, std::size_t unread) {
  Console& console = program.console();
  console.Window(16, 14, 80, 14);
  console.Write(std::to_string(unread) + (unread == 1 ? " line" : " lines") +
                " not read back, kept in " + UnreadFileName(program.state.setup) + ". Press a key");
  Machine& machine = program.machine;
  ReadPcKey(machine);
  console.ClrScr();
}

}  // namespace

bool ParseLogLine(Program& program, const std::string& line, std::string& dateToken,
                  std::vector<std::string>& logLines) {
  ProgramState& s = program.state;
  QsoLineFields fields = ParseQsoLine(line, dateToken);
  // A first token that is no date leaves the QSO with the date of the line before.
  dateToken = WrittenDate(fields.date, dateToken);
  s.setup.band = static_cast<int8_t>(fields.band);
  s.setup.mode = static_cast<int8_t>(fields.mode);
  if (fields.time) TakeTime(s.clock, WrittenTime(*fields.time));
  if (!fields.complete) return false;
  s.entry.callEntry = PadCall(FirstToken(fields.call));
  s.setup.sentExchange = fields.sent;
  s.entry.exchangeEntry = fields.received;
  s.clock.dateText = dateToken.substr(0, 6);
  logLines.push_back(
      CountQso(program, dateToken, s.clock.timeText, fields.frequencyHz, fields.bandText));
  return true;
}

void ReadBackLog(Program& program) {
  ProgramState& s = program.state;
  std::string logName = LogFileName(program.state.setup);
  std::string backupName = BackupFileName(program.state.setup);
  std::vector<std::string> oldLines;
  bool oldLog = ReadOldLog(program, logName, &oldLines);
  if (oldLog) KeepAsBackup(program, logName, backupName);
  // The old head's own lines stay in the fresh one, as they stand.
  s.station.keptHeadLines = oldLog ? KeptHeadLines(oldLines) : std::vector<std::string>();
  std::vector<std::string> logLines = LogHeadLines(program);
  ResetLogTotals(program);
  s.log.qsoCount = 0;
  s.log.overflowLines.clear();
  Relogged relogged;
  if (oldLog) relogged = RelogOldLines(program, oldLines, logLines);
  const std::vector<std::string>& unread = relogged.unread;
  if (!unread.empty()) SetAside(program, unread);
  // One rename puts the fresh log in place of the old one: at every instant the log stands whole
  // under its name, the old one or the new one. From now on the run writes to this file only.
  FileStatus status = program.machine.files().RewriteFile(logName, logLines, &s.log.logFile);
  if (!status.ok()) {
    FailFileOperation(program.machine, "write", logName, status,
                      oldLog ? "The log is left as it was." : std::string());
  }
  program.console().Window(16, 14, 43, 14);
  program.console().ClrScr();
  if (!unread.empty()) ReportUnreadLines(program, unread.size());
  if (!relogged.unknownBands.empty()) ReportUnknownBands(program, relogged.unknownBands);
  s.clock.shownHour = LeadingNumber(s.clock.lastQsoHourText);
  s.clock.hourText = s.clock.lastQsoHourText;
}

}  // namespace cwlog
