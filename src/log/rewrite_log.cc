#include "log/rewrite_log.h"

#include <string>
#include <vector>

#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "log/logging.h"
#include "log/qso_records.h"
#include "log/worked_calls.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

// The area of the message: the log window's, which the caller redraws afterwards.
constexpr int kAreaLeft = 3, kAreaTop = 4, kAreaRight = 50, kAreaBottom = 20;
constexpr std::size_t kPointsColumn = 63;  // 0-based column of the points in a QSO line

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

// The number of QSOs written so far, right-aligned in four columns after "Rewriting Log:".
void ShowCount(Program& program, std::size_t written) {
  Console& console = program.console();
  console.Window(27, 12, 31, 13);
  std::string count = std::to_string(written);
  console.Write(std::string(count.size() < 4 ? 4 - count.size() : 0, ' ') + count);
}

// Counts and judges a QSO of the log again at its own time; returns its points.
char JudgeAgain(Program& program, const QsoRecord& record) {
  program.state.clock.nowMinuteOfDay = RecordMinuteOfDay(record);
  return CountAndJudgeQso(program, RecordBand(record), RecordMode(record),
                          PadCall(RecordPart(record, 18, 10)));
}

// The lines of the new log: the head, then every QSO in log order judged again. A record becomes
// what its line says (its band and mode by their names, its new points); an overflow line keeps
// every character but its points.
std::vector<std::string> RejudgedLog(Program& program) {
  ProgramState& s = program.state;
  std::vector<std::string> lines = LogHeadLines(program);
  std::size_t written = 0;
  for (int n = 1; n <= s.log.qsoCount; ++n) {
    auto at = static_cast<std::size_t>(n);
    QsoRecord& record = s.log.qsoRecords[at];
    char points = JudgeAgain(program, record);
    s.log.qsoTimes[at] = s.clock.nowMinuteOfDay;
    lines.push_back(RecordLogLine(record, points, s.clock.yearText));
    record = RecordFromLogLine(lines.back());
    ShowCount(program, ++written);
  }
  for (std::string& line : s.log.overflowLines) {
    line[kPointsColumn] = JudgeAgain(program, RecordFromLogLine(line));
    lines.push_back(line);
    ShowCount(program, ++written);
  }
  return lines;
}

// What the last QSO of the log leaves for the next one: its time as the last QSO's, its call,
// its sent exchange and the second group of its received exchange to pass on.
void ContinueFromLastQso(ProgramState& s) {
  QsoRecord last;
  if (!s.log.overflowLines.empty()) {
    last = RecordFromLogLine(s.log.overflowLines.back());
  } else if (s.log.qsoCount > 0) {
    last = s.log.qsoRecords[static_cast<std::size_t>(s.log.qsoCount)];
  } else {
    return;
  }
  s.clock.lastQsoHourText = RecordPart(last, 12, 2);
  s.clock.lastQsoMinuteText = RecordPart(last, 14, 2);
  s.clock.shownMinute = LeadingDigitsValue(s.clock.lastQsoMinuteText);
  s.log.lastSentExchange = RecordPart(last, 28, 6);
  s.setup.passOnGroup = RecordPart(last, 37, 3);
  std::string_view call = RecordPart(last, 18, 10);
  s.log.lastLoggedCall = call.substr(0, call.find(' '));
}

// Tells the operator that the backup could not be made and the log is left as it was, and waits
// for a key.
void ReportNoBackup(Program& program, const std::string& logName, const std::string& backupName,
                    FileStatus status) {
  Console& console = program.console();
  TextWindow(program.machine, kAreaLeft, kAreaTop, kAreaRight, kAreaBottom, kLightGrey, kRed);
  console.GotoXY(1, 7);
  console.WriteLn(" " + backupName + " could not be made:");
  console.WriteLn(" " + status.Reason() + ".");
  console.WriteLn(" " + logName + " is left as it was: this change");
  console.WriteLn(" is not in it yet, and goes into it with the");
  console.WriteLn(" next change that rewrites the log.");
  console.WriteLn();
  console.Write(" Press a key");
  ReadPcKey(program.machine);
  TextWindow(program.machine, kAreaLeft, kAreaTop, kAreaRight, kAreaBottom, kLightGrey, kBlack);
}

// The backup becomes a copy of the log as it is; the log stays in place. A log that is missing
// has nothing to keep. Returns false, having told the operator, when no backup could be made.
bool MakeBackup(Program& program, const std::string& logName, const std::string& backupName) {
  FileStatus status = program.machine.files().CopyFile(logName, backupName);
  if (status.ok() || status.notFound()) return true;
  ReportNoBackup(program, logName, backupName, status);
  return false;
}

}  // namespace

void RewriteLog(Program& program) {
  ProgramState& s = program.state;
  ShowRewriting(program);
  const uint16_t enteredMinuteOfDay = s.clock.nowMinuteOfDay;
  ResetLogTotals(program);
  std::vector<std::string> lines = RejudgedLog(program);
  s.clock.nowMinuteOfDay = enteredMinuteOfDay;
  ContinueFromLastQso(s);
  s.clock.shownHour =
      IsNumber(s.clock.lastQsoHourText) ? LeadingDigitsValue(s.clock.lastQsoHourText) : 73;
  PreviousQsoTime& previous = s.clock.previousQsoTime;
  if (previous.taken) {
    previous.hourText = s.clock.lastQsoHourText;
    previous.minuteText = s.clock.lastQsoMinuteText;
  }

  std::string logName = LogFileName(s.setup);
  std::string backupName = BackupFileName(s.setup);
  if (!MakeBackup(program, logName, backupName)) return;
  FileStatus status = program.machine.files().RewriteFile(logName, lines);
  if (!status.ok()) {
    FailFileOperation(program.machine, "write", logName, status,
                      "The log is left as it was, without the change just made.");
  }
}

}  // namespace cwlog
