// Every file operation of a whole run fails in turn. The run is scripted as a table of steps (the
// start with an old log read back, QSOs, the quit) played on the simulated machine; for every file
// operation N of the clean run, the Nth operation fails once, and then the Nth and every one after
// it, with each of ENOSPC, EIO and EACCES. After each run: the program has ended on its one exit
// path (a clear message naming the file and the reason, or a recovery that ends with the quit), the
// old QSOs stand in the log under its own name, every QSO the run logged is in it, and the next
// start on what the run left reads every line back and quits cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/station_files.h"
#include "main_screen/main_loop.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

namespace fs = std::filesystem;

// One step of the scripted run, played as the keys an operator would press.
enum class Action {
  kPreviousSetup,
  kQso,
  kCorrectLastCall,
  kDeleteLastQso,
  kRestoreLastQso,
  kQuit
};
struct Step {
  Action action;
  const char* call = "";  // a QSO's call; the corrected call of the last QSO
  const char* exchange = "";
};

// The run: "previous setup" (the old log is read back), five QSOs, one of them a dupe, the last
// call corrected in the log editor, the last QSO deleted and restored, and the quit.
const Step kRun[] = {
    {Action::kPreviousSetup},           {Action::kQso, "Q9AA", "5912"},
    {Action::kQso, "Q9AB", "017"},      {Action::kQso, "Q9AC", "1?3"},
    {Action::kQso, "Q9AA", "22"},       {Action::kQso, "Q9AD", "123456"},
    {Action::kCorrectLastCall, "Q9AE"}, {Action::kDeleteLastQso},
    {Action::kRestoreLastQso},          {Action::kQuit},
};
constexpr std::size_t kSteps = std::size(kRun);

// The first `steps` steps of the run, a second apart on the virtual clock, then the quit.
void ScriptRun(SimMachine& sim, std::size_t steps = kSteps) {
  int64_t at = 1000;
  for (std::size_t i = 0; i < steps; ++i) {
    const Step& step = kRun[i];
    switch (step.action) {
      case Action::kPreviousSetup:
        sim.PressAt(at, keys::kCtrlEnter);
        break;
      case Action::kQso:
        sim.TypeAt(at, step.call);
        sim.PressAt(at, keys::kEnter);
        sim.TypeAt(at, step.exchange);
        sim.PressAt(at, keys::kEnter);
        break;
      case Action::kCorrectLastCall:
        // Up opens the editor on the last QSO; the call begins at column 17 of its row.
        sim.PressAt(at, keys::kUp);
        sim.PressAt(at, keys::kHome);
        for (int column = 1; column < 17; ++column) sim.PressAt(at, keys::kRight);
        for (int deleted = 0; deleted < 4; ++deleted) sim.PressAt(at, keys::kDel);
        sim.TypeAt(at, step.call);
        sim.PressAt(at, keys::kEnter);
        break;
      case Action::kDeleteLastQso:
        sim.PressAt(at, keys::kAltY);
        break;
      case Action::kRestoreLastQso:
        sim.PressAt(at, keys::kAltU);
        break;
      case Action::kQuit:
        sim.PressAt(at, keys::kAltX);
        sim.TypeAt(at, "Y");
        break;
    }
    at += 1000;
  }
  // Should a failure have led to a question that took some of the keys above, these end the run
  // wherever it stands: Alt+X leaves the dialogs and asks to quit on the main screen.
  for (int i = 0; i < 3; ++i) {
    sim.PressAt(at, keys::kEsc);
    sim.PressAt(at, keys::kAltX);
    sim.TypeAt(at, "Y");
  }
}

std::string OldQso(int i) {
  char line[160];
  std::snprintf(line, sizeof line,
                "AUG.02.2002  144  CW  10:%02d:00  Q%04dAB    %03d %03d   %03d %03d   1", i, i, i,
                i + 1, i * 7 % 1000, i * 13 % 1000);
  return line;
}

const std::vector<std::string> kHead = {"<START-OF-HEAD>", "Contest  : TEST", "Station  : Q1ABC",
                                        "Name     : Anna", "Team     : Club", "Address  : Street 1",
                                        "<END-OF-HEAD>",   "<START-OF-LOG>"};

std::vector<std::string> OldLog(int qsos, bool closed) {
  std::vector<std::string> log = kHead;
  for (int i = 1; i <= qsos; ++i) log.push_back(OldQso(i));
  if (closed) log.insert(log.end(), {"<END-OF-LOG>", "Total: 20", "<END-OF-FILE>"});
  return log;
}

// The directory as a station that has logged 20 QSOs and quit leaves it.
void WriteStation(SimMachine& sim) {
  Files& files = sim.files();
  files.RewriteFile("Q1ABC.INI", {"Q1ABC", "7117005", "000001", "T191440", "100"});
  files.RewriteFile("Texts.lst", {"F1: CQ TEST $", "F2: #", "F4: $", "F5: !"});
  files.RewriteFile("Stns.lst", {"Q2AAA", "Q2BBB", "Q9AA"});
  files.RewriteFile("Q1ABC.log", OldLog(20, true));
  files.RewriteFile("Q1ABC.bak", OldLog(10, false));
  files.RewriteFile("Q1ABC.sum", {"Contest  : TEST", "Station  : Q1ABC", "Total: 20"});
}

std::string Bytes(const SimMachine& sim, const std::string& name) {
  std::FILE* file = std::fopen((sim.directory() + "/" + name).c_str(), "rb");
  if (file == nullptr) return {};
  std::string bytes;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

// The QSO lines of a log: those between "<START-OF-LOG>" and "<END-OF-LOG>".
std::vector<std::string> QsoLines(SimMachine& sim, const std::string& name) {
  std::vector<std::string> lines, qsos;
  sim.files().ReadLines(name, &lines);
  bool inLog = false;
  for (const std::string& line : lines) {
    if (line == "<END-OF-LOG>") break;
    if (inLog) qsos.push_back(line);
    if (line == "<START-OF-LOG>") inLog = true;
  }
  return qsos;
}

struct Outcome {
  bool ended = false;  // by ProgramExit
  ProgramExit exit;
  std::string other;  // what else ended the run
  int fileOperations = 0;
  // The QSO records of the run past the 20 read back, with the station they were logged for.
  std::vector<std::string> newRecords;
  std::string logName;
};

Outcome RunScript(SimMachine& sim, std::size_t steps = kSteps) {
  sim.SetStationArgument("Q1ABC");
  ScriptRun(sim, steps);
  Program program(sim);
  Outcome outcome;
  const int before = sim.fileOperations();
  try {
    RunProgram(program);
  } catch (const ProgramExit& exit) {
    outcome.ended = true;
    outcome.exit = exit;
  } catch (const SimScriptEnded&) {
    outcome.other = "the script ran out: the program was still waiting for a key";
  } catch (const std::exception& error) {
    outcome.other = std::string("exception: ") + error.what();
  }
  outcome.fileOperations = sim.fileOperations() - before;
  sim.FailFileOperation(0, 0);  // the disk is mended for the checks
  const ProgramState& s = program.state;
  for (int i = 21; i <= s.log.qsos.qsoCount(); ++i) {
    outcome.newRecords.push_back(s.log.qsos.record(static_cast<std::size_t>(i)).str());
  }
  StationSetup setup = s.setup;
  if (!setup.ownCall.empty()) outcome.logName = LogFileName(setup);
  return outcome;
}

// A QSO line of the log in the layout of a QSO record: date, band, mode, time, call, exchanges,
// points and year without the blanks between them.
std::string RecordOfLine(const std::string& line) {
  if (line.size() != 64) return "not a QSO line: " + line;
  return line.substr(0, 6) + line.substr(13, 3) + line.substr(18, 2) + line.substr(22, 2) +
         line.substr(25, 2) + line.substr(28, 2) + line.substr(32, 10) + line.substr(43, 3) +
         line.substr(47, 3) + line.substr(53, 3) + line.substr(57, 3) + line.substr(63, 1) +
         line.substr(6, 5);
}

void CopyFiles(const SimMachine& from, const SimMachine& to) {
  for (const auto& entry : fs::directory_iterator(from.directory())) {
    fs::copy_file(entry.path(), fs::path(to.directory()) / entry.path().filename());
  }
}

std::vector<std::string> HiddenFiles(const SimMachine& sim) {
  std::vector<std::string> hidden;
  for (const auto& entry : fs::directory_iterator(sim.directory())) {
    std::string name = entry.path().filename().string();
    // The faulted run still holds its lock, and its file was copied with the others.
    if (name[0] == '.' && !name.ends_with(".lock")) hidden.push_back(name);
  }
  return hidden;
}

class FileFaultLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimMachine sim;
    WriteStation(sim);
    oldLog_ = Bytes(sim, "Q1ABC.log");
    oldBackup_ = Bytes(sim, "Q1ABC.bak");
    for (int i = 1; i <= 20; ++i) oldQsos_.push_back(OldQso(i));
    // What the log holds after each step of the run: a clean run of the steps up to it.
    for (std::size_t steps = 0; steps <= kSteps; ++steps) {
      SimMachine clean;
      WriteStation(clean);
      RunScript(clean, steps);
      cleanStates_.push_back(QsoLines(clean, "Q1ABC.log"));
    }
  }

  // What a run with a fault left behind must hold.
  void CheckFaultedRun(SimMachine& sim, const Outcome& run, int error, const std::string& what) {
    if (!run.ended) {
      ADD_FAILURE() << what << ": " << run.other;
      return;
    }
    if (run.exit.code != 0) {
      EXPECT_EQ(run.exit.code, 1) << what << ": " << run.exit.message;
      EXPECT_EQ(run.exit.message.rfind("cwlog: cannot ", 0), 0u)
          << what << ": " << run.exit.message;
      EXPECT_NE(run.exit.message.find(std::strerror(error)), std::string::npos)
          << what << ": the reason is named: " << run.exit.message;
    }
    // The old QSOs stand under the log's own name: the old log whole, or a log that holds them.
    // A run that kept to its script leaves the log of a clean run after some step of it: the one
    // before the step that failed, or the failure did not touch the log.
    std::vector<std::string> qsos = QsoLines(sim, "Q1ABC.log");
    if (std::find(cleanStates_.begin(), cleanStates_.end(), qsos) != cleanStates_.end()) return;
    if (Bytes(sim, "Q1ABC.log") != oldLog_) {
      ASSERT_GE(qsos.size(), oldQsos_.size()) << what << ": " << run.exit.message << "\n"
                                              << Bytes(sim, "Q1ABC.log");
      EXPECT_EQ(std::vector<std::string>(qsos.begin(), qsos.begin() + 20), oldQsos_) << what;
    }
    std::string backup = Bytes(sim, "Q1ABC.bak");
    EXPECT_TRUE(backup == oldBackup_ || backup == oldLog_) << what << ": the backup is whole";
    // A run that a failure took off its script (a question that took some of its keys) has
    // every QSO it holds in the log it logged to, in order; a QSO whose line could not be written
    // is named in the message, for the operator to note.
    std::vector<std::string> logged = run.newRecords;
    if (run.exit.message.find("This QSO is not in the log") != std::string::npos) {
      ASSERT_FALSE(logged.empty()) << what;
      EXPECT_NE(run.exit.message.find(logged.back().substr(17, 10)), std::string::npos) << what;
      logged.pop_back();
    }
    if (logged.empty()) return;
    std::vector<std::string> lines = QsoLines(sim, run.logName);
    std::size_t first = run.logName == "Q1ABC.log" ? 20 : 0;
    ASSERT_GE(lines.size(), first + logged.size()) << what << ": QSOs lost from " << run.logName;
    for (std::size_t i = 0; i < logged.size(); ++i) {
      EXPECT_EQ(RecordOfLine(lines[first + i]), logged[i]) << what;
    }
  }

  // The next start, without faults, on what the run left: it ends with the quit, and the log
  // holds every QSO line it found, then the ones it logged itself.
  void CheckNextStart(const SimMachine& faulted, const std::string& what) {
    SimMachine sim;
    CopyFiles(faulted, sim);
    std::vector<std::string> before = QsoLines(sim, "Q1ABC.log");
    Outcome next = RunScript(sim);
    ASSERT_TRUE(next.ended) << what << ", the next start: " << next.other;
    EXPECT_EQ(next.exit.code, 0) << what << ", the next start: " << next.exit.message;
    std::vector<std::string> after = QsoLines(sim, "Q1ABC.log");
    ASSERT_GE(after.size(), before.size()) << what << ", the next start";
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + before.size()), before)
        << what << ", the next start reads every line back";
    EXPECT_FALSE(sim.files().Exists("Q1ABC.unread")) << what;
    EXPECT_EQ(HiddenFiles(sim), std::vector<std::string>{}) << what << ": stale files stay";
  }

  std::string oldLog_;
  std::string oldBackup_;
  std::vector<std::string> oldQsos_;
  std::vector<std::vector<std::string>> cleanStates_;
};

TEST_F(FileFaultLoopTest, TheCleanRunLogsEveryQsoAndQuits) {
  SimMachine sim;
  WriteStation(sim);
  Outcome run = RunScript(sim);
  ASSERT_TRUE(run.ended) << run.other;
  EXPECT_EQ(run.exit.code, 0) << run.exit.message;
  std::vector<std::string> qsos = QsoLines(sim, "Q1ABC.log");
  ASSERT_EQ(qsos.size(), 25u);
  EXPECT_EQ(std::vector<std::string>(qsos.begin(), qsos.begin() + 20), oldQsos_);
  const char* kNew[] = {"Q9AA       260 022   059 012   1", "Q9AB       012 023   000 017   1",
                        "Q9AC       017 024   001 0?3   1", "Q9AA       0?3 025   002 002   -",
                        "Q9AE       002 026   123 456   1"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(qsos[20 + i].substr(32), kNew[i]);
  EXPECT_GT(run.fileOperations, 20);
}

// The loop itself: each operation N of the clean run, each error, once and for good.
TEST_F(FileFaultLoopTest, EveryFileOperationFailingOnceOrForGoodLosesNoLine) {
  std::vector<std::string> names;
  {
    SimMachine sim;
    WriteStation(sim);
    int before = sim.fileOperations();
    RunScript(sim);
    names.assign(sim.fileOperationNames().begin() + before, sim.fileOperationNames().end());
  }
  const int operations = static_cast<int>(names.size());
  std::map<std::string, int> outcomes;
  int runs = 0;
  for (int n = 1; n <= operations; ++n) {
    for (int error : {ENOSPC, EIO, EACCES}) {
      for (bool forGood : {false, true}) {
        std::string what = "operation " + std::to_string(n) + " (" +
                           names[static_cast<std::size_t>(n - 1)] + ") failing " +
                           (forGood ? "from then on" : "once") + " with " + std::strerror(error);
        SimMachine sim;
        WriteStation(sim);
        if (forGood) {
          sim.FailFileOperationsFrom(n, error);
        } else {
          sim.FailFileOperation(n, error);
        }
        Outcome run = RunScript(sim);
        ++runs;
        CheckFaultedRun(sim, run, error, what);
        CheckNextStart(sim, what);
        std::string first = run.exit.message.substr(0, run.exit.message.find('\n'));
        if (std::size_t at = first.find(sim.directory()); at != std::string::npos) {
          first.replace(at, sim.directory().size(), "DIRECTORY");
        }
        if (first.empty()) first = "the quit, after " + names[static_cast<std::size_t>(n - 1)];
        ++outcomes[run.ended ? first : run.other];
        if (HasFatalFailure()) return;
      }
    }
  }
  std::printf("File operations of the run: %d; faulted runs: %d, each followed by a clean start\n",
              operations, runs);
  for (const auto& [outcome, count] : outcomes) std::printf("%5d  %s\n", count, outcome.c_str());
}

}  // namespace
}  // namespace cwlog
