#include "log/rewrite_log.h"

#include <map>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "log/log_line.h"
#include "log/logging.h"
#include "log/qso_records.h"
#include "log/running_count.h"
#include "log/summary.h"
#include "log/worked_calls.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

// The area of the messages: the log window's, which the caller redraws afterwards.
constexpr int kAreaLeft = 3, kAreaTop = 4, kAreaRight = 50, kAreaBottom = 20;
constexpr std::size_t kPointsColumn = 63;  // 0-based column of the points in a QSO line
// At most this many lines of a difference between the log and memory are listed in a message.
constexpr std::size_t kLinesNamed = 20;

bool IsNumber(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void ShowRewriting(Program& program) {
  TextWindow(program.machine, kAreaLeft, kAreaTop, kAreaRight, kAreaBottom, kLightGrey, kBlack);
  program.console().GotoXY(10, 9);
  program.console().Write("Rewriting Log:      QSOs");
}

// Judges a QSO of the log again at its own time; returns its points.
char JudgeAgain(ProgramState& s, const QsoRecord& record) {
  s.clock.nowMinuteOfDay = RecordMinuteOfDay(record);
  return JudgeQso(s, PadCall(RecordPart(record, 18, 10)));
}

// Every QSO in log order judged again; a record becomes what its line says (its band and mode by
// their names, its new points). The count of QSOs judged stands after "Rewriting Log:".
void RejudgeQsos(Program& program) {
  ProgramState& s = program.state;
  QsoLog& qsos = s.log.qsos;
  RunningCount count(program.machine, 27, 12, 31, 13, false);
  for (int n = 1; n <= qsos.qsoCount(); ++n) {
    const QsoRecord& record = qsos.record(n);
    char points = JudgeAgain(s, record);
    qsos.ReplaceQso(n, JudgedRecord(record, points, s.clock.yearText), s.clock.nowMinuteOfDay);
    count.Count(static_cast<std::size_t>(n));
  }
  count.End(static_cast<std::size_t>(qsos.qsoCount()));
}

// What the last QSO of the log leaves for the next one: its time as the last QSO's, its call,
// its sent exchange and the second group of its received exchange to pass on.
void ContinueFromLastQso(ProgramState& s) {
  const QsoLog& qsos = s.log.qsos;
  if (qsos.qsoCount() == 0) return;
  const QsoRecord& last = qsos.record(qsos.qsoCount());
  s.clock.lastQsoHourText = RecordPart(last, 12, 2);
  s.clock.lastQsoMinuteText = RecordPart(last, 14, 2);
  s.clock.shownMinute = LeadingDigitsValue(s.clock.lastQsoMinuteText);
  s.log.lastSentExchange = RecordPart(last, 28, 6);
  s.setup.passOnGroup = RecordPart(last, 37, 3);
  std::string_view call = RecordPart(last, 18, 10);
  s.log.lastLoggedCall = call.substr(0, call.find(' '));
}

// ---- The log on disk against memory ----

// What stands under the log's name, against the log this run wrote last.
enum class LogFileState { kInUse, kGone, kReplaced };

LogFileState StateOfLogFile(Program& program) {
  const LogTotals& log = program.state.log;
  // Before the run has written the log there is nothing to tell it from.
  if (!log.logFile) return LogFileState::kInUse;
  FileStatus status =
      program.machine.files().CheckIdentity(LogFileName(program.state.setup), *log.logFile);
  if (status.ok()) return LogFileState::kInUse;
  return status.notFound() ? LogFileState::kGone : LogFileState::kReplaced;
}

// The log on disk lacks what memory holds.
bool LogLacksMemory(Program& program) {
  return program.state.log.rewritePending || StateOfLogFile(program) != LogFileState::kInUse;
}

// What writing the log from memory came to: what stood under its name, the backup of the log in
// use (when it failed, nothing was written), the new log.
struct LogStore {
  LogFileState found = LogFileState::kInUse;
  FileStatus backup;
  FileStatus write;
};

// Writes the log from memory. The log in use is first copied to the backup; when that fails the
// log is left as it is and the rewrite stays pending. Any other file under the log's name (or
// none) is not the log: the backup keeps the last log this run wrote, and the log is written in
// its place. No question, nothing on the screen.
LogStore StoreLog(Program& program) {
  LogTotals& log = program.state.log;
  Files& files = program.machine.files();
  std::string logName = LogFileName(program.state.setup);
  LogStore store;
  store.found = StateOfLogFile(program);
  if (store.found == LogFileState::kInUse) {
    store.backup = files.CopyFile(logName, BackupFileName(program.state.setup));
    // A log that is not there (one this run has not written yet) has nothing to keep.
    if (store.backup.notFound()) store.backup = {};
    if (!store.backup.ok()) {
      log.rewritePending = true;
      return store;
    }
  }
  store.write = files.RewriteFile(
      logName, [&program](LineWriter& writer) { WriteLogLines(program, writer); }, &log.logFile);
  if (store.write.ok()) log.rewritePending = false;
  return store;
}

// The QSO lines of a whole log as its readers sort them, each without its points: a QSO judged
// otherwise is still the same QSO.
std::vector<std::string> QsoLinesWithoutPoints(const std::vector<std::string>& lines) {
  std::vector<std::string> qsos;
  LogLineSorter sorter;
  for (const std::string& line : lines) {
    if (sorter.Next(line.substr(0, kLogLineLength)) != LogLineKind::kQso) continue;
    std::string qso = line.substr(0, kPointsColumn);
    qsos.push_back(qso.substr(0, qso.find_last_not_of(' ') + 1));
  }
  return qsos;
}

// The lines of `from` that `in` lacks, in their order, each as often as `in` lacks it.
std::vector<std::string> Lacking(const std::vector<std::string>& from,
                                 const std::vector<std::string>& in) {
  std::map<std::string, int> held;
  for (const std::string& line : in) ++held[line];
  std::vector<std::string> lacking;
  for (const std::string& line : from) {
    int& count = held[line];
    if (count > 0) {
      --count;
    } else {
      lacking.push_back(line);
    }
  }
  return lacking;
}

// `title` and up to kLinesNamed of `lines`, each on a line of its own; nothing without lines.
std::string NamedLines(const std::string& title, const std::vector<std::string>& lines) {
  if (lines.empty()) return {};
  std::string text = "\n" + title;
  for (std::size_t i = 0; i < lines.size() && i < kLinesNamed; ++i) text += "\n  " + lines[i];
  if (lines.size() > kLinesNamed) {
    text += "\n  ... and " + std::to_string(lines.size() - kLinesNamed) + " more";
  }
  return text;
}

// What the operator must know when the log lacks the changes that wait for a backup that could
// not be made: the reason, and the QSO lines in which the log and memory differ.
std::string PendingNote(Program& program, FileStatus backup,
                        const std::vector<std::string>& fileLines) {
  std::string logName = LogFileName(program.state.setup);
  std::vector<std::string> onDisk = QsoLinesWithoutPoints(fileLines);
  std::vector<std::string> inMemory = QsoLinesWithoutPoints(LogLinesFromMemory(program));
  return "cwlog: cannot make " + BackupFileName(program.state.setup) + ": " + backup.Reason() +
         "\n" + logName +
         " lacks the last corrections: it is rewritten only once its backup can be made. Its "
         "score table counts the QSO lines it holds." +
         NamedLines("In " + logName + ", but deleted or corrected since:",
                    Lacking(onDisk, inMemory)) +
         NamedLines("Not in " + logName + ":", Lacking(inMemory, onDisk)) +
         "\nThe next start reads " + logName + " back as it stands; correct it again then.";
}

// What had been done to the log by hand: gone from under its name, or another file (or the file
// cut shorter) there.
std::string WhatHappened(LogFileState found) {
  return found == LogFileState::kGone ? " had been deleted or renamed"
                                      : " had been replaced or cut short";
}

// When the log was deleted, renamed or replaced and cannot be written anew: the QSOs of memory
// that the backup does not hold are in no file of the station.
std::string LostLogDetail(Program& program, LogFileState found) {
  std::string logName = LogFileName(program.state.setup);
  std::string backupName = BackupFileName(program.state.setup);
  std::vector<std::string> backup;
  program.machine.files().ReadLines(backupName, &backup);
  return logName + WhatHappened(found) + " while cwlog ran, and the log cannot be written anew." +
         NamedLines("These QSOs are not in " + backupName + "; note them on paper:",
                    Lacking(QsoLinesWithoutPoints(LogLinesFromMemory(program)),
                            QsoLinesWithoutPoints(backup)));
}

std::size_t QsosInMemory(Program& program) {
  return static_cast<std::size_t>(program.state.log.qsos.qsoCount());
}

// The note of a log written anew in place of what stood under its name.
std::string WrittenAnewNote(Program& program, LogFileState found) {
  return LogFileName(program.state.setup) + WhatHappened(found) +
         " while cwlog ran: the log was written anew from memory, with all " +
         std::to_string(QsosInMemory(program)) + " QSOs.";
}

// ---- Telling the operator, in the log window's area ----

void ShowMessage(Program& program, const std::vector<std::string>& rows) {
  Console& console = program.console();
  TextWindow(program.machine, kAreaLeft, kAreaTop, kAreaRight, kAreaBottom, kLightGrey, kRed);
  console.GotoXY(1, 7);
  for (const std::string& row : rows) console.WriteLn(" " + row);
  console.WriteLn();
  console.Write(" Press a key");
  ReadPcKey(program.machine);
  TextWindow(program.machine, kAreaLeft, kAreaTop, kAreaRight, kAreaBottom, kLightGrey, kBlack);
}

// The backup could not be made, so the log is left as it was; the change stays in memory and is
// written with the next QSO, the next correction or the quit.
void ReportNoBackup(Program& program, FileStatus status) {
  ShowMessage(program,
              {BackupFileName(program.state.setup) + " could not be made:", status.Reason() + ".",
               LogFileName(program.state.setup) + " is left as it was, without this",
               "change: cwlog writes it again with the next", "QSO, correction or quit."});
}

void ReportWrittenAnew(Program& program, LogFileState found) {
  std::string logName = LogFileName(program.state.setup);
  std::string qsos = std::to_string(QsosInMemory(program));
  ShowMessage(program, {logName + WhatHappened(found), "while cwlog ran. It is written anew from",
                        "memory, with all " + qsos + " QSOs.",
                        BackupFileName(program.state.setup) + " is left as it was."});
}

// StoreLog, telling the operator what came of it. A new log that cannot be written ends the
// program, with `detail` when the log in use is left as it was. Returns false when the backup
// could not be made.
bool StoreAndTell(Program& program, std::string_view detail) {
  LogStore store = StoreLog(program);
  if (!store.backup.ok()) {
    ReportNoBackup(program, store.backup);
    return false;
  }
  if (!store.write.ok()) {
    FailFileOperation(program.machine, "write", LogFileName(program.state.setup), store.write,
                      store.found == LogFileState::kInUse ? std::string(detail)
                                                          : LostLogDetail(program, store.found));
  }
  if (store.found != LogFileState::kInUse) ReportWrittenAnew(program, store.found);
  return true;
}

}  // namespace

void RejudgeLog(Program& program) {
  ProgramState& s = program.state;
  const uint16_t enteredMinuteOfDay = s.clock.nowMinuteOfDay;
  ResetLogTotals(s.workedCalls, s.clock);
  RejudgeQsos(program);
  s.clock.nowMinuteOfDay = enteredMinuteOfDay;
  ContinueFromLastQso(s);
  s.clock.shownHour =
      IsNumber(s.clock.lastQsoHourText) ? LeadingDigitsValue(s.clock.lastQsoHourText) : 73;
  PreviousQsoTime& previous = s.clock.previousQsoTime;
  if (previous.taken) {
    previous.hourText = s.clock.lastQsoHourText;
    previous.minuteText = s.clock.lastQsoMinuteText;
  }
}

void WriteLogLines(Program& program, LineWriter& writer) {
  const ProgramState& s = program.state;
  writer.Lines(LogHeadLines(program));
  const QsoLog& qsos = s.log.qsos;
  QsoLineBuffer line;
  for (int n = 1; n <= qsos.qsoCount(); ++n) {
    const QsoRecord& record = qsos.record(n);
    std::size_t length = RecordLogLineInto(line, record, RecordPoints(record), s.clock.yearText);
    writer.Line(std::string_view(line.data(), length));
  }
}

std::vector<std::string> LogLinesFromMemory(Program& program) {
  const ProgramState& s = program.state;
  std::vector<std::string> lines = LogHeadLines(program);
  const QsoLog& qsos = s.log.qsos;
  for (int n = 1; n <= qsos.qsoCount(); ++n) {
    lines.push_back(QsoLogLine(qsos.record(n), s.clock.yearText));
  }
  return lines;
}

void RewriteLog(Program& program) {
  ShowRewriting(program);
  RejudgeLog(program);
  StoreAndTell(program, "The log is left as it was, without the change just made.");
}

bool WriteLogFromMemory(Program& program, std::string_view detail) {
  return StoreAndTell(program, detail);
}

LogAtQuit SettleLogAtQuit(Program& program) {
  LogTotals& log = program.state.log;
  std::string logName = LogFileName(program.state.setup);
  LogStore store;
  if (LogLacksMemory(program)) store = StoreLog(program);
  log.logClosed = true;
  if (!store.write.ok()) {
    FailFileOperation(program.machine, "write", logName, store.write,
                      store.found == LogFileState::kInUse
                          ? "The log is left as it was, without the last corrections."
                          : LostLogDetail(program, store.found));
  }
  LogAtQuit quit;
  if (store.backup.ok()) {
    WriteScoreTable(log.qsos.counters(), quit.scoreTable);
    if (store.found != LogFileState::kInUse) quit.note = WrittenAnewNote(program, store.found);
    return quit;
  }
  std::vector<std::string> fileLines;
  program.machine.files().ReadLines(logName, &fileLines);
  WriteScoreTable(TotalsOfLogLines(fileLines), quit.scoreTable);
  quit.failed = true;
  quit.note = PendingNote(program, store.backup, fileLines);
  return quit;
}

std::string SaveLogOnExit(Program& program) {
  if (program.state.log.logClosed || !LogLacksMemory(program)) return {};
  std::string logName = LogFileName(program.state.setup);
  LogStore store = StoreLog(program);
  // The last chance: what it came to is said once, whatever way out asks again.
  program.state.log.logClosed = true;
  if (!store.backup.ok()) {
    std::vector<std::string> fileLines;
    program.machine.files().ReadLines(logName, &fileLines);
    return PendingNote(program, store.backup, fileLines);
  }
  if (!store.write.ok()) {
    return "cwlog: cannot write " + logName + ": " + store.write.Reason() + "\n" +
           (store.found == LogFileState::kInUse
                ? "The log is left as it was, without the last corrections."
                : LostLogDetail(program, store.found));
  }
  return store.found == LogFileState::kInUse ? std::string()
                                             : WrittenAnewNote(program, store.found);
}

}  // namespace cwlog
