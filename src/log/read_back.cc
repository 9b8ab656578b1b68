#include "log/read_back.h"

#include <cctype>
#include <cstdio>
#include <new>

#include "core/entry_fields.h"
#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "log/log_line.h"
#include "log/logging.h"
#include "log/qso_records.h"
#include "log/rewrite_log.h"
#include "log/running_count.h"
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
std::string WrittenDate(std::string_view date, const std::string& previous) {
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
  std::string_view text = time.text;
  bool whole = text.size() == 8 && text[2] == ':' && text[5] == ':';
  for (std::size_t i : {0, 1, 3, 4, 6, 7}) whole = whole && text[i] != ' ' && text[i] != ':';
  if (whole) return time;
  std::string_view rest = text.substr(0, text.find(' '));
  std::string parts[3];
  for (std::string& part : parts) {
    std::size_t colon = rest.find(':');
    part = TwoDigits(LeadingNumber(rest.substr(0, colon)));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return {ShortString<8>(parts[0] + ":" + parts[1] + ":" + parts[2]), ShortString<2>(parts[0]),
          ShortString<2>(parts[1]), ShortString<2>(parts[2])};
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

// What re-logging the old log came to: whether there was one, the lines of its head (all but the
// QSO lines, up to the end of the head) for the fresh head to keep, the QSO lines that could not
// be parsed and the stray lines among them, as they stood in the old log; and the QSOs re-logged
// on a band that is none of the eight, as "band call time".
struct Relogged {
  bool oldLog = false;
  std::vector<std::string> head;
  std::vector<std::string> unread;
  std::vector<std::string> unknownBands;
};

// A QSO re-logged on a band that is none of the eight, as its record names it: "50 Q2AAA 12:01:00".
std::string UnknownBandQso(const QsoRecord& record) {
  std::string band = std::string(RecordPart(record, 7, 3));
  std::string_view call = RecordPart(record, 18, 10);
  return band.substr(0, band.find_last_not_of(' ') + 1) + " " +
         std::string(call.substr(0, call.find(' '))) + " " +
         std::string(RecordPart(record, 12, 2)) + ":" + std::string(RecordPart(record, 14, 2)) +
         ":" + std::string(RecordPart(record, 16, 2));
}

// Room for as many records as the log file could hold QSO lines (each at least 60 bytes with its
// line end), so that reading it back copies no record to a larger list. The room is only a help:
// a log too large for it is read all the same.
void ReserveForLog(Files& files, const std::string& name, QsoLog& qsos) {
  constexpr int64_t kSmallestQsoLine = 60;
  FileIdentity identity;
  if (!files.Identify(name, &identity).ok()) return;
  try {
    qsos.Reserve(static_cast<std::size_t>(identity.size / kSmallestQsoLine));
  } catch (const std::bad_alloc&) {
  }
}

// Reads the old log line by line, before anything replaces it, and re-logs every QSO line of it
// into memory; the log is never held whole. The file is looked for even when the head check did
// not find it, so that a log the check could not read is never emptied, and a log that went
// missing since the head check while its backup stands is restored from the backup first; one
// that cannot be read ends the program with the log untouched.
Relogged RelogOldLog(Program& program, const std::string& name) {
  ProgramState& s = program.state;
  Files& files = program.machine.files();
  Relogged relogged;
  RestoreLogFromBackup(program);
  if (!s.log.logExists && !files.Exists(name)) return relogged;
  const int8_t setupBand = s.setup.band;
  const ShortString<6> lastSentExchange = s.log.lastSentExchange;
  program.console().Window(16, 14, 43, 14);
  program.console().Write(" Reading log:      QSOs");
  s.log.lastSentExchange = s.setup.sentExchange;
  s.setup.sentExchange.clear();
  std::string dateToken = s.clock.dateText.str() + "." + s.clock.yearText.str();
  std::string lastQsoDate;
  bool parsedAny = false;
  bool headEnded = false;
  LogLineSorter sorter;
  RunningCount count(program.machine, 30, 14, 34, 15, true);
  ReserveForLog(files, name, s.log.qsos);
  FileStatus status = files.ReadEachLine(name, [&](std::string_view whole) {
    std::string_view line = whole.substr(0, kLogLineLength);
    if (!headEnded && BelongsToHead(whole)) {
      relogged.head.emplace_back(whole);
      headEnded = EndsHead(whole.substr(0, kHeadLineLength));
    }
    LogLineKind kind = sorter.Next(line);
    if (kind == LogLineKind::kStray) relogged.unread.emplace_back(whole);
    if (kind != LogLineKind::kQso) return true;
    if (ParseLogLine(program, line, dateToken)) {
      parsedAny = true;
      lastQsoDate = dateToken;
      const QsoLog& qsos = s.log.qsos;
      if (s.setup.band == kUnknownBand) {
        relogged.unknownBands.push_back(UnknownBandQso(qsos.record(qsos.qsoCount())));
      }
    } else {
      relogged.unread.emplace_back(whole);
    }
    count.Count(static_cast<std::size_t>(s.log.qsos.qsoCount()));
    return true;
  });
  if (status.notFound()) {
    s.setup.sentExchange = s.log.lastSentExchange;
    s.log.lastSentExchange = lastSentExchange;
    return relogged;
  }
  if (!status.ok()) {
    FailFileOperation(program.machine, "read", name, status,
                      "The log is left as it was; nothing has been written.");
  }
  relogged.oldLog = true;
  s.log.qsos.ShrinkToFit();
  count.End(static_cast<std::size_t>(s.log.qsos.qsoCount()));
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

bool ParseLogLine(Program& program, std::string_view line, std::string& dateToken) {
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
  StoreQso(program, dateToken, fields.bandText, fields.frequencyHz);
  return true;
}

void ReadBackLog(Program& program) {
  ProgramState& s = program.state;
  std::string logName = LogFileName(program.state.setup);
  std::string backupName = BackupFileName(program.state.setup);
  ResetLogTotals(s.workedCalls, s.clock);
  s.log.qsos.Clear();
  Relogged relogged = RelogOldLog(program, logName);
  if (relogged.oldLog) KeepAsBackup(program, logName, backupName);
  // The old head's own lines stay in the fresh one, as they stand.
  s.station.keptHeadLines =
      relogged.oldLog ? KeptHeadLines(relogged.head) : std::vector<std::string>();
  const std::vector<std::string>& unread = relogged.unread;
  if (!unread.empty()) SetAside(program, unread);
  // One rename puts the fresh log in place of the old one: at every instant the log stands whole
  // under its name, the old one or the new one. From now on the run writes to this file only.
  FileStatus status = program.machine.files().RewriteFile(
      logName, [&program](LineWriter& writer) { WriteLogLines(program, writer); }, &s.log.logFile);
  if (!status.ok()) {
    FailFileOperation(program.machine, "write", logName, status,
                      relogged.oldLog ? "The log is left as it was." : std::string());
  }
  program.console().Window(16, 14, 43, 14);
  program.console().ClrScr();
  if (!unread.empty()) ReportUnreadLines(program, unread.size());
  if (!relogged.unknownBands.empty()) ReportUnknownBands(program, relogged.unknownBands);
  s.clock.shownHour = LeadingNumber(s.clock.lastQsoHourText);
  s.clock.hourText = s.clock.lastQsoHourText;
}

}  // namespace cwlog
