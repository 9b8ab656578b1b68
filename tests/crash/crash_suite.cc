// The crash suite: the real cwlog, in a terminal of its own (a tmux session), continues a contest
// of 2,000 QSOs through a scripted run (the start with the old log read back, QSOs typed, the log
// deleted and then renamed by hand between them, a correction in the log editor, the last QSO
// deleted and restored, the quit) and is killed with SIGKILL at a random instant of it, once per
// try. After every kill:
//   - every QSO whose Enter the screen answered (the entry line cleared, offering the next
//     exchange) is in the log, and every change the screen showed done is in it; a log removed
//     by hand is gone until the program has written it anew (a kill before that leaves the
//     backup, which the next start restores);
//   - the log, its backup, the summary and the station file are each a whole file the run had
//     (the old one or the new one): never torn, never a mixture;
//   - the next start succeeds, reads every line back, and quits cleanly.
// It prints the tries, the failures and the QSOs lost, and ends with a non-zero status when any
// try failed. The directory of a failed try is kept for a look.
//
// With --disk-faults it also runs the program against real disk faults: a small file system that
// fills up (a tmpfs of a few kilobytes, where this process may mount one), a read-only directory,
// a read-only log, a directory standing where the log should be, and one where its backup goes.
//
//   cwlog_crash_suite [--kills N] [--jobs J] [--seed S] [--disk-faults]
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tmux/contest_files.h"
#include "tmux/tmux_session.h"

namespace cwlog::crash {
namespace {

namespace fs = std::filesystem;
using tmux::OldContestQso;
using tmux::TmuxSession;
using Clock = std::chrono::steady_clock;

// ---- Files ----

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The lines of a file that ends every line with CR LF; nothing when its last line is cut short.
std::optional<std::vector<std::string>> WholeLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) return std::nullopt;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// ---- The contest: a station that has logged 2,000 QSOs and quit ----

constexpr int kOldQsos = 2000;
const char* const kStation = "Q1ABC";

std::vector<std::string> OldHead() {
  return {"<START-OF-HEAD>",
          "Contest  : TEST",
          "Station  : Q1ABC",
          "Name     : Anna",
          "Team     : Club",
          "Address  : Street 1",
          "E-mail   : ",
          "Equipment:",
          "Antennae :",
          "Comments :",
          "<END-OF-HEAD>",
          std::string(65, '-'),
          "DATE        BAND MODE  UT       STATION    SENT      RCVD     PTS",
          std::string(65, '-'),
          "<START-OF-LOG>"};
}

std::vector<std::string> OldLog(int qsos, bool closed) {
  std::vector<std::string> log = OldHead();
  for (int i = 0; i < qsos; ++i) log.push_back(OldContestQso(i));
  if (closed) log.insert(log.end(), {"<END-OF-LOG>", "", "FINAL SCORE:   2000", "<END-OF-FILE>"});
  return log;
}

// The files of the station as the try finds them: a log of `oldQsos` QSOs closed by a quit, the
// backup an earlier start left, the summary and the station file of that quit.
struct Station {
  explicit Station(int oldQsos = kOldQsos)
      : log(CrLf(OldLog(oldQsos, true))), backup(CrLf(OldLog(oldQsos / 2, false))) {}

  std::string ini = CrLf({"Q1ABC", "7117005", "000001", "T191440", "100"});
  std::string texts = CrLf({"F1: CQ TEST $", "F2: #", "F4: $", "F5: !"});
  std::string log;
  std::string backup;
  std::string summary = CrLf({"Contest  : TEST", "Station  : Q1ABC", "FINAL SCORE:   2000"});

  void WriteTo(const fs::path& directory) const {
    WriteBytes(directory / "Q1ABC.INI", ini);
    WriteBytes(directory / "Texts.lst", texts);
    WriteBytes(directory / "Q1ABC.log", log);
    WriteBytes(directory / "Q1ABC.bak", backup);
    WriteBytes(directory / "Q1ABC.sum", summary);
  }
};

// ---- The scripted run, a table of steps ----

enum class Action {
  kLaunch,
  kPreviousSetup,
  kQso,
  kRemoveLog,  // by hand, from outside the program
  kRenameLog,
  kQsoAfterTheLogWent,  // a QSO that finds the log gone and writes it anew, which the log window
                        // says
  kAcknowledge,         // a key for that message
  kCorrectOldLogsLast,
  kDeleteLastQso,
  kRestoreLastQso,
  kAskQuit,
  kConfirmQuit
};

struct Step {
  Action action;
  std::string call;      // a QSO: the call as typed; a correction: the call typed over the old
  std::string exchange;  // a QSO: the received exchange as typed
  // A QSO: its log line from column 33 on (call, sent and received exchange, points). A
  // correction: the whole line it makes of the QSO it corrects.
  std::string logged;
  // A QSO, a deletion, a restoration, a message acknowledged: the exchange the entry line offers
  // afterwards. A correction: what the log window shows of the corrected QSO. A QSO after the log
  // went: what the message in the log window says.
  std::string next;
};

// The old log's last QSO was sent 999 002 and received 993 987, so the run goes on with 987 003.
// A repeat of a call is a dupe, after the 2,000 calls of the old log as before them. The editor
// (Up) opens on the last QSO; five rows up stands the old log's last, whose correction rewrites
// the whole log; deleting the last QSO (Alt+Y) and restoring it (Alt+U) take the last QSO typed
// off the log's end and put it back. Between the QSOs the log is deleted, and later renamed, by
// hand: the next QSO writes it anew from memory, all 2,000 QSOs and the new ones, and says so in
// the log window until a key.
const std::vector<Step> kScript = {
    {Action::kLaunch},
    {Action::kPreviousSetup},
    {Action::kQso, "Q9AA", "5912", "Q9AA       987 003   059 012   1", "012004"},
    {Action::kQso, "Q9AB", "017", "Q9AB       012 004   000 017   1", "017005"},
    {Action::kRemoveLog},
    {Action::kQsoAfterTheLogWent, "Q9AC", "1?3", "Q9AC       017 005   001 0?3   1",
     "written anew from"},
    {Action::kAcknowledge, "", "", "", "0?3006"},
    {Action::kQso, "Q9AA", "22", "Q9AA       0?3 006   002 002   -", "002007"},
    {Action::kRenameLog},
    {Action::kQsoAfterTheLogWent, "Q9AD", "123456", "Q9AD       002 007   123 456   1",
     "written anew from"},
    {Action::kAcknowledge, "", "", "", "456008"},
    {Action::kCorrectOldLogsLast, "Q1999XY", "",
     "AUG.02.2002  144  CW  10:33:19  Q1999XY    999 002   993 987   1",
     "144 CW 10:33:19 Q1999XY    999002  993987   1"},
    {Action::kDeleteLastQso, "", "", "", "002007"},
    {Action::kRestoreLastQso, "", "", "", "456008"},
    {Action::kAskQuit},
    {Action::kConfirmQuit},
};

// The QSOs the script types before its first step of `action`.
std::size_t QsosTypedBefore(Action action) {
  std::size_t typed = 0;
  for (const Step& step : kScript) {
    if (step.action == action) break;
    if (step.action == Action::kQso || step.action == Action::kQsoAfterTheLogWent) ++typed;
  }
  return typed;
}

std::string StepName(const Step& step) {
  switch (step.action) {
    case Action::kLaunch:
      return "the start, to the setup dialog";
    case Action::kPreviousSetup:
      return "previous setup: the read-back of 2,000 QSOs";
    case Action::kQso:
      return "QSO " + step.call + " " + step.exchange;
    case Action::kRemoveLog:
      return "the log deleted by hand";
    case Action::kRenameLog:
      return "the log renamed by hand";
    case Action::kQsoAfterTheLogWent:
      return "QSO " + step.call + " " + step.exchange + ", the log written anew";
    case Action::kAcknowledge:
      return "the message of the log written anew acknowledged";
    case Action::kCorrectOldLogsLast:
      return "the editor: the old log's last QSO corrected to " + step.call;
    case Action::kDeleteLastQso:
      return "Alt+Y: the last QSO deleted";
    case Action::kRestoreLastQso:
      return "Alt+U: the last QSO restored";
    case Action::kAskQuit:
      return "Alt+X";
    case Action::kConfirmQuit:
      return "Y: the quit";
  }
  return "?";
}

// What the log holds: the old log as found, or the log the start wrote, with the old QSOs as the
// editor left them, the QSOs logged since and, after the quit, the closing block.
struct LogModel {
  bool rewritten = false;
  bool gone = false;              // deleted or renamed by hand, and not written anew yet
  std::vector<std::string> old;   // whole lines
  std::vector<std::string> qsos;  // each from column 33 on
  std::string setAside;           // the QSO deleted last
  bool closed = false;
};

LogModel StartModel() {
  LogModel log;
  for (int i = 0; i < kOldQsos; ++i) log.old.push_back(OldContestQso(i));
  return log;
}

LogModel Apply(LogModel log, const Step& step) {
  switch (step.action) {
    case Action::kLaunch:
    case Action::kAskQuit:
    case Action::kAcknowledge:
      break;
    case Action::kPreviousSetup:
      log.rewritten = true;
      log.closed = false;
      break;
    case Action::kQso:
      log.qsos.push_back(step.logged);
      break;
    case Action::kRemoveLog:
    case Action::kRenameLog:
      log.gone = true;
      break;
    case Action::kQsoAfterTheLogWent:
      log.gone = false;
      log.qsos.push_back(step.logged);
      break;
    case Action::kCorrectOldLogsLast:
      log.old.back() = step.logged;
      break;
    case Action::kDeleteLastQso:
      log.setAside = log.qsos.back();
      log.qsos.pop_back();
      break;
    case Action::kRestoreLastQso:
      log.qsos.push_back(log.setAside);
      log.setAside.clear();
      break;
    case Action::kConfirmQuit:
      log.closed = true;
      break;
  }
  return log;
}

// The log after the first `steps` steps of a run.
LogModel ModelAfter(std::size_t steps) {
  LogModel log = StartModel();
  for (std::size_t i = 0; i < steps && i < kScript.size(); ++i) log = Apply(log, kScript[i]);
  return log;
}

// The QSO lines of a whole log in the fresh layout, from column 33 on, when it is one; with
// `head`, the lines before them must be that head.
struct ReadLog {
  bool whole = false;  // every line ended, the layout of a log throughout
  std::string problem;
  std::vector<std::string> head;
  std::vector<std::string> qsos;  // every QSO line, whole
  bool closed = false;
};

ReadLog ParseLog(const std::string& bytes) {
  static const std::regex kDateTime(
      "[A-Z]{3}\\.[0-3][0-9]\\.[0-9]{4}  144  CW  [0-2][0-9]:[0-5][0-9]:[0-5][0-9]  ");
  ReadLog log;
  std::optional<std::vector<std::string>> lines = WholeLines(bytes);
  if (!lines) {
    log.problem = "its last line is cut short";
    return log;
  }
  std::size_t i = 0;
  while (i < lines->size() && (*lines)[i] != "<START-OF-LOG>") log.head.push_back((*lines)[i++]);
  if (i == lines->size()) {
    log.problem = "no <START-OF-LOG>";
    return log;
  }
  log.head.push_back((*lines)[i++]);
  for (; i < lines->size() && (*lines)[i] != "<END-OF-LOG>"; ++i) {
    const std::string& line = (*lines)[i];
    if (line.size() != 64 || !std::regex_match(line.substr(0, 32), kDateTime)) {
      log.problem = "not a QSO line: \"" + line + "\"";
      return log;
    }
    log.qsos.push_back(line);
  }
  if (i < lines->size()) {
    log.closed = true;
    if (lines->back() != "<END-OF-FILE>") {
      log.problem = "the closing block has no <END-OF-FILE>";
      return log;
    }
  }
  log.whole = true;
  return log;
}

// ---- One run of the program ----

struct KillPoint {
  std::size_t step;
  int delayMs;  // after the step's keys went in (the start: after the terminal was opened)
};

struct RunResult {
  std::size_t answered = 0;  // steps whose answer the screen showed
  bool killed = false;
  int exitCode = -1;
  std::string problem;  // a step that was not answered in a run that was not killed
  std::vector<double> stepSeconds;
  // Files read as the steps were answered (calibration): the summary head, the station file of
  // the setup, the final summary and station file, the head of the fresh log.
  std::string summaryHead, summaryFinal, iniSetup, iniFinal;
  std::vector<std::string> logHead;
};

// The row of the entry line: band, mode, time, the call, the exchange to send and the one received.
constexpr std::size_t kEntryRow = 21;

// A QSO is answered once the entry line is cleared and offers the exchange of the next QSO.
bool ShowsNextExchange(const std::vector<std::string>& screen, const Step& step) {
  if (screen.size() < kEntryRow) return false;
  const std::string& row = screen[kEntryRow - 1];
  bool callCleared = step.call.empty() || row.find(step.call) == std::string::npos;
  return row.find(step.next) != std::string::npos && callCleared;
}

class Runner {
 public:
  explicit Runner(fs::path directory) : directory_(std::move(directory)) {}

  // Plays `steps` of the script (all by default); with `kill`, kills the program at that point and
  // reports what the screen had answered by then.
  RunResult Play(std::optional<KillPoint> kill, bool calibrate = false) {
    RunResult result;
    for (std::size_t i = 0; i < kScript.size(); ++i) {
      const Step& step = kScript[i];
      Clock::time_point sent = Clock::now();
      Send(step);
      if (kill && kill->step == i) {
        KillAfter(sent, kill->delayMs, &result);
        if (Answered(step, /*wait=*/false, &result)) ++result.answered;
        return result;
      }
      if (!Answered(step, /*wait=*/true, &result)) {
        result.problem = "not answered: " + StepName(step) + "\n" + session_->CaptureText();
        return result;
      }
      ++result.answered;
      result.stepSeconds.push_back(std::chrono::duration<double>(Clock::now() - sent).count());
      if (calibrate) Note(step, &result);
    }
    return result;
  }

  // Starts the program again and takes it to the main screen: the next start after a kill. A log
  // that a kill left gone is restored from the backup, which the start says until a key.
  bool StartAgain(std::string* problem, bool logGone) {
    if (!logGone) {
      return RunToTheEnd({Action::kLaunch, Action::kPreviousSetup},
                         "the next start did not reach the main screen", problem);
    }
    Send(Step{Action::kLaunch});
    if (!Shows("CTRL+ENTER for previous setup", 10)) {
      *problem = "the next start did not show the setup\n" + session_->CaptureText();
      return false;
    }
    session_->SendKeys({"C-j"});
    if (!Shows("it is restored from Q1ABC.bak", 10)) {
      *problem = "the next start did not restore the log\n" + session_->CaptureText();
      return false;
    }
    session_->SendKeys({"Enter"});
    if (!Shows("QSOs/hour", 10)) {
      *problem = "the next start did not reach the main screen\n" + session_->CaptureText();
      return false;
    }
    return true;
  }

  bool Quit(std::string* problem) {
    return RunToTheEnd({Action::kAskQuit, Action::kConfirmQuit},
                       "the quit did not end the program with 0", problem);
  }

  TmuxSession* session() { return session_.get(); }
  void Close() { session_.reset(); }

 private:
  void Send(const Step& step) {
    switch (step.action) {
      case Action::kLaunch:
        session_ =
            std::make_unique<TmuxSession>(std::vector<std::string>{kStation}, directory_.string());
        break;
      case Action::kPreviousSetup:
        session_->SendKeys({"C-j"});
        break;
      case Action::kQso:
      case Action::kQsoAfterTheLogWent:
        session_->SendKeys({step.call, "Enter", step.exchange, "Enter"});
        break;
      case Action::kRemoveLog:
        fs::remove(directory_ / "Q1ABC.log");
        break;
      case Action::kRenameLog:
        fs::rename(directory_ / "Q1ABC.log", directory_ / "renamed.log");
        break;
      case Action::kAcknowledge:
        session_->SendKeys({"Escape"});
        break;
      case Action::kCorrectOldLogsLast: {
        // Up opens the editor on the last QSO; the old log's last stands as many rows up as QSOs
        // were typed since. The call begins at column 17 of its row.
        std::vector<std::string> keys = {"Up"};
        keys.insert(keys.end(), QsosTypedBefore(step.action), "Up");
        keys.push_back("Home");
        keys.insert(keys.end(), 16, "Right");
        keys.insert(keys.end(), step.call.size(), "DC");
        keys.insert(keys.end(), {step.call, "Enter"});
        session_->SendKeys(keys);
        break;
      }
      case Action::kDeleteLastQso:
        session_->SendKeys({"M-y"});
        break;
      case Action::kRestoreLastQso:
        session_->SendKeys({"M-u"});
        break;
      case Action::kAskQuit:
        session_->SendKeys({"M-x"});
        break;
      case Action::kConfirmQuit:
        session_->SendKeys({"y"});
        break;
    }
  }

  // Whether the screen answers the step; with `wait`, waits up to 10 s for it.
  bool Answered(const Step& step, bool wait, RunResult* result) {
    double seconds = wait ? 10 : 0;
    switch (step.action) {
      case Action::kLaunch:
        return Shows("CTRL+ENTER for previous setup", seconds);
      case Action::kPreviousSetup:
        return Shows("QSOs/hour", seconds);
      case Action::kQso:
      case Action::kDeleteLastQso:
      case Action::kRestoreLastQso:
      case Action::kAcknowledge:
        return ShowsEntry(step, seconds);
      case Action::kRemoveLog:
      case Action::kRenameLog:
        return true;
      case Action::kQsoAfterTheLogWent:
        return Shows(step.next, seconds);
      case Action::kCorrectOldLogsLast:
        return ShowsEditorLeft(step, seconds);
      case Action::kAskQuit:
        return Shows("Do you really want to quit?", seconds);
      case Action::kConfirmQuit:
        if (result->exitCode < 0) result->exitCode = session_->WaitForExit(seconds);
        return result->exitCode == 0;
    }
    return false;
  }

  // Sends each step and waits for its answer; the first that does not come is the problem.
  bool RunToTheEnd(std::initializer_list<Action> actions, const char* failure,
                   std::string* problem) {
    RunResult result;
    for (Action action : actions) {
      Step step{action};
      Send(step);
      if (!Answered(step, true, &result)) {
        *problem = std::string(failure) + "\n" + session_->CaptureText();
        return false;
      }
    }
    return true;
  }

  bool Shows(const std::string& text, double seconds) {
    return seconds > 0 ? session_->WaitFor(text, seconds)
                       : session_->CaptureText().find(text) != std::string::npos;
  }

  // The corrected row in the log window with the cursor back on the entry line (row 21): the
  // editor has been left, and with it the log rewritten. The row alone is not enough: the editor
  // shows it as it is typed, before Enter has been taken.
  bool ShowsEditorLeft(const Step& step, double seconds) {
    Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(seconds));
    for (;;) {
      if (session_->CaptureText().find(step.next) != std::string::npos &&
          session_->PaneValue("#{cursor_y}") == "20") {
        return true;
      }
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  bool ShowsEntry(const Step& step, double seconds) {
    Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(seconds));
    for (;;) {
      if (ShowsNextExchange(session_->Capture(), step)) return true;
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  void KillAfter(Clock::time_point sent, int delayMs, RunResult* result) {
    Clock::time_point at = sent + std::chrono::milliseconds(delayMs);
    int pid = session_->ProgramPid();
    // At the start the program may not be running yet.
    while (pid == 0 && Clock::now() < sent + std::chrono::seconds(5)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      pid = session_->ProgramPid();
    }
    std::this_thread::sleep_until(at);
    result->killed = pid > 0 && ::kill(pid, SIGKILL) == 0;
    result->exitCode = session_->WaitForExit(10);
  }

  void Note(const Step& step, RunResult* result) {
    if (step.action == Action::kPreviousSetup) {
      result->summaryHead = ReadBytes(directory_ / "Q1ABC.sum");
      result->iniSetup = ReadBytes(directory_ / "Q1ABC.INI");
      result->logHead = ParseLog(ReadBytes(directory_ / "Q1ABC.log")).head;
    }
    if (step.action == Action::kConfirmQuit) {
      result->summaryFinal = ReadBytes(directory_ / "Q1ABC.sum");
      result->iniFinal = ReadBytes(directory_ / "Q1ABC.INI");
    }
  }

  fs::path directory_;
  std::unique_ptr<TmuxSession> session_;
};

// ---- The checks ----

// What the files may hold: the versions of each file that a run writes, taken from a run that was
// not killed.
struct Versions {
  Station station;
  std::vector<std::string> logHead;
  std::string summaryHead, summaryFinal, iniSetup, iniFinal;
  std::vector<double> stepSeconds;
};

// How far `log` is from `model`: empty when it is that log; the QSOs of the model missing from it
// go to `*lost`.
std::string Differs(const std::optional<std::string>& file, const LogModel& model,
                    const Versions& versions, int* lost) {
  *lost = 0;
  if (model.gone) return file ? "there, though removed by hand and not written anew" : "";
  if (!file) return "missing";
  const std::string& bytes = *file;
  if (!model.rewritten) return bytes == versions.station.log ? "" : "not the old log";
  ReadLog log = ParseLog(bytes);
  if (!log.whole) return "torn: " + log.problem;
  if (log.head != versions.logHead) return "not the head of the fresh log";
  std::size_t expected = kOldQsos + model.qsos.size();
  for (std::size_t i = 0; i < model.old.size() && i < log.qsos.size(); ++i) {
    if (log.qsos[i] != model.old[i]) ++*lost;
  }
  for (std::size_t i = 0; i < model.qsos.size(); ++i) {
    std::size_t at = kOldQsos + i;
    if (at >= log.qsos.size() || log.qsos[at].substr(32) != model.qsos[i]) ++*lost;
  }
  if (static_cast<int>(log.qsos.size()) < kOldQsos)
    *lost += kOldQsos - static_cast<int>(log.qsos.size());
  if (*lost > 0 || log.qsos.size() != expected) {
    return std::to_string(log.qsos.size()) + " QSO lines where " + std::to_string(expected) +
           " were expected";
  }
  if (log.closed != model.closed) return log.closed ? "closed too early" : "not closed";
  return "";
}

struct TryResult {
  bool landed = false;  // the kill found the program running
  int answered = 0;     // QSOs of the run the screen had answered when the kill came
  bool failed = false;
  int qsosLost = 0;
  int tornFiles = 0;
  bool nextStartFailed = false;
  std::string report;
};

void Fail(TryResult* result, const std::string& what) {
  result->failed = true;
  result->report += "  " + what + "\n";
}

// The bytes of a file; nothing when it is not there.
std::optional<std::string> FileIfThere(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return ReadBytes(path);
}

// The files after a kill that came while step `answered` (0-based) was under way.
void CheckAfterKill(const fs::path& directory, std::size_t answered, const Versions& versions,
                    TryResult* result, LogModel* found) {
  std::optional<std::string> log = FileIfThere(directory / "Q1ABC.log");
  LogModel before = ModelAfter(answered), after = ModelAfter(answered + 1);
  int lostBefore = 0, lostAfter = 0;
  std::string asBefore = Differs(log, before, versions, &lostBefore);
  std::string asAfter = Differs(log, after, versions, &lostAfter);
  if (asBefore.empty()) {
    *found = before;
  } else if (asAfter.empty()) {
    *found = after;
  } else {
    Fail(result, "the log is neither the old one nor the new one: " + asBefore + " / " + asAfter);
    result->qsosLost = lostBefore;
    if (asBefore.starts_with("torn")) ++result->tornFiles;
    *found = before;
  }
  // A log left as a file of another name by hand is a whole log the run had.
  if (std::optional<std::string> renamed = FileIfThere(directory / "renamed.log")) {
    bool whole = false;
    for (std::size_t j = 0; !whole && j <= answered + 1; ++j) {
      int ignored = 0;
      whole = Differs(renamed, ModelAfter(j), versions, &ignored).empty();
    }
    if (!whole) Fail(result, "renamed.log is no log the run had");
  }
  auto oneOf = [&](const char* name, std::initializer_list<const std::string*> whole) {
    std::string bytes = ReadBytes(directory / name);
    for (const std::string* version : whole) {
      if (bytes == *version) return;
    }
    ++result->tornFiles;
    Fail(result, std::string(name) + " is neither its old nor its new self (" +
                     std::to_string(bytes.size()) + " bytes)");
  };
  // The backup is the log as a start or a rewrite found it: the one of an earlier start, the old
  // log, or the log after an earlier step of the run.
  std::string backup = ReadBytes(directory / "Q1ABC.bak");
  bool backupWhole = backup == versions.station.backup || backup == versions.station.log;
  // Without a log the next start restores the backup: the log is what the backup holds.
  if (found->gone && backup == versions.station.log) *found = StartModel();
  for (std::size_t j = 0; !backupWhole && j <= answered + 1; ++j) {
    int ignored = 0;
    backupWhole = Differs(backup, ModelAfter(j), versions, &ignored).empty();
    if (backupWhole && found->gone) *found = ModelAfter(j);
  }
  if (!backupWhole) {
    ++result->tornFiles;
    Fail(result, "Q1ABC.bak is no log the run had (" + std::to_string(backup.size()) + " bytes)");
  }
  oneOf("Q1ABC.sum", {&versions.station.summary, &versions.summaryHead, &versions.summaryFinal});
  oneOf("Q1ABC.INI", {&versions.station.ini, &versions.iniSetup, &versions.iniFinal});
  oneOf("Texts.lst", {&versions.station.texts});
  if (fs::exists(directory / "Q1ABC.unread")) Fail(result, "lines were set aside as unreadable");
}

// Names in the directory that only a run under way (its lock) or one cut short (its temporaries)
// leaves.
std::vector<std::string> HiddenFiles(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The next start after a kill: it reaches the main screen with every line read back and no
// temporary left, and quits with the log closed.
void CheckNextStart(Runner& runner, const fs::path& directory, const LogModel& found,
                    const Versions& versions, TryResult* result) {
  std::string problem;
  if (!runner.StartAgain(&problem, !fs::exists(directory / "Q1ABC.log"))) {
    result->nextStartFailed = true;
    Fail(result, problem);
    return;
  }
  LogModel reread = found;
  reread.rewritten = true;
  reread.closed = false;
  int lost = 0;
  std::string differs = Differs(FileIfThere(directory / "Q1ABC.log"), reread, versions, &lost);
  if (!differs.empty()) {
    result->nextStartFailed = true;
    result->qsosLost = std::max(result->qsosLost, lost);
    Fail(result, "after the next start the log is not what it read: " + differs);
  }
  if (fs::exists(directory / "Q1ABC.unread")) Fail(result, "the next start set lines aside");
  if (HiddenFiles(directory) != std::vector<std::string>{".Q1ABC.lock"}) {
    Fail(result, "the next start left temporaries behind");
  }
  if (!runner.Quit(&problem)) {
    result->nextStartFailed = true;
    Fail(result, problem);
    return;
  }
  reread.closed = true;
  differs = Differs(FileIfThere(directory / "Q1ABC.log"), reread, versions, &lost);
  if (!differs.empty()) Fail(result, "after the next quit the log is wrong: " + differs);
}

fs::path MakeDirectory(const char* prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  return pattern;
}

// A run that is not killed: it must pass, and it gives the versions of the files and the time
// each step takes.
std::optional<Versions> Calibrate() {
  Versions versions;
  fs::path directory = MakeDirectory("cwlog-crash-calibration-");
  versions.station.WriteTo(directory);
  Runner runner(directory);
  RunResult run = runner.Play(std::nullopt, /*calibrate=*/true);
  runner.Close();
  if (!run.problem.empty()) {
    std::printf("The run without a kill fails (kept in %s):\n%s\n", directory.c_str(),
                run.problem.c_str());
    return std::nullopt;
  }
  versions.logHead = run.logHead;
  versions.summaryHead = run.summaryHead;
  versions.summaryFinal = run.summaryFinal;
  versions.iniSetup = run.iniSetup;
  versions.iniFinal = run.iniFinal;
  versions.stepSeconds = run.stepSeconds;
  int lost = 0;
  std::string differs =
      Differs(FileIfThere(directory / "Q1ABC.log"), ModelAfter(kScript.size()), versions, &lost);
  if (!differs.empty()) {
    std::printf("The run without a kill leaves a wrong log (kept in %s): %s\n", directory.c_str(),
                differs.c_str());
    return std::nullopt;
  }
  fs::remove_all(directory);
  return versions;
}

// A kill point: any step, half the time within 25 ms of its keys (where the writes are), else
// anywhere in the time the step takes and a little beyond.
KillPoint DrawKillPoint(std::mt19937& random, const Versions& versions) {
  std::size_t step = std::uniform_int_distribution<std::size_t>(0, kScript.size() - 1)(random);
  int spanMs = static_cast<int>(versions.stepSeconds[step] * 1200) + 1;
  bool early = std::uniform_int_distribution<int>(0, 1)(random) == 0;
  int delay = std::uniform_int_distribution<int>(0, early ? 25 : spanMs)(random);
  return {step, delay};
}

TryResult OneTry(unsigned seed, const Versions& versions, KillPoint* point) {
  std::mt19937 random(seed);
  *point = DrawKillPoint(random, versions);
  fs::path directory = MakeDirectory("cwlog-crash-");
  versions.station.WriteTo(directory);
  TryResult result;
  {
    Runner runner(directory);
    RunResult run = runner.Play(*point);
    if (!run.problem.empty()) Fail(&result, run.problem);
    result.landed = run.killed && run.exitCode == 128 + SIGKILL;
    result.answered = static_cast<int>(ModelAfter(run.answered).qsos.size());
    if (run.killed && run.exitCode != 128 + SIGKILL) {
      Fail(&result, "killed, the program ended with " + std::to_string(run.exitCode));
    }
    runner.Close();
    LogModel found;
    CheckAfterKill(directory, run.answered, versions, &result, &found);
    CheckNextStart(runner, directory, found, versions, &result);
    runner.Close();
  }
  if (result.failed) {
    result.report = "try seed " + std::to_string(seed) + ": killed " +
                    std::to_string(point->delayMs) + " ms into " + StepName(kScript[point->step]) +
                    " (kept in " + directory.string() + ")\n" + result.report;
  } else {
    fs::remove_all(directory);
  }
  return result;
}

struct Totals {
  int tries = 0;
  int landed = 0;
  int answered = 0;
  int failures = 0;
  int qsosLost = 0;
  int tornFiles = 0;
  int nextStartFailures = 0;
  std::map<std::size_t, int> killsByStep;
};

void RunKills(int kills, int jobs, unsigned seed, const Versions& versions, Totals* totals) {
  std::atomic<int> next{0};
  std::mutex mutex;
  auto work = [&] {
    for (int i = next++; i < kills; i = next++) {
      KillPoint point{};
      TryResult result = OneTry(seed + static_cast<unsigned>(i), versions, &point);
      std::lock_guard<std::mutex> lock(mutex);
      ++totals->tries;
      totals->landed += result.landed ? 1 : 0;
      totals->answered += result.answered;
      ++totals->killsByStep[point.step];
      totals->qsosLost += result.qsosLost;
      totals->tornFiles += result.tornFiles;
      if (result.nextStartFailed) ++totals->nextStartFailures;
      if (result.failed) {
        ++totals->failures;
        std::printf("%s", result.report.c_str());
        std::fflush(stdout);
      }
    }
  };
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
  for (std::thread& thread : threads) thread.join();
}

// ---- Real disk faults ----

// One scenario's outcome: a row of the table.
struct FaultRow {
  std::string test;
  bool ran = false;  // false: skipped, with the reason in `note`
  bool failed = false;
  int qsosLost = 0;
  std::string note;
};

// The old log of the disk-fault runs: 20 QSOs, a few kilobytes.
constexpr int kSmallLog = 20;

// A directory on a file system of its own: a tmpfs of `kilobytes`, mounted where this process may
// mount one (it is unmounted and removed by the destructor).
class SmallFileSystem {
 public:
  explicit SmallFileSystem(int kilobytes) : directory_(MakeDirectory("cwlog-disk-")) {
    std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
    mounted_ = ::mount("tmpfs", directory_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(directory_.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const fs::path& directory() const { return directory_; }
  bool MakeReadOnly() {
    return ::mount("tmpfs", directory_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Takes every block that is still free: the file system is full.
  void Fill() {
    std::FILE* filler = std::fopen((directory_ / "filler").c_str(), "wb");
    if (filler == nullptr) return;
    std::setvbuf(filler, nullptr, _IONBF, 0);
    std::string block(512, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }
  void Free() { fs::remove(directory_ / "filler"); }

 private:
  fs::path directory_;
  bool mounted_ = false;
  std::string error_;
};

std::string Serial(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", value % 1000);
  return text;
}

// A contest of kSmallLog QSOs run in `directory`, QSO by QSO: the old log's last QSO was received
// 247 ... and sent serial 020, and every QSO here is received as 5912, so after QSO k (from 0) the
// entry line offers 012 and serial 022 + k.
class SmallContest {
 public:
  explicit SmallContest(fs::path directory) : directory_(std::move(directory)) {}

  void Launch() {
    session_ =
        std::make_unique<TmuxSession>(std::vector<std::string>{kStation}, directory_.string());
  }
  bool ToMainScreen() {
    Launch();
    if (!session_->WaitFor("CTRL+ENTER for previous setup")) return false;
    session_->SendKeys({"C-j"});
    return session_->WaitFor("QSOs/hour");
  }
  static std::string Call(int k) {
    return std::string("Q8") + static_cast<char>('A' + k / 26 % 26) +
           static_cast<char>('A' + k % 26);
  }
  // Types QSO k; true once the entry line offers the next exchange, false when the program ended
  // (or nothing came within 10 s).
  bool LogQso(int k) {
    Step step{Action::kQso, Call(k), "5912", "", "012" + Serial(22 + k)};
    session_->SendKeys({step.call, "Enter", step.exchange, "Enter"});
    Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
      if (ShowsNextExchange(session_->Capture(), step)) return true;
      if (session_->WaitForExit(0) >= 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  int Quit() {
    session_->SendKeys({"M-x"});
    if (!session_->WaitFor("Do you really want to quit?")) return -1;
    session_->SendKeys({"y"});
    return session_->WaitForExit();
  }
  // The QSO lines of the log: how many of the old ones and of the first `logged` new ones are
  // missing from it.
  int Lost(int logged) {
    ReadLog log = ParseLog(ReadBytes(directory_ / "Q1ABC.log"));
    int lost = 0;
    for (int i = 0; i < kSmallLog; ++i) {
      auto at = static_cast<std::size_t>(i);
      if (at >= log.qsos.size() || log.qsos[at] != OldContestQso(i)) ++lost;
    }
    for (int k = 0; k < logged; ++k) {
      auto at = static_cast<std::size_t>(kSmallLog + k);
      if (at >= log.qsos.size() || log.qsos[at].substr(32, 10) != Padded(Call(k), 10)) ++lost;
    }
    return lost;
  }
  static std::string Padded(std::string text, std::size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
  }
  TmuxSession& session() { return *session_; }
  void Close() { session_.reset(); }

 private:
  fs::path directory_;
  std::unique_ptr<TmuxSession> session_;
};

void Expect(FaultRow* row, bool ok, const std::string& what) {
  if (ok) return;
  row->failed = true;
  row->note += (row->note.empty() ? "" : "; ") + what;
}

// The start, the QSOs and the quit again once the fault is gone: every line is read back.
void ExpectNextStartReadsAll(FaultRow* row, const fs::path& directory, int logged) {
  SmallContest next(directory);
  Expect(row, next.ToMainScreen(), "the next start did not reach the main screen");
  Expect(row, next.Quit() == 0, "the next quit did not end with 0");
  int lost = next.Lost(logged);
  row->qsosLost = std::max(row->qsosLost, lost);
  Expect(row, lost == 0, std::to_string(lost) + " QSOs missing after the next start");
  Expect(row, !fs::exists(directory / "Q1ABC.unread"), "lines set aside");
}

// The program ended with a message on the screen, after restoring the terminal.
void ExpectEndedWith(FaultRow* row, SmallContest& contest, int code, const std::string& message) {
  int status = contest.session().WaitForExit();
  Expect(row, status == code, "ended with " + std::to_string(status));
  Expect(row, contest.session().WaitFor(message, 2), "no \"" + message + "\" on the screen");
  // The message as the operator reads it: its first row and the rows it runs on to.
  std::vector<std::string> rows = contest.session().Capture();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].starts_with("cwlog: ")) continue;
    std::string text = rows[i];
    while (i + 1 < rows.size() && text.size() >= 79 && !rows[i + 1].empty()) text += rows[++i];
    row->note += (row->note.empty() ? "\"" : "; \"") + text + "\"";
    break;
  }
}

FaultRow FullAtStart() {
  FaultRow row{"a full file system (tmpfs) at the start"};
  SmallFileSystem disk(64);
  if (!disk.mounted()) {
    row.note = "skipped: cannot mount a tmpfs (" + disk.error() + ")";
    return row;
  }
  row.ran = true;
  Station station(kSmallLog);
  station.WriteTo(disk.directory());
  disk.Fill();
  SmallContest contest(disk.directory());
  contest.Launch();
  // Wherever the start first needs a block, it ends with the reason.
  if (contest.session().WaitFor("CTRL+ENTER for previous setup", 5))
    contest.session().SendKeys({"C-j"});
  ExpectEndedWith(&row, contest, 1, "No space left on device");
  contest.Close();
  Expect(&row, ReadBytes(disk.directory() / "Q1ABC.log") == station.log, "the log was changed");
  disk.Free();
  ExpectNextStartReadsAll(&row, disk.directory(), 0);
  return row;
}

FaultRow FullWhileLogging() {
  FaultRow row{"a full file system (tmpfs) while QSOs are logged"};
  SmallFileSystem disk(64);
  if (!disk.mounted()) {
    row.note = "skipped: cannot mount a tmpfs (" + disk.error() + ")";
    return row;
  }
  row.ran = true;
  Station(kSmallLog).WriteTo(disk.directory());
  SmallContest contest(disk.directory());
  Expect(&row, contest.ToMainScreen(), "the start did not reach the main screen");
  disk.Fill();
  // The log's last block fills up a QSO at a time; the QSO that needs a new one is refused.
  int logged = 0;
  while (logged < 200 && contest.LogQso(logged)) ++logged;
  row.note = std::to_string(logged) + " QSOs logged before the disk was full";
  ExpectEndedWith(&row, contest, 1, "note it on paper");
  Expect(&row, contest.session().WaitFor(SmallContest::Call(logged), 1),
         "the lost QSO is not named");
  contest.Close();
  int lost = contest.Lost(logged);
  row.qsosLost = lost;
  Expect(&row, lost == 0, std::to_string(lost) + " QSOs missing");
  disk.Free();
  ExpectNextStartReadsAll(&row, disk.directory(), logged);
  return row;
}

FaultRow FullAtTheQuit() {
  FaultRow row{"a full file system (tmpfs) at the quit"};
  SmallFileSystem disk(64);
  if (!disk.mounted()) {
    row.note = "skipped: cannot mount a tmpfs (" + disk.error() + ")";
    return row;
  }
  row.ran = true;
  Station(kSmallLog).WriteTo(disk.directory());
  SmallContest contest(disk.directory());
  Expect(&row, contest.ToMainScreen(), "the start did not reach the main screen");
  Expect(&row, contest.LogQso(0) && contest.LogQso(1), "two QSOs were not logged");
  std::string summary = ReadBytes(disk.directory() / "Q1ABC.sum");
  disk.Fill();
  contest.session().SendKeys({"M-x"});
  Expect(&row, contest.session().WaitFor("Do you really want to quit?"), "no quit question");
  contest.session().SendKeys({"y"});
  ExpectEndedWith(&row, contest, 1, "cannot write Q1ABC.sum: No space left on device");
  contest.Close();
  Expect(&row, ReadBytes(disk.directory() / "Q1ABC.sum") == summary, "the summary is not whole");
  row.qsosLost = contest.Lost(2);
  Expect(&row, row.qsosLost == 0, "QSOs missing");
  disk.Free();
  ExpectNextStartReadsAll(&row, disk.directory(), 2);
  return row;
}

FaultRow ReadOnlyDirectory() {
  FaultRow row{"a read-only directory"};
  SmallFileSystem disk(256);
  fs::path directory;
  std::optional<fs::path> own;
  Station station(kSmallLog);
  if (disk.mounted()) {
    station.WriteTo(disk.directory());
    if (!disk.MakeReadOnly()) {
      row.note = "skipped: cannot remount the tmpfs read-only";
      return row;
    }
    directory = disk.directory();
    row.note = "a tmpfs mounted read-only";
  } else if (::geteuid() != 0) {
    own = MakeDirectory("cwlog-disk-");
    station.WriteTo(*own);
    fs::permissions(*own, fs::perms::owner_read | fs::perms::owner_exec);
    directory = *own;
    row.note = "a directory without write permission";
  } else {
    row.note = "skipped: root ignores permissions and no tmpfs can be mounted";
    return row;
  }
  row.ran = true;
  SmallContest contest(directory);
  contest.Launch();
  ExpectEndedWith(&row, contest, 1, "cannot create files in");
  contest.Close();
  Expect(&row, ReadBytes(directory / "Q1ABC.log") == station.log, "the log was changed");
  if (own) {
    fs::permissions(*own, fs::perms::owner_all);
    fs::remove_all(*own);
  }
  return row;
}

FaultRow ReadOnlyLog() {
  FaultRow row{"a read-only log"};
  row.ran = true;
  fs::path directory = MakeDirectory("cwlog-disk-");
  Station(kSmallLog).WriteTo(directory);
  fs::permissions(directory / "Q1ABC.log",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  SmallContest contest(directory);
  Expect(&row, contest.ToMainScreen(), "the start did not reach the main screen");
  Expect(&row, contest.LogQso(0) && contest.LogQso(1), "two QSOs were not logged");
  Expect(&row, contest.Quit() == 0, "the quit did not end with 0");
  contest.Close();
  row.qsosLost = contest.Lost(2);
  Expect(&row, row.qsosLost == 0, "QSOs missing");
  row.note = "the start writes the log anew, as a read-only log may be replaced";
  ExpectNextStartReadsAll(&row, directory, 2);
  if (!row.failed) fs::remove_all(directory);
  return row;
}

FaultRow DirectoryForLog() {
  FaultRow row{"a directory where the log should be"};
  row.ran = true;
  fs::path directory = MakeDirectory("cwlog-disk-");
  Station station(kSmallLog);
  station.WriteTo(directory);
  fs::remove(directory / "Q1ABC.log");
  fs::create_directory(directory / "Q1ABC.log");
  WriteBytes(directory / "Q1ABC.log" / "kept", "a file of the operator's");
  SmallContest contest(directory);
  contest.Launch();
  if (contest.session().WaitFor("CTRL+ENTER for previous setup", 5))
    contest.session().SendKeys({"C-j"});
  ExpectEndedWith(&row, contest, 1, "is a directory");
  contest.Close();
  Expect(&row, ReadBytes(directory / "Q1ABC.log" / "kept") == "a file of the operator's",
         "the directory was changed");
  if (!row.failed) fs::remove_all(directory);
  return row;
}

// A correction whose backup cannot be made (a directory stands where the backup goes) waits; the
// quit that still cannot write it ends with 1 and says so, and the log keeps every QSO it holds,
// with a score table that counts them.
FaultRow DirectoryForBackup() {
  FaultRow row{"a directory where the backup goes, then Alt+Y and the quit"};
  row.ran = true;
  fs::path directory = MakeDirectory("cwlog-disk-");
  Station(kSmallLog).WriteTo(directory);
  SmallContest contest(directory);
  Expect(&row, contest.ToMainScreen(), "the start did not reach the main screen");
  Expect(&row, contest.LogQso(0) && contest.LogQso(1), "two QSOs were not logged");
  fs::remove(directory / "Q1ABC.bak");
  fs::create_directory(directory / "Q1ABC.bak");
  contest.session().SendKeys({"M-y"});
  Expect(&row, contest.session().WaitFor("Q1ABC.bak could not be made"), "no message");
  contest.session().SendKeys({"Enter", "M-x"});
  Expect(&row, contest.session().WaitFor("Do you really want to quit?"), "no quit question");
  contest.session().SendKeys({"y"});
  ExpectEndedWith(&row, contest, 1, "cwlog: cannot make Q1ABC.bak");
  contest.Close();
  row.qsosLost = contest.Lost(2);
  Expect(&row, row.qsosLost == 0, "QSOs missing");
  ReadLog log = ParseLog(ReadBytes(directory / "Q1ABC.log"));
  int points = 0;
  for (const std::string& qso : log.qsos) points += qso.back() == '1' ? 1 : 0;
  std::string bytes = ReadBytes(directory / "Q1ABC.log");
  std::smatch score;
  Expect(&row,
         std::regex_search(bytes, score, std::regex("FINAL SCORE: +([0-9]+)")) &&
             std::stoi(score[1]) == points,
         "the score table does not count the lines of the log");
  fs::remove(directory / "Q1ABC.bak");
  ExpectNextStartReadsAll(&row, directory, 2);
  if (!row.failed) fs::remove_all(directory);
  return row;
}

std::vector<FaultRow> RunDiskFaults() {
  return {FullAtStart(), FullWhileLogging(), FullAtTheQuit(),     ReadOnlyDirectory(),
          ReadOnlyLog(), DirectoryForLog(),  DirectoryForBackup()};
}

}  // namespace

int Main(int argc, char** argv) {
  int kills = 200, jobs = 4;
  unsigned seed = std::random_device{}();
  bool diskFaults = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    auto value = [&](const char* name) -> const char* {
      return argument == name && i + 1 < argc ? argv[++i] : nullptr;
    };
    if (const char* v = value("--kills")) {
      kills = std::atoi(v);
    } else if (const char* j = value("--jobs")) {
      jobs = std::max(1, std::atoi(j));
    } else if (const char* s = value("--seed")) {
      seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    } else if (argument == "--disk-faults") {
      diskFaults = true;
    } else {
      std::fprintf(stderr, "usage: %s [--kills N] [--jobs J] [--seed S] [--disk-faults]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!TmuxSession::Available()) {
    std::printf("tmux is not installed: the crash suite is skipped\n");
    return 0;
  }
  std::optional<Versions> versions = Calibrate();
  if (!versions) return 1;
  std::printf("Crash suite: %d kills with SIGKILL, %d at a time, seed %u\n", kills, jobs, seed);
  Totals totals;
  RunKills(kills, jobs, seed, *versions, &totals);
  std::printf(
      "\n%d of the %d kills found the program running (the others came after it had ended).\n",
      totals.landed, totals.tries);
  std::printf("Kills by step of the run:\n");
  for (const auto& [step, count] : totals.killsByStep) {
    std::printf("  %4d  %s\n", count, StepName(kScript[step]).c_str());
  }
  std::printf("\n| test | tries | failures | data lost |\n|---|---|---|---|\n");
  std::printf(
      "| SIGKILL at a random instant of a run (start with read-back, %zu QSOs, the log deleted "
      "and renamed by hand, a correction, delete and restore, quit) | %d | "
      "%d | %d of %d answered QSOs lost, %d torn files |\n",
      static_cast<std::size_t>(ModelAfter(kScript.size()).qsos.size()), totals.tries,
      totals.failures, totals.qsosLost, totals.answered, totals.tornFiles);
  std::printf("| the next start after each kill | %d | %d | %s |\n", totals.tries,
              totals.nextStartFailures, totals.nextStartFailures == 0 ? "0" : "see above");
  int failures = totals.failures;
  if (diskFaults) {
    std::printf(
        "\nReal disk faults:\n\n| test | tries | failures | data lost |\n|---|---|---|---|\n");
    for (const FaultRow& row : RunDiskFaults()) {
      if (!row.ran) {
        std::printf("| %s | 0 | - | - (%s) |\n", row.test.c_str(), row.note.c_str());
        continue;
      }
      failures += row.failed ? 1 : 0;
      std::printf("| %s | 1 | %d | %d QSOs (%s) |\n", row.test.c_str(), row.failed ? 1 : 0,
                  row.qsosLost, row.note.c_str());
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace cwlog::crash

int main(int argc, char** argv) { return cwlog::crash::Main(argc, argv); }
