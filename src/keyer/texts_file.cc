#include "keyer/texts_file.h"

#include <string>
#include <vector>

#include "core/program.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

constexpr std::size_t kLinesRead = 25;

void SetFixedSlots(ProgramState& s) {
  s.keyer.messageTexts[21] = "TU $";
  s.keyer.messageTexts[22] = "TU #";
  s.keyer.messageTexts[23] = "?";
  s.keyer.messageTexts[24] = "?";
  s.keyer.messageTexts[25] = s.keyer.messageTexts[5].str() + " " + s.keyer.messageTexts[2].str();
}

// The file is missing: the operator may go on without CW texts or leave.
void ReportMissingTexts(Program& program) {
  Console& console = program.console();
  console.Window(15, 8, 44, 11);
  console.WriteLn("File \"Texts.lst\" is not found");
  console.WriteLn("(needed only for  CW sending)");
  console.WriteLn(" OK ?    Any key to continue,");
  console.Write("        \"Alt+X\" to EXIT...");
  if (ReadPcKey(program.machine) == keys::kAltX) {
    EndProgram(program.machine);
  }
  console.ClrScr();
}

}  // namespace

TextsLine ParseTextsLine(std::string_view line) {
  std::size_t f = line.find('F');
  std::size_t colon = line.find(':');
  if (f == std::string_view::npos || colon == std::string_view::npos || colon <= f) return {};
  // One or two digits after the 'F', taken while they stand before the colon.
  std::size_t end = f + 1;
  int number = 0;
  int digits = 0;
  while (end < colon && line[end] >= '0' && line[end] <= '9') {
    if (digits < 2) number = number * 10 + (line[end] - '0');
    ++digits;
    ++end;
  }
  if (line.front() == 'S') number += 10;
  if (number < 1 || number > 20) return {};
  std::string_view text = line.substr(end + 1);
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return {number, text.substr(0, MessageText::kMax)};
}

void LoadMessageTexts(Program& program) {
  ProgramState& s = program.state;
  for (MessageText& slot : s.keyer.messageTexts) slot.clear();
  std::vector<std::string> lines;
  FileStatus status = program.machine.files().ReadLines(std::string(kTextsFileName), &lines);
  if (status.openFailed()) {
    ReportMissingTexts(program);
    return;
  }
  if (!status.ok()) FailFileOperation(program.machine, "read", kTextsFileName, status);
  if (lines.size() > kLinesRead) lines.resize(kLinesRead);
  for (const std::string& line : lines) {
    TextsLine parsed = ParseTextsLine(line);
    if (parsed.slot != 0) s.keyer.messageTexts[static_cast<std::size_t>(parsed.slot)] = parsed.text;
  }
  SetFixedSlots(s);
}

void EditMessageTexts(Program&) {}

}  // namespace cwlog
