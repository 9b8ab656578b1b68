#include "setup/setup_dialog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/station_files.h"
#include "keyer/keying_port.h"
#include "log/contest_log.h"
#include "platform/pc_keys.h"
#include "screen/list_chooser.h"
#include "screen/text_window.h"
#include "setup/station_file.h"
#include "training/pileup.h"

namespace cwlog {
namespace {

constexpr std::size_t kAddressWidth = 60;

uint8_t UpperCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// How a field was left: Enter or Tab, Ctrl+Enter ("previous setup"), or Shift+Tab.
enum class Leave { kNext, kPreviousSetup, kBack };

// What a one-line text field accepts and when it may be left. Positions p are columns of the
// value window: the window starts with a blank, so p = 2 is the first character of the value.
struct TextFieldRules {
  int left = 0, right = 0, row = 0;  // the value window
  bool upperCase = false;            // letters are typed in upper case
  bool (*accepts)(uint8_t c) = nullptr;
  std::size_t maxLength = 0;
  std::size_t lastInsertPosition = 0;  // characters are typed only while p is at most this
  bool dropsWhenFull = false;          // typing into a full value drops its last character
  bool overwrites = false;             // typing replaces the character at p (the sent number)
  bool (*canLeave)(const std::string& value) = nullptr;
  bool backLeaves = false;  // Shift+Tab leaves the field
};

void TypeCharacter(const TextFieldRules& rules, std::string& value, std::size_t& p, char c) {
  if (rules.overwrites) {
    if (p <= value.size() + 1) {
      value[p - 2] = c;
      ++p;
    } else if (value.size() < rules.maxLength) {
      value.push_back(c);
      ++p;
    }
    return;
  }
  if (p > rules.lastInsertPosition) return;
  if (value.size() >= rules.maxLength && !rules.dropsWhenFull) return;
  value.insert(p - 2, 1, c);
  ++p;
  if (value.size() > rules.maxLength) value.pop_back();
}

// The editing common to the one-line fields; returns how the field was left.
Leave EditTextField(Program& program, const TextFieldRules& rules, std::string& value,
                    std::size_t p) {
  Machine& machine = program.machine;
  Console& console = program.console();
  TextWindow(machine, rules.left, rules.row, rules.right, rules.row, kLightGrey, kBlack);
  for (;;) {
    console.ClrScr();
    console.Write(" " + value);
    console.GotoXY(static_cast<int>(p), 1);
    keys::PcKey key = ReadPcKey(machine);
    if (key.code == 0) {
      switch (key.scan) {
        case keys::kHome.scan:
          p = 2;
          break;
        case keys::kEnd.scan:
          p = value.size() + 2;
          break;
        case keys::kLeft.scan:
          p = std::max<std::size_t>(p - 1, 2);
          break;
        case keys::kRight.scan:
          p = std::min(p + 1, value.size() + 2);
          break;
        case keys::kDel.scan:
          if (p - 2 < value.size()) value.erase(p - 2, 1);
          break;
        case keys::kShiftTab.scan:
          if (rules.backLeaves) return Leave::kBack;
          break;
        case keys::kAltX.scan:
          EndProgram(machine);
        default:
          break;
      }
      continue;
    }
    uint8_t c = rules.upperCase ? UpperCase(key.code) : key.code;
    switch (c) {
      case keys::kBackspace.code:
        if (p > 2) value.erase(--p - 2, 1);
        break;
      case keys::kEsc.code:
        value.clear();
        p = 2;
        break;
      case keys::kTab.code:
      case keys::kEnter.code:
        if (rules.canLeave(value)) return Leave::kNext;
        break;
      case keys::kCtrlEnter.code:
        if (rules.canLeave(value)) return Leave::kPreviousSetup;
        break;
      default:
        if (rules.accepts(c)) TypeCharacter(rules, value, p, static_cast<char>(c));
        break;
    }
  }
}

// The next step for a field whose Ctrl+Enter ends the dialog when the station file was complete.
SetupStep StepAfter(const Program& program, Leave leave, SetupStep next) {
  if (leave == Leave::kPreviousSetup && program.state.setup.settingsFound == 6)
    return SetupStep::kDone;
  return next;
}

// White on green text at a screen position, without clearing anything. The window is one column
// wider than the text so that a text ending in the window's last column does not scroll.
void WriteLabel(Program& program, int column, int row, std::string_view text) {
  Console& console = program.console();
  console.Window(column, row, column + static_cast<int>(text.size()), row);
  console.TextBackground(kGreen);
  console.TextColor(kWhite);
  console.Write(text);
}

void ShowPreviousSetupHint(Program& program, int column, int row) {
  if (program.state.setup.settingsFound == 6) WriteLabel(program, column, row, kPreviousSetupHint);
}

// A row of the dialog cleared from `from` to column 77 and a blank and `text` written there: what
// stays of a field once it is left.
void ShowLeftValue(Program& program, int row, const std::string& text) {
  TextWindow(program.machine, 32, row, 77, row, kGreen, kWhite);
  program.console().Write(" " + text);
}

void GreenLabel(Program& program, int left, int right, int row, std::string_view text) {
  TextWindow(program.machine, left, row, right, row, kGreen, kWhite);
  program.console().Write(text);
}

bool AcceptsDigit(uint8_t c) { return IsDigit(c); }
bool AcceptsCallCharacter(uint8_t c) { return c == '/' || IsDigit(c) || (c >= 'A' && c <= 'Z'); }
bool AcceptsText(uint8_t c) { return c >= 32; }
bool AcceptsEMail(uint8_t c) { return c >= 33 && c <= 127; }
bool PositiveNumber(const std::string& v) {
  return std::any_of(v.begin(), v.end(), [](char c) { return c != '0'; }) && !v.empty();
}
bool AtLeastThree(const std::string& v) { return v.size() >= 3; }
bool AtLeastTwo(const std::string& v) { return v.size() >= 2; }
bool Anything(const std::string&) { return true; }
bool HasDigit(const std::string& v) {
  return std::any_of(v.begin(), v.end(), [](char c) { return IsDigit(static_cast<uint8_t>(c)); });
}

// Name, team and e-mail: long texts in the value window of columns 14..75.
Leave EditStationText(Program& program, int row, std::string_view label, bool (*accepts)(uint8_t),
                      bool (*canLeave)(const std::string&), ShortString<60>& field) {
  GreenLabel(program, 5, 14, row, label);
  const TextFieldRules rules{
      .left = 14,
      .right = 75,
      .row = row,
      .accepts = accepts,
      .maxLength = 60,
      .lastInsertPosition = 60,
      .dropsWhenFull = true,
      .canLeave = canLeave,
      .backLeaves = true,
  };
  std::string value = field.str();
  Leave leave = EditTextField(program, rules, value, value.size() + 2);
  field = value;
  return leave;
}

// Takes the lock of the station now named, or ends the program at once when another run of the
// station holds it (the lock of a station the operator moved away from is let go); then removes
// the temporary files that rewrites of the station's files left when a run was cut short, and
// the probes of a start cut short. A file of the station that is a symbolic link ends the
// program, naming it: it would be replaced by the first rewrite, or written through.
void SettleStation(Program& program) {
  Machine& machine = program.machine;
  Files& files = machine.files();
  std::string lockName = LockFileName(program.state.setup);
  long holder = 0;
  FileStatus status = files.Lock(lockName, &holder);
  if (status.inUse()) {
    std::string process = holder > 0 ? " (process " + std::to_string(holder) + ")" : "";
    EndProgramWithError(machine, "cwlog: " + program.state.setup.ownCall.str() +
                                     " is in use by another cwlog" + process +
                                     " in this directory");
  }
  if (!status.ok()) FailFileOperation(machine, "lock", lockName, status);
  for (const std::string& name : RewrittenFileNames(program.state.setup)) {
    if (files.KindOf(name) == FileKind::kLink) RefuseLinkedFile(machine, name);
  }
  for (const std::string& name : RewrittenFileNames(program.state.setup))
    files.RemoveTemporaries(name);
  files.RemoveStaleProbes();
}

// The log head may name the station in a form that gives no file name (a value beginning with a
// blank, a control character); the call the dialog had then stays, so that the log, the summary
// and the station file keep a valid name. The station is locked before its log is read, and again
// when the head named another station, whose files the run then writes.
void CheckLogHeadKeepingTheFileName(Program& program) {
  SettleStation(program);
  ShortString<10> before = program.state.setup.ownCall;
  CheckLogHead(program);
  if (!HasPlainFileNames(program.state.setup)) program.state.setup.ownCall = before;
  SettleStation(program);
}

// The sent number as its field starts: `sentExchange` up to its first blank.
std::string SentNumberText(const ProgramState& s) {
  std::string value = s.setup.sentExchange.str();
  return value.substr(0, value.find(' '));
}

// What leaving the sent number field makes of its text: the digits completed to six, and the
// serial from the last three.
void TakeSentNumber(ProgramState& s, std::string value) {
  std::erase_if(value, [](char c) { return !IsDigit(static_cast<uint8_t>(c)); });
  s.setup.sentExchange = value;
  PadExchange(s.setup.sentExchange);
  s.setup.serialNumber = SerialOfExchange(s.setup.sentExchange);
}

// The pile-up's activity stands beside TRAINING while the run mode is chosen, and after it once
// the field is left; the band conditions field has a label on the row above its five lines.
constexpr int kActivityLeft = 44, kTrainingRow = 13;
constexpr int kConditionsLeft = 46, kConditionsRight = 72, kConditionsTop = 13;
constexpr int kConditionLines = 5;

std::string OnOff(bool on) { return on ? "on" : "off"; }

// A value 0..9 changed by a key: Right or '+' one up, Left or '-' one down, a digit set. True
// when the key is one of them.
bool ChangeNumber(uint8_t& value, keys::PcKey key) {
  if (key == keys::kRight || key == keys::Char('+')) {
    if (value < 9) ++value;
  } else if (key == keys::kLeft || key == keys::Char('-')) {
    if (value > 0) --value;
  } else if (key.code >= '0' && key.code <= '9') {
    value = static_cast<uint8_t>(key.code - '0');
  } else {
    return false;
  }
  return true;
}

void ShowActivity(Program& program, int row, const std::string& label) {
  uint8_t activity = program.state.setup.pileUpActivity;
  TextWindow(program.machine, kActivityLeft, row, 77, row, kGreen, kWhite);
  program.console().Write(label + std::to_string(activity) +
                          (activity == 0 ? " (one caller)" : ""));
}

// The five lines: the noise level, then the four conditions.
std::vector<std::string> ConditionTexts(const BandConditions& c) {
  return {" Noise : " + (c.noiseLevel > 0 ? std::to_string(c.noiseLevel) : OnOff(false)),
          " QSB   : " + OnOff(c.qsb), " QRN   : " + OnOff(c.qrn), " QRM   : " + OnOff(c.qrm),
          " LIDs  : " + OnOff(c.lids)};
}

// A key on line 1..5 of the band conditions: the noise level as a number, a condition turned on
// or off by Right, Left, '+', '-' or Space.
void ChangeCondition(BandConditions& c, int line, keys::PcKey key) {
  if (line == 1) {
    ChangeNumber(c.noiseLevel, key);
    return;
  }
  bool toggles = key == keys::kRight || key == keys::kLeft || key == keys::Char('+') ||
                 key == keys::Char('-') || key == keys::kSpace;
  bool* conditions[] = {&c.qsb, &c.qrn, &c.qrm, &c.lids};
  if (toggles) *conditions[line - 2] = !*conditions[line - 2];
}

// The field as it stays once left: its lines, white on green.
void ShowBandConditions(Program& program) {
  std::vector<std::string> texts = ConditionTexts(program.state.setup.bandConditions);
  for (int i = 0; i < kConditionLines; ++i) {
    int row = kConditionsTop + i;
    TextWindow(program.machine, kConditionsLeft, row, kConditionsRight, row, kGreen, kWhite);
    program.console().Window(kConditionsLeft, row, kConditionsRight, row + 1);
    program.console().Write(texts[static_cast<std::size_t>(i)]);
  }
}

void ClearBandConditions(Program& program) {
  TextWindow(program.machine, kConditionsLeft, kConditionsTop - 1, 77,
             kConditionsTop + kConditionLines - 1, kGreen, kWhite);
}

void RunSetupField(Program& program, SetupDialogState& dialog) {
  ProgramState& s = program.state;
  switch (dialog.setupStep) {
    case SetupStep::kDupesPeriod:
      EditDupesPeriod(program, dialog);
      if (dialog.setupStep == SetupStep::kDone) {
        CheckLogHeadKeepingTheFileName(program);
        if (s.log.headFieldsFound < kHeadIdentityFields) dialog.setupStep = SetupStep::kOwnCall;
      }
      break;
    case SetupStep::kOwnCall:
      EditOwnCall(program, dialog);
      CheckLogHeadKeepingTheFileName(program);
      if (s.log.headFieldsFound < kHeadIdentityFields) dialog.setupStep = SetupStep::kOperatorName;
      break;
    case SetupStep::kOperatorName:
      EditOperatorName(program, dialog);
      break;
    case SetupStep::kTeam:
      EditTeam(program, dialog);
      break;
    case SetupStep::kAddress:
      EditAddress(program, dialog);
      break;
    case SetupStep::kEMail:
      EditEMail(program, dialog);
      break;
    case SetupStep::kSentNumber:
      EditSentNumber(program, dialog);
      break;
    case SetupStep::kRunMode:
      ChooseRunMode(program, dialog);
      break;
    case SetupStep::kBandConditions:
      EditBandConditions(program, dialog);
      break;
    case SetupStep::kKeyingPort:
      EditKeyingPort(program, dialog);
      break;
    case SetupStep::kConfirm:
      ConfirmSetup(program, dialog);
      break;
    case SetupStep::kDone:
      break;
  }
}

}  // namespace

uint16_t SerialOfExchange(std::string_view exchange) {
  int serial = 0;
  for (std::size_t i = 3; i < exchange.size() && i < 6; ++i) {
    if (IsDigit(static_cast<uint8_t>(exchange[i]))) serial = serial * 10 + (exchange[i] - '0');
  }
  return static_cast<uint16_t>(std::max(serial, 1));
}

SetupDialogState SetupDialog(Program& program) {
  ProgramState& s = program.state;
  SetupDialogState dialog;
  ChooseStation(program);
  // A pile-up asked for on the command line is a training run, whatever the station file says.
  if (std::optional<uint8_t> activity = program.machine.PileUpArgument()) {
    s.setup.pileUpActivity = *activity;
    if (*activity > 0) s.setup.runMode = RunMode::kTraining;
  }
  // A station named on the command line or by its only station file is settled at once, so that
  // a second start of a station that is running is refused before any field is typed.
  if (!s.setup.ownCall.empty()) SettleStation(program);
  while (dialog.setupStep != SetupStep::kDone) RunSetupField(program, dialog);
  // "Previous setup" may skip the sent number field; its serial is the station file's then.
  if (!dialog.sentNumberLeft) TakeSentNumber(s, SentNumberText(s));
  return dialog;
}

void EditDupesPeriod(Program& program, SetupDialogState& dialog) {
  ProgramState& s = program.state;
  GreenLabel(program, 17, 41, 8, "Dupes period :       min");
  ShowPreviousSetupHint(program, 48, 8);
  // Shift+Tab stays in this first field: there is no field before it.
  const TextFieldRules rules{
      .left = 32,
      .right = 36,
      .row = 8,
      .upperCase = true,
      .accepts = AcceptsDigit,
      .maxLength = 3,
      .lastInsertPosition = 5,
      .canLeave = PositiveNumber,
  };
  std::string value = std::to_string(s.setup.dupesPeriod);
  Leave leave = EditTextField(program, rules, value, value.size() + 2);
  s.setup.dupesPeriod = static_cast<uint16_t>(std::stoi(value));
  // The period stays on the screen as it was typed, leading zeros included.
  ShowLeftValue(program, 8, value + " min");
  dialog.setupStep = StepAfter(program, leave, SetupStep::kOwnCall);
}

void EditOwnCall(Program& program, SetupDialogState& dialog) {
  ProgramState& s = program.state;
  dialog.savedOwnCall = s.setup.ownCall;
  GreenLabel(program, 17, 31, 9, "Own CallSign :");
  ShowPreviousSetupHint(program, 48, 9);
  const TextFieldRules rules{
      .left = 32,
      .right = 45,
      .row = 9,
      .upperCase = true,
      .accepts = AcceptsCallCharacter,
      .maxLength = 10,
      .lastInsertPosition = 11,
      .dropsWhenFull = true,
      .canLeave = AtLeastThree,
  };
  std::string value = s.setup.ownCall.str();
  Leave leave = EditTextField(program, rules, value, value.size() + 2);
  s.setup.ownCall = value;
  ShowLeftValue(program, 9, value);
  bool unchanged = s.setup.ownCall == dialog.savedOwnCall;
  dialog.setupStep =
      unchanged ? StepAfter(program, leave, SetupStep::kSentNumber) : SetupStep::kSentNumber;
}

void EditOperatorName(Program& program, SetupDialogState& dialog) {
  Leave leave = EditStationText(program, 10, "Name   :", AcceptsText, AtLeastTwo,
                                program.state.station.operatorName);
  dialog.setupStep = leave == Leave::kBack ? SetupStep::kOwnCall : SetupStep::kTeam;
}

void EditTeam(Program& program, SetupDialogState& dialog) {
  Leave leave =
      EditStationText(program, 11, "Team   :", AcceptsText, AtLeastTwo, program.state.station.team);
  dialog.setupStep = leave == Leave::kBack ? SetupStep::kOperatorName : SetupStep::kAddress;
}

void EditAddress(Program& program, SetupDialogState& dialog) {
  Machine& machine = program.machine;
  Console& console = program.console();
  auto& lines = program.state.station.addressLines;
  GreenLabel(program, 5, 14, 12, "Address:");
  TextWindow(machine, 14, 12, 75, 14, kLightGrey, kBlack);
  for (int row = 2; row <= 3; ++row) {
    console.GotoXY(1, row);
    console.Write(" " + lines[static_cast<std::size_t>(row - 1)].str());
  }
  std::size_t current = 0;  // address line 1..3 as 0..2
  std::string text = lines[current].str();
  std::size_t column = text.size() + 1;
  auto moveTo = [&](std::size_t line) {
    lines[current] = text;
    current = line;
    text = lines[current].str();
    column = text.size() + 1;
  };
  for (;;) {
    int row = 12 + static_cast<int>(current);
    console.Window(15, row, 75, row);
    console.ClrScr();
    console.Write(text);
    console.GotoXY(static_cast<int>(column), 1);
    keys::PcKey key = ReadPcKey(machine);
    if (key.code == 0) {
      switch (key.scan) {
        case keys::kHome.scan:
          column = 1;
          break;
        case keys::kEnd.scan:
          column = text.size() + 1;
          break;
        case keys::kLeft.scan:
          column = std::max<std::size_t>(column - 1, 1);
          break;
        case keys::kRight.scan:
          column = std::min(column + 1, text.size() + 1);
          break;
        case keys::kUp.scan:
          if (current > 0) moveTo(current - 1);
          break;
        case keys::kDown.scan:
          if (current < 2) moveTo(current + 1);
          break;
        case keys::kDel.scan:
          if (column <= text.size()) text.erase(column - 1, 1);
          break;
        case keys::kAltX.scan:
          EndProgram(machine);
        default:
          break;  // Shift+Tab included: the field has no way back
      }
      continue;
    }
    switch (key.code) {
      case keys::kBackspace.code:
        if (column > 1) text.erase(--column - 1, 1);
        break;
      case keys::kEsc.code:
        text.clear();
        column = 1;
        break;
      case keys::kEnter.code:
      case keys::kTab.code:
      case keys::kCtrlEnter.code:
        if (current < 2 && !text.empty()) {
          moveTo(current + 1);
        } else {
          lines[current] = text;
          if (!lines[0].empty()) {
            dialog.setupStep = SetupStep::kEMail;
            return;
          }
        }
        break;
      default:
        if (key.code >= 32 && column <= kAddressWidth) {
          text.insert(column - 1, 1, static_cast<char>(key.code));
          if (text.size() > kAddressWidth) text.pop_back();
          ++column;
        }
        break;
    }
  }
}

void EditEMail(Program& program, SetupDialogState& dialog) {
  Leave leave =
      EditStationText(program, 15, "E-Mail :", AcceptsEMail, Anything, program.state.station.email);
  if (leave == Leave::kBack) {
    dialog.setupStep = SetupStep::kAddress;
    return;
  }
  // The four station data fields leave the screen; the sent number takes row 10.
  TextWindow(program.machine, 5, 10, 75, 15, kGreen, kWhite);
  dialog.setupStep = StepAfter(program, leave, SetupStep::kSentNumber);
}

void EditSentNumber(Program& program, SetupDialogState& dialog) {
  ProgramState& s = program.state;
  WriteLabel(program, 18, 10, "Sent number :");
  ShowPreviousSetupHint(program, 47, 10);
  std::string value = SentNumberText(s);
  const TextFieldRules rules{
      .left = 32,
      .right = 39,
      .row = 10,
      .upperCase = true,
      .accepts = AcceptsDigit,
      .maxLength = 6,
      .lastInsertPosition = 8,
      .overwrites = true,
      .canLeave = HasDigit,
      .backLeaves = true,
  };
  Leave leave = EditTextField(program, rules, value, 2);
  ShowLeftValue(program, 10, value);
  TakeSentNumber(s, value);
  dialog.sentNumberLeft = true;
  dialog.setupStep =
      leave == Leave::kBack ? SetupStep::kOwnCall : StepAfter(program, leave, SetupStep::kRunMode);
}

void ChooseRunMode(Program& program, SetupDialogState& dialog) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  WriteLabel(program, 13, 11,
             std::string("Logging style ") + glyph::kUpArrow + glyph::kDownArrow + " :");
  ShowPreviousSetupHint(program, 47, 11);
  const ChoiceList runModes{
      .left = 32,
      .right = 42,
      .top = 11,
      .texts = {kRunModeNames.begin() + 1, kRunModeNames.end()},
      .ctrlJumps = true,
      .tabLeaves = true,
  };
  int mode = static_cast<int>(s.setup.runMode);
  const std::string activityLabel =
      "Pile-up " + std::string{glyph::kLeftArrow, glyph::kRightArrow} + " : ";
  ClearBandConditions(program);
  ShowActivity(program, kTrainingRow, activityLabel);
  keys::PcKey left = ChooseFromList(machine, runModes, mode, [&](keys::PcKey key) {
    if (key == keys::kAltX) EndProgram(machine);
    if (mode == static_cast<int>(RunMode::kTraining) && ChangeNumber(s.setup.pileUpActivity, key)) {
      ShowActivity(program, kTrainingRow, activityLabel);
    }
  });
  s.setup.runMode = static_cast<RunMode>(mode);
  TextWindow(machine, 32, 11, 77, 14, kGreen, kWhite);
  program.console().Write(kRunModeNames[static_cast<std::size_t>(mode)]);
  bool pileUp = PileUpRuns(program.state);
  if (pileUp) ShowActivity(program, 11, "pile-up ");
  SetupStep next = SetupStep::kKeyingPort;
  if (left == keys::kCtrlEnter) next = StepAfter(program, Leave::kPreviousSetup, next);
  if (left == keys::kShiftTab) next = SetupStep::kSentNumber;
  // WRITELOG keys nothing: the CW port field is skipped.
  if (next == SetupStep::kKeyingPort && s.setup.runMode == RunMode::kWriteLog)
    next = SetupStep::kConfirm;
  // A pile-up has its band conditions before the CW port.
  if (next == SetupStep::kKeyingPort && pileUp) next = SetupStep::kBandConditions;
  dialog.setupStep = next;
}

void EditBandConditions(Program& program, SetupDialogState& dialog) {
  Machine& machine = program.machine;
  BandConditions& conditions = program.state.setup.bandConditions;
  ClearBandConditions(program);
  WriteLabel(program, kConditionsLeft, kConditionsTop - 1,
             std::string("Band ") + glyph::kUpArrow + glyph::kDownArrow + " " + glyph::kLeftArrow +
                 glyph::kRightArrow + " :");
  ChoiceList lines{
      .left = kConditionsLeft,
      .right = kConditionsRight,
      .top = kConditionsTop,
      .texts = ConditionTexts(conditions),
      .tabLeaves = true,
  };
  int line = 1;
  keys::PcKey left = ChooseFromList(machine, lines, line, [&](keys::PcKey key) {
    if (key == keys::kAltX) EndProgram(machine);
    ChangeCondition(conditions, line, key);
    lines.texts = ConditionTexts(conditions);
  });
  ShowBandConditions(program);
  if (left == keys::kShiftTab) {
    dialog.setupStep = SetupStep::kRunMode;
  } else if (left == keys::kCtrlEnter) {
    dialog.setupStep = StepAfter(program, Leave::kPreviousSetup, SetupStep::kKeyingPort);
  } else {
    dialog.setupStep = SetupStep::kKeyingPort;
  }
}

void EditKeyingPort(Program& program, SetupDialogState& dialog) {
  keys::PcKey left = ChooseKeyingPort(program);
  if (left == keys::kShiftTab) {
    bool pileUp = PileUpRuns(program.state);
    dialog.setupStep = pileUp ? SetupStep::kBandConditions : SetupStep::kRunMode;
  } else if (left == keys::kCtrlEnter && program.state.setup.settingsFound > 5) {
    dialog.setupStep = SetupStep::kDone;
  } else {
    dialog.setupStep = SetupStep::kConfirm;
  }
  dialog.portFieldLeft = true;
}

void ConfirmSetup(Program& program, SetupDialogState& dialog) {
  Machine& machine = program.machine;
  Console& console = program.console();
  TextWindow(machine, 26, 14, 35, 14, kGreen, kWhite);
  console.Write("OK? (Y/N)");
  console.GotoXY(31 - 26 + 1, 1);
  for (;;) {
    keys::PcKey key = ReadPcKey(machine);
    if (key == keys::kAltX) EndProgram(machine);
    uint8_t c = UpperCase(key.code);
    if (c == 'Y' || c == 'N') {
      dialog.setupStep = c == 'Y' ? SetupStep::kDone : SetupStep::kDupesPeriod;
      break;
    }
  }
  console.ClrScr();
}

}  // namespace cwlog
