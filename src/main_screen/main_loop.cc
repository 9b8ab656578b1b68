#include "main_screen/main_loop.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "core/entry_fields.h"
#include "core/station_files.h"
#include "keyer/keying_port.h"
#include "keyer/morse.h"
#include "keyer/texts_file.h"
#include "log/contest_log.h"
#include "log/log_editor.h"
#include "log/logging.h"
#include "log/read_back.h"
#include "log/rewrite_log.h"
#include "log/summary.h"
#include "main_screen/command_keys.h"
#include "main_screen/entry_keys.h"
#include "main_screen/help.h"
#include "main_screen/indicator_panels.h"
#include "main_screen/quit.h"
#include "main_screen/status_display.h"
#include "main_screen/time_entry.h"
#include "rig/radio.h"
#include "screen/text_window.h"
#include "setup/setup_dialog.h"
#include "setup/station_file.h"
#include "training/callers.h"
#include "training/mistakes_list.h"
#include "training/pileup.h"
#include "training/station_list.h"

namespace cwlog {
namespace {

// Shows the machine's notices (no sound card, a keying device that cannot be opened). With
// `acknowledge` the operator is asked for a key first: a keying device that cannot be opened means
// the transmitter will not be keyed, which must not go unnoticed.
// Shows the machine's notices gathered so far, if any, and returns them.
std::vector<std::string> ShowMachineNotices(Program& program, bool acknowledge) {
  std::vector<std::string> notices = program.machine.TakeNotices();
  if (!notices.empty()) ShowNotice(program.machine, notices, acknowledge);
  return notices;
}

// A paper log continued in WRITELOG goes on from the day of its last QSO, not from the day it is
// typed in: the date entry starts from the last QSO's date when the log had one of the form
// "MMM.DD.YYYY".
void OfferLastQsoDate(ProgramState& s) {
  const std::string& date = s.clock.lastQsoDateText.str();
  auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (date.size() != 11 || date[3] != '.' || date[6] != '.') return;
  for (std::size_t i : {0, 1, 2}) {
    if (!isUpper(date[i])) return;
  }
  for (std::size_t i : {4, 5, 7, 8, 9, 10}) {
    if (!isDigit(date[i])) return;
  }
  s.clock.dateText = date.substr(0, 6);
  s.clock.yearText = date.substr(7, 4);
}

// What the operator typed while the caller confirmed the QSO just logged begins the new one.
void TakeTypedAhead(Program& program) {
  ProgramState& s = program.state;
  if (!s.loop.typedAhead) return;
  const TypedAhead& typed = *s.loop.typedAhead;
  s.entry.callEntry = typed.callEntry;
  s.entry.exchangeEntry = typed.exchangeEntry;
  s.entry.activeField = typed.activeField;
  s.entry.cursorColumn = typed.cursorColumn;
  s.loop.typedAhead.reset();
  DrawExchangeField(program);
  DrawCallField(program);
  RestoreEntryCursor(program);
}

// The run preparation that depends on the run mode.
void PrepareRunMode(Program& program) {
  switch (program.state.setup.runMode) {
    case RunMode::kOperating:
      CalibrateTiming(program);
      LoadStationList(program);
      break;
    case RunMode::kWriteLog:
      LoadStationList(program);
      break;
    case RunMode::kTraining:
      CalibrateTiming(program);
      // A pile-up draws its callers from the known calls read at start-up, which stay in the
      // index; the single caller from generated calls that replace them.
      if (PileUpRuns(program.state)) {
        StartPileUp(program);
      } else {
        GenerateTrainingCalls(program);
      }
      OpenMistakesList(program);
      break;
  }
}

}  // namespace

void CheckMemory(Program& program) {
  Console& console = program.console();
  console.TextColor(kWhite);
  console.Window(17, 8, 42, 12);
  std::size_t freeBytes = program.machine.FreeMemory();
  if (freeBytes < kMinimumFreeMemory) {
    console.WriteLn(" Not enough free memory");
    console.Write("    for operations!");
    program.machine.Delay(2000);
    EndProgram(program.machine);
  }
}

void CheckDirectoryWritable(Program& program) {
  Files& files = program.machine.files();
  FileStatus status = files.CheckWritable();
  if (!status.ok()) {
    FailFileOperation(program.machine, "create files in", files.AbsoluteDirectory(), status,
                      "The log, the summary and the station file are kept in the current "
                      "directory: start cwlog in a directory where files can be written.");
  }
}

void ConnectMainScreen(Program& program) {
  MainScreenCalls& calls = program.mainScreen;
  calls.updateClock = &UpdateClock;
  calls.showPartialMatches = &ShowPartialMatches;
  calls.showCqSearch = &ShowCqSearch;
  calls.showSenderKind = &ShowSenderKind;
  calls.showHelp = &ShowHelp;
  calls.confirmQuit = &ConfirmQuit;
  calls.showNotices = &ShowRunNotices;
}

void ShowRunNotices(Program& program) {
  std::vector<std::string> notices = program.machine.TakeNotices();
  if (notices.empty()) return;
  Console& console = program.console();
  TextWindow(program.machine, 4, 16, 51, 20, kRed, kYellow);
  for (const std::string& notice : notices) console.WriteLn(notice);
  console.Write("Any key to continue");
  ReadPcKey(program.machine);
  ShowRecentQsos(program);
  RestoreEntryCursor(program);
}

void StartUp(Program& program) {
  Machine& machine = program.machine;
  BuildKeyHandlers(program);
  ShowBanner(machine);
  std::vector<std::string> notices = ShowMachineNotices(program, false);
  CheckMemory(program);
  CheckDirectoryWritable(program);
  BuildMorseTable(program.state.keyer);
  LoadMessageTexts(program);
  LoadStationList(program);
  // The start's notice tells what the known calls came to as well.
  if (std::string known = KnownCallsNotice(program); !known.empty()) {
    notices.push_back(known);
    ShowNotice(machine, notices, false);
  }
  SetUpRun(program);
  EnterMainScreen(program);
}

void SetUpRun(Program& program) {
  ProgramState& s = program.state;
  SetupDialogState dialog = SetupDialog(program);
  // The setup as confirmed is kept at once: a first run that ends before the quit does not lose
  // it.
  WriteStationFile(program);
  // Leaving the CW port field prepares the port; "previous setup" may end the dialog before it.
  if (!dialog.portFieldLeft) PrepareKeyingPort(program);
  ConnectRadio(program);
  PrepareRunMode(program);
  WriteSummaryHead(program);
  ReadBackLog(program);
  program.machine.ReleaseFreedMemory();
  // The first iteration of the main loop raises the serial again. A serial of 0 stays 0 and so
  // starts the run at 1.
  if (s.setup.serialNumber > 0) --s.setup.serialNumber;
}

void EnterMainScreen(Program& program) {
  ProgramState& s = program.state;
  ConnectMainScreen(program);
  ShowMachineNotices(program, true);
  DrawMainScreen(program);
  SetMode(program, 0);
  ShowRadioStatus(program);
  ReadDate(program);
  if (s.setup.runMode == RunMode::kWriteLog) {
    OfferLastQsoDate(s);
    EnterDate(program);
    s.clock.secondText = "00";
  }
  s.loop.loopRequest = kLogQso;
  s.clock.rateSlots.fill(0);
}

void BeginIteration(Program& program, LoopRequest previous) {
  ProgramState& s = program.state;
  s.loop.loopRequest = kKeepReading;
  s.entry.isDupe = false;
  s.qso.messagesSent = 0;
  if (previous == kLogQso || s.loop.editLogRequested) {
    if (!s.loop.editLogRequested) StepSerial(program, +1, true);
    ShowRecentQsos(program);
  }
  s.loop.editLogRequested = false;
  if (previous == kClearEntry || previous == kLogQso) {
    s.entry.callEntry.clear();
    s.entry.exchangeEntry.clear();
    s.qso.trainingCaller.callerCall.clear();
    // A QSO of a pile-up that was cleared leaves no caller for the next one to be judged against.
    s.qso.pileUp.qsoCaller = {};
    s.loop.qsoPhase = s.loop.qsoPhase == 8 ? 1 : 0;
    if (s.setup.runMode == RunMode::kWriteLog) s.clock.minuteText.clear();
    s.entry.activeField = 1;
    s.entry.cursorColumn = 1;
    TextWindow(program.machine, 39, 21, 45, 21, kLightGrey, kBlack);
    TextWindow(program.machine, 20, 21, 30, 21, kLightGrey, kBlack);
    TakeTypedAhead(program);
  }
  ShowPartialMatches(program);
  if (s.setup.runMode == RunMode::kWriteLog && s.clock.minuteText.size() < 2) EnterQsoTime(program);
}

void RunMainIteration(Program& program) {
  ProgramState& s = program.state;
  try {
    BeginIteration(program, s.loop.loopRequest);
    while (s.loop.loopRequest == kKeepReading) DispatchKey(program);
    if (s.loop.editLogRequested && s.log.qsos.qsoCount() > 0) {
      s.clock.fullRedraw = true;
      EditLog(program);
    }
    if (s.loop.loopRequest == kLogQso) LogEnteredQso(program);
  } catch (ProgramExit& exit) {
    // Every way out of the main screen (a signal, a terminal gone, a fatal error): a log that
    // lacks what the screen showed (a correction whose backup could not be made, a log deleted
    // or renamed by hand) is written first.
    AddToExitMessage(exit, SaveLogOnExit(program));
    throw;
  } catch (const std::bad_alloc&) {
    // The memory ran out: the program ends, as cleanly as it would on a fatal error. Every QSO
    // logged was on disk before the next key was read; what only memory holds (a correction) is
    // written if it can be.
    std::string note;
    try {
      note = SaveLogOnExit(program);
    } catch (const std::bad_alloc&) {
    }
    EndProgramOutOfMemory(program.machine, LogFileName(s.setup), note);
  }
}

void LogEnteredQso(Program& program) {
  ProgramState& s = program.state;
  s.log.lastLoggedCall = s.entry.callEntry;
  s.log.lastSentExchange = s.setup.sentExchange;
  // The simulated caller is compared with the exchange completed to six digits and with the call
  // as typed, before logging fills it with blanks.
  PadExchange(s.entry.exchangeEntry);
  bool pileUp = PileUpRuns(s);
  if (s.setup.runMode == RunMode::kTraining && !pileUp) WriteMistakeLines(program);
  // A pile-up judges the QSO once logging has judged the dupe, against the copy as typed.
  ShortString<10> copiedCall = s.entry.callEntry;
  int32_t pointsBefore = s.log.qsos.counters().totalPoints;
  LogQso(program);
  if (pileUp) {
    JudgePileUpQso(program, copiedCall, s.entry.exchangeEntry,
                   s.log.qsos.counters().totalPoints == pointsBefore);
  }
  // Logging has completed the exchange to six digits, so this is always its second group.
  if (s.entry.exchangeEntry.size() > 3)
    s.setup.passOnGroup = std::string_view(s.entry.exchangeEntry).substr(3, 3);
  // The QSO just logged is the last QSO: in WRITELOG the next QSO's time is judged against its
  // hour and minute, even when a rewrite of the log since its time was typed took them from
  // the QSO before it.
  s.clock.lastQsoHourText = s.clock.hourText;
  s.clock.lastQsoMinuteText = s.clock.minuteText;
  // The next QSO's time is judged against this one.
  s.clock.previousQsoTime.taken = false;
}

void RunProgram(Program& program) {
  StartUp(program);
  for (;;) RunMainIteration(program);
}

}  // namespace cwlog
