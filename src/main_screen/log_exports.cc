/*
 * Exports the log in two formats and reports the outcome, either in a window or as text for the
 * terminal. Both public functions start with ExportBoth, which has the files written and returns a
 * report with the statuses. The window version turns that report into short lines with WindowLines
 * and waits for a key; the quit version joins the messages made from it.
 */
#include "main_screen/log_exports.h"

#include <vector>

#include "core/entry_fields.h"
#include "core/program.h"
#include "log/log_export.h"
#include "main_screen/help.h"
#include "main_screen/status_display.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

// The partial-match window, where the report stands until a key.
constexpr int kLeft = 53, kTop = 2, kRight = 80, kBottom = 20;
// Text from the window's second column stops short of its last, so that no line wraps.
constexpr std::size_t kWidth = kRight - kLeft - 1;
// The left-out line numbers the window has room for.
constexpr std::size_t kShownNumbers = 24;

ExportReport ExportBoth(Program& program) {
  Machine& machine = program.machine;
  return ExportLog(machine.files(), program.state.setup,
                   {ExportFormat::kCabrillo, ExportFormat::kAdif}, machine.Today(),
                   machine.TimeOfDay());
}

std::string QsoCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " QSO" : " QSOs");
}

// The report in lines of the window's width: what was written, what failed, the numbers of the
// lines left out.
std::vector<std::string> WindowLines(const ExportReport& report) {
  // A missing log is tested first because it has its own wording; any other read failure gives its
  // reason. Both return before the file list is looked at.
  if (report.readStatus.notFound()) return {report.logName + " is not found:", "nothing exported"};
  if (!report.readStatus.ok()) {
    return {"Cannot read " + report.logName + ":", report.readStatus.Reason()};
  }
  std::vector<std::string> lines = {"Log exported:", QsoCount(report.qsoCount) + " written to"};
  for (const ExportedFile& file : report.files) {
    if (file.status.ok()) lines.push_back("  " + file.name);
  }
  for (const ExportedFile& file : report.files) {
    if (!file.status.ok()) {
      lines.insert(lines.end(), {"Cannot write " + file.name + ":", "  " + file.status.Reason()});
    }
  }
  if (report.leftOut.empty()) return lines;
  std::size_t count = report.leftOut.size();
  lines.push_back(std::to_string(count) + (count == 1 ? " log line" : " log lines") + " left out:");
  std::string numbers;
  for (std::size_t i = 0; i < count && i < kShownNumbers; ++i) {
    std::string number = std::to_string(report.leftOut[i].number);
    // The 1 is the separating blank. With three-digit numbers a line grows to 5, 9, 13, 17, 21 and
    // 25 characters; a seventh number would make 29, over the limit of 26, so it starts a new
    // line.
    if (numbers.size() + number.size() + 1 > kWidth) {
      lines.push_back(numbers);
      numbers.clear();
    }
    numbers += (numbers.empty() ? "  " : " ") + number;
  }
  // This line has at least one number: leftOut is not empty here, and each flush in the loop is
  // followed by an append.
  lines.push_back(numbers + (count > kShownNumbers ? " ..." : ""));
  lines.insert(lines.end(), {"cwlog --export tells why", "of each."});
  return lines;
}

}  // namespace

void ExportFromMainScreen(Program& program) {
  ExportReport report = ExportBoth(program);
  Machine& machine = program.machine;
  Console& console = program.console();
  TextWindow(machine, kLeft, kTop, kRight, kBottom, kBlue, kWhite);
  int row = 1;
  for (const std::string& line : WindowLines(report)) {
    console.GotoXY(2, row++);
    // File names and failure reasons can be longer than the window, so lines are cut to 26
    // characters.
    console.Write(line.substr(0, kWidth));
  }
  console.TextColor(kYellow);
  console.GotoXY(2, kBottom - kTop + 1);
  console.Write("Any key: back");
  ReadPcKey(machine);
  console.TextBackground(kLightGrey);
  console.TextColor(kBlack);
  // The report was drawn over the help area, so a help page that was on has to be drawn again.
  if (program.state.loop.helpShown) ShowHelp(program);
  ShowPartialMatches(program);
  RestoreEntryCursor(program);
}

std::string ExportAtQuit(Program& program) {
  ExportReport report = ExportBoth(program);
  ExportMessages messages =
      ExportReportMessages(report, program.machine.files().AbsoluteDirectory());
  std::string text = messages.written;
  for (const std::string& problem : messages.problems) {
    // The newline goes only between parts, so when nothing was written the text starts directly
    // with the first problem.
    text += (text.empty() ? "" : "\n") + problem;
  }
  return text;
}

}  // namespace cwlog
