#include "main_screen/quit.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "log/rewrite_log.h"
#include "log/summary.h"
#include "main_screen/log_exports.h"
#include "main_screen/status_display.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"
#include "setup/station_file.h"
#include "training/pileup.h"

namespace cwlog {
namespace {

// The quit waits this long (scaled by the timing factor) with "Writing Summary file..." shown.
constexpr uint32_t kClosingPauseMs = 400;

// The question covered the frame line of the main screen; this draws it again.
void RestoreFrameLine(Program& program) {
  Console& console = program.console();
  console.Window(7, 22, 47, 22);
  console.TextBackground(kLightGrey);
  console.TextColor(kBlue);
  console.Write(std::string(40, glyph::kSingleHorizontal));
  console.TextColor(kBlack);
}

void ShowGoodbye(Program& program) {
  Machine& machine = program.machine;
  Console& console = program.console();
  TextWindow(machine, 1, 1, Console::kColumns, Console::kRows, kBlack, kLightCyan);
  int x = 1 + static_cast<int>(machine.Random(40));
  int y = 1 + static_cast<int>(machine.Random(20));
  console.GotoXY(x, y);
  console.Write("GOOD LUCK IN THE CONTEST !");
  console.GotoXY(x + 19, y + 1);
  console.Write("73 de VORNEK");
  TextWindow(machine, 1, 21, Console::kColumns, 21, kBlack, kLightGrey);
  console.GotoXY(31, 1);
  console.Write("Writing Summary file...");
}

// The score of a pile-up at the foot of the goodbye screen.
void ShowTrainingScore(Program& program, const std::vector<std::string>& score) {
  TextWindow(program.machine, 1, 23, Console::kColumns, 25, kBlack, kYellow);
  for (std::size_t i = 0; i < score.size(); ++i) {
    program.console().GotoXY(1, static_cast<int>(i) + 1);
    program.console().Write(std::string_view(score[i]).substr(0, Console::kColumns - 1));
  }
}

// Under the summary's line, while the log is exported.
void ShowExporting(Program& program) {
  TextWindow(program.machine, 1, 22, Console::kColumns, 22, kBlack, kLightGrey);
  program.console().GotoXY(31, 1);
  program.console().Write("Writing Cabrillo and ADIF files...");
}

}  // namespace

void ConfirmQuit(Program& program) {
  Machine& machine = program.machine;
  TextWindow(machine, 7, 22, 46, 22, kRed, kWhite);
  program.console().Write("   Do you really want to quit?  (Y/N)");
  keys::PcKey key = ReadPcKey(machine);
  if (key != keys::Char('Y') && key != keys::Char('y')) {
    RestoreFrameLine(program);
    ShowRadioStatus(program);
    return;
  }
  ShowGoodbye(program);
  std::vector<std::string> score;
  if (PileUpRuns(program.state)) {
    machine.SetBandSound(BandSound{});
    score = PileUpScoreLines(program.state, machine.MonotonicNs());
    ShowTrainingScore(program, score);
  }
  WriteStationFile(program);
  LogAtQuit log = SettleLogAtQuit(program);
  CloseContestLog(program, log.scoreTable);
  // A pile-up's score follows the score table in the summary.
  std::vector<std::string> summaryScore = log.scoreTable;
  if (!score.empty()) summaryScore.push_back("");
  summaryScore.insert(summaryScore.end(), score.begin(), score.end());
  AddScoreTableToSummary(program, summaryScore);
  ShowExporting(program);
  std::string exported = ExportAtQuit(program);
  machine.Delay(kClosingPauseMs * program.state.setup.timingFactor / 100);
  // The pile-up's score is printed again once the terminal is back. A log that still lacks what
  // the screen showed is a failure to write it, whatever else went well.
  std::string message;
  for (const std::string& line : score) message += (message.empty() ? "" : "\n") + line;
  if (!log.note.empty()) message += (message.empty() ? "" : "\n") + log.note;
  if (!exported.empty()) message += (message.empty() ? "" : "\n") + exported;
  EndProgram(machine, log.failed ? 1 : 0, message);
}

}  // namespace cwlog
