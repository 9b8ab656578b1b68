#include "keyer/texts_file.h"

#include <string>
#include <vector>

#include "core/entry_fields.h"
#include "core/program.h"
#include "keyer/cw_settings.h"
#include "platform/cp866.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

constexpr std::size_t kLinesRead = 25;

// The messages of '+', '-', '\' and the grave accent, which do not come from the file.
void SetFixedSlots(ProgramState& s) {
  s.keyer.messageTexts[21] = "TU $";
  s.keyer.messageTexts[22] = "TU #";
  s.keyer.messageTexts[23] = "?";
  s.keyer.messageTexts[24] = "?";
}

// Ins: the other station's call and the exchange, the texts of F5 and F2.
void SetInsertSlot(ProgramState& s) {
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the label's 'F' stands in `head` (the line before its colon): the first 'F' or 'f' with a
// digit after it ("F3", "Shift+F3", "SHIFT+F3", "sf3"); without one, the first capital 'F', which
// then names no slot (or, on a line that begins with 'S', slot 10, as such a line always did).
std::size_t LabelLetter(std::string_view head) {
  for (std::size_t i = 0; i + 1 < head.size(); ++i) {
    if ((head[i] == 'F' || head[i] == 'f') && IsDigit(head[i + 1])) return i;
  }
  return head.find('F');
}

}  // namespace

TextsLine ParseTextsLine(std::string_view line) {
  std::size_t colon = line.find(':');
  std::size_t f = LabelLetter(line.substr(0, colon));
  if (f == std::string_view::npos || colon == std::string_view::npos || colon <= f) return {};
  // One or two digits after the 'F', taken while they stand before the colon.
  std::size_t end = f + 1;
  int number = 0;
  int digits = 0;
  while (end < colon && IsDigit(line[end])) {
    if (digits < 2) number = number * 10 + (line[end] - '0');
    ++digits;
    ++end;
  }
  if (line.front() == 'S' || line.front() == 's') number += 10;
  if (number < 1 || number > 20) return {};
  std::string_view text = line.substr(end + 1);
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return {number, text.substr(0, MessageText::kMax)};
}

void LoadMessageTexts(Program& program) {
  ProgramState& s = program.state;
  for (MessageText& slot : s.keyer.messageTexts) slot.clear();
  std::vector<std::string> lines;
  // The texts are shared by the stations of the directory and may be a link to a common set.
  FileStatus status =
      program.machine.files().ReadLines(std::string(kTextsFileName), &lines, Links::kFollow);
  if (status.openFailed()) {
    ReportMissingTexts(program);
    // The fixed messages do not depend on the file: without it, '+' still sends "TU" and the own
    // call. Ins stays silent until the editor has filled the texts it is made of.
    SetFixedSlots(s);
    return;
  }
  if (!status.ok()) FailFileOperation(program.machine, "read", kTextsFileName, status);
  s.keyer.textsFileInCp866 = !LinesToCp866(lines);
  if (lines.size() > kLinesRead) lines.resize(kLinesRead);
  for (const std::string& line : lines) {
    TextsLine parsed = ParseTextsLine(line);
    if (parsed.slot != 0) s.keyer.messageTexts[static_cast<std::size_t>(parsed.slot)] = parsed.text;
  }
  SetFixedSlots(s);
  SetInsertSlot(s);
}

std::vector<std::string> TextsFileLines(const KeyerSettings& keyer) {
  const auto& slots = keyer.messageTexts;
  std::vector<std::string> lines;
  for (int n = 1; n <= 10; ++n) lines.push_back("F" + std::to_string(n) + ":  " + slots[n].str());
  for (int n = 1; n <= 10; ++n) {
    lines.push_back("Shift+F" + std::to_string(n) + ":  " + slots[n + 10].str());
  }
  const std::string rule(54, '_');
  lines.push_back(" + : " + slots[21].str());
  lines.push_back(" - : " + slots[22].str());
  lines.push_back(" \\ : " + slots[23].str());
  lines.push_back("Ins = " + slots[25].str());
  lines.push_back(rule);
  lines.push_back("");
  lines.push_back("$ = Own CallSign,  @ = Other station,  # = Sent Number");
  lines.push_back(rule);
  return lines;
}

namespace {

constexpr int kEditorLeft = 53, kTextLeft = 59, kEditorRight = 80;
constexpr int kEditableSlots = 20;

// Row of slot 1..20 on the screen.
int SlotRow(int slot) { return slot + 1; }

// Every character the sender knows: the blank, the macros and speed marks, the characters of the
// Morse table ('"' to 'Z', those without Morse included: they key a character gap) and the
// Cyrillic letters.
bool TakesCharacter(uint8_t code) {
  return code == ' ' || (code >= '"' && code <= 'Z') || (code >= 128 && code <= 239);
}

void DrawEditor(Program& program) {
  Machine& machine = program.machine;
  Console& console = program.console();
  TextWindow(machine, kEditorLeft, 1, kEditorRight, 4, kBlue, kWhite);
  console.GotoXY(4, 1);
  console.Write("EDIT CW MESSAGES:");
  TextWindow(machine, kEditorLeft, 2, kEditorRight, 21, kLightGrey, kBlack);
  for (int n = 1; n <= 10; ++n) {
    console.GotoXY(2, n);
    console.Write("F" + std::to_string(n));
    console.GotoXY(1, n + 10);
    console.Write("SF" + std::to_string(n));
  }
  console.Window(kTextLeft, 3, kEditorRight, 21);
  for (int slot = 2; slot <= kEditableSlots; ++slot) {
    console.GotoXY(1, SlotRow(slot) - 2);
    console.Write(program.state.keyer.messageTexts[static_cast<std::size_t>(slot)].view());
  }
}

// What a key asks of the editing loop besides the buffer.
struct EditorMove {
  int slot;     // the slot to edit next
  bool finish;  // every finish key keeps the edits: there is no cancel
};

// Edits the buffer of `slot` by one key; returns the slot to go on with and whether to finish.
EditorMove EditKey(std::string& buffer, std::size_t& cursor, int slot, keys::PcKey key) {
  uint8_t code = key.code >= 'a' && key.code <= 'z' ? key.code - 'a' + 'A' : key.code;
  if (code != 0) {
    if (TakesCharacter(code)) {
      if (buffer.size() < MessageText::kMax)
        buffer.insert(cursor++ - 1, 1, static_cast<char>(code));
    } else if (key == keys::kBackspace) {
      if (cursor > 1) buffer.erase(--cursor - 1, 1);
    }
    return {slot, key == keys::kEnter || key == keys::kEsc};
  }
  switch (key.scan) {
    case keys::kAltT.scan:
    case keys::kAltX.scan:
      return {slot, true};
    case keys::kHome.scan:
      cursor = 1;
      break;
    case keys::kEnd.scan:
      cursor = buffer.size() + 1;
      break;
    case keys::kLeft.scan:
      if (cursor > 1) --cursor;
      break;
    case keys::kRight.scan:
      if (cursor <= buffer.size()) ++cursor;
      break;
    case keys::kDel.scan:
      if (cursor <= buffer.size()) buffer.erase(cursor - 1, 1);
      break;
    case keys::kUp.scan:
      return {slot > 1 ? slot - 1 : slot, false};
    case keys::kDown.scan:
      return {slot < kEditableSlots ? slot + 1 : slot, false};
    case keys::kCtrlHome.scan:
    case keys::kCtrlPgUp.scan:
      return {1, false};
    case keys::kCtrlEnd.scan:
    case keys::kCtrlPgDn.scan:
      return {kEditableSlots, false};
    default:
      break;
  }
  return {slot, false};
}

// Edits one slot until another slot is chosen or the editor is finished; stores the slot with its
// trailing spaces removed.
EditorMove EditSlot(Program& program, int slot) {
  Console& console = program.console();
  MessageText& text = program.state.keyer.messageTexts[static_cast<std::size_t>(slot)];
  std::string buffer = text.str();
  std::size_t cursor = buffer.size() + 1;
  EditorMove move{slot, false};
  while (move.slot == slot && !move.finish) {
    TextWindow(program.machine, kTextLeft, SlotRow(slot), kEditorRight, SlotRow(slot), kLightGrey,
               kBlack);
    console.Write(buffer);
    console.GotoXY(static_cast<int>(cursor), 1);
    move = EditKey(buffer, cursor, slot, ReadPcKey(program.machine));
  }
  buffer.erase(buffer.find_last_not_of(' ') + 1);
  text = buffer;
  return move;
}

void RestorePanel(Program& program) {
  Machine& machine = program.machine;
  TextWindow(machine, kEditorLeft, 2, kEditorRight, 21, kLightGrey, kBlack);
  TextWindow(machine, kEditorLeft, 1, kEditorRight, 1, kBlue, kLightGrey);
  program.console().GotoXY(16, 1);
  program.console().Write("Alt+H = HELP");
  TextWindow(machine, kEditorLeft, 21, kEditorRight, 21, kBlue, kLightGrey);
  // What the panel covered comes back: the half-baud notice and the matches of a typed call.
  DrawHalfBaudLine(program, 78, kLightGrey);
  program.mainScreen.showPartialMatches(program);
  RestoreEntryCursor(program);
}

}  // namespace

void EditMessageTexts(Program& program) {
  ProgramState& s = program.state;
  DrawEditor(program);
  for (EditorMove move{1, false}; !move.finish;) move = EditSlot(program, move.slot);
  SetInsertSlot(s);
  std::vector<std::string> lines = TextsFileLines(s.keyer);
  // Written as it was read: a file of old stays in code page 866 for the programs that read it
  // so, any other (a new one too) is UTF-8, as the editors of the system write text.
  if (!s.keyer.textsFileInCp866) {
    for (std::string& line : lines) line = Cp866TextToUtf8(line, ' ');
  }
  FileStatus status = program.machine.files().RewriteFile(std::string(kTextsFileName), lines);
  if (!status.ok()) FailFileOperation(program.machine, "write", kTextsFileName, status);
  RestorePanel(program);
}

}  // namespace cwlog
