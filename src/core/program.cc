#include "core/program.h"

#include <algorithm>

#include "core/command_keys.h"
#include "core/entry_line.h"
#include "core/later_parts.h"
#include "core/status_display.h"
#include "core/time_entry.h"
#include "keyer/texts_file.h"
#include "log/logging.h"
#include "screen/text_window.h"
#include "setup/setup_dialog.h"
#include "training/station_list.h"

namespace cwlog {
namespace {

// Shows the machine's notices (no sound card, a keying device that cannot be opened) on rows 22
// and 23 of the banner, below what the start-up messages and dialogs draw there. With
// `acknowledge` the operator is asked for a key first: a keying device that cannot be opened means
// the transmitter will not be keyed, which must not go unnoticed.
void ShowMachineNotices(Program& program, bool acknowledge) {
  std::vector<std::string> notices = program.machine.TakeNotices();
  if (notices.empty()) return;
  Console& console = program.console();
  TextWindow(program.machine, 4, 22, 77, 24, kGreen, kYellow);
  for (std::size_t i = 0; i < notices.size() && i < 2; ++i) {
    console.GotoXY(1, static_cast<int>(i) + 1);
    console.Write(std::string_view(notices[i]).substr(0, 74));
  }
  if (!acknowledge) return;
  console.GotoXY(1, 3);
  console.Write("Any key to continue");
  if (program.machine.ReadKey() == 0) program.machine.ReadKey();
  console.ClrScr();
}

}  // namespace

std::string_view SpeedLabel(int speedIndex) {
  static constexpr std::array<std::string_view, kSpeedCount + 1> kLabels = {
      "",   "48", "46", "44", "42", "40", "38", "36", "34", "32", "30", "28",
      "26", "24", "22", "20", "18", "16", "14", "12", "10", "8",  "6"};
  return kLabels[static_cast<std::size_t>(std::clamp(speedIndex, 1, kSpeedCount))];
}

void EndProgram(Machine& machine, int code) {
  ResetScreen(machine);
  throw ProgramExit{code, ""};
}

void FailFileOperation(Machine& machine, std::string_view operation, std::string_view name,
                       FileStatus status, std::string_view detail) {
  ResetScreen(machine);
  std::string message =
      "cwlog: cannot " + std::string(operation) + " " + std::string(name) + ": " + status.Reason();
  if (!detail.empty()) message += "\n" + std::string(detail);
  throw ProgramExit{1, message};
}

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
  // The in-memory tables are fixed at 2,000 QSOs; the capacity only limits what undelete and
  // logging may still store, so it is capped to what the counter can hold.
  program.state.qsoCapacity =
      static_cast<uint16_t>(std::min<std::size_t>(freeBytes / kBytesPerQso, 65535));
}

void StartUp(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  BuildKeyHandlers(program);
  ShowBanner(machine);
  ShowMachineNotices(program, false);
  CheckMemory(program);
  BuildMorseTable(program);
  LoadMessageTexts(program);
  LoadStationList(program);
  SetupDialog(program);
  ShowMachineNotices(program, true);
  DrawMainScreen(program);
  SetMode(program, 0);
  ReadDate(program);
  if (s.runMode == RunMode::kWriteLog) {
    EnterDate(program);
    s.secondText = "00";
  }
  s.loopRequest = kLogQso;
  s.rateSlots.fill(0);
}

void BeginIteration(Program& program, LoopRequest previous) {
  ProgramState& s = program.state;
  s.loopRequest = kKeepReading;
  s.isDupe = false;
  s.qso.messagesSent = 0;
  if (previous == kLogQso || s.editLogRequested) {
    if (!s.editLogRequested) StepSerial(program, +1, true);
    ShowRecentQsos(program);
  }
  s.editLogRequested = false;
  if (previous == kClearEntry || previous == kLogQso) {
    s.callEntry.clear();
    s.exchangeEntry.clear();
    s.qso.trainingCaller.callerCall.clear();
    s.qsoPhase = s.qsoPhase == 8 ? 1 : 0;
    if (s.runMode == RunMode::kWriteLog) s.minuteText.clear();
    s.activeField = 1;
    s.cursorColumn = 1;
    TextWindow(program.machine, 39, 21, 45, 21, kLightGrey, kBlack);
    TextWindow(program.machine, 20, 21, 30, 21, kLightGrey, kBlack);
  }
  ShowPartialMatches(program);
  if (s.runMode == RunMode::kWriteLog && s.minuteText.size() < 2) EnterQsoTime(program);
}

void RunMainIteration(Program& program) {
  ProgramState& s = program.state;
  BeginIteration(program, s.loopRequest);
  while (s.loopRequest == kKeepReading) DispatchKey(program);
  if (s.editLogRequested && s.qsoCount > 0) {
    s.fullRedraw = true;
    EditLog(program);
  }
  if (s.loopRequest == kLogQso) {
    s.lastLoggedCall = s.callEntry;
    s.lastSentExchange = s.sentExchange;
    LogQso(program);
    // Logging has completed the exchange to six digits, so this is always its second group.
    if (s.exchangeEntry.size() > 3) s.passOnGroup = std::string_view(s.exchangeEntry).substr(3, 3);
    if (s.hourText.str() != s.lastQsoHourText.str()) s.lastQsoHourText = s.hourText;
    // The next QSO's time is judged against this one.
    s.previousQsoTime.taken = false;
  }
}

void RunProgram(Program& program) {
  StartUp(program);
  for (;;) RunMainIteration(program);
}

}  // namespace cwlog
