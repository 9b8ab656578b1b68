#include "setup/station_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "platform/pc_keys.h"
#include "screen/list_chooser.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

constexpr std::size_t kLineWidth = 10;
// The five lines of the first station files, then the PTT delay and the AUTO-CQ pause as the
// operator set them, which an older reader passes over.
constexpr std::size_t kStationFileLines = 7;
// Line 1 and the first-row label of the list screen.
constexpr int kListTop = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }
int DigitValue(char c) { return c - '0'; }

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A name that can stand for a station: not empty and without control characters, which no file
// name of the directory may hold.
bool IsUsableName(const std::string& name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), IsControl);
}

std::optional<std::string> NameFromArgument(Program& program) {
  std::optional<std::string> argument = program.machine.StationArgument();
  if (!argument || argument->empty()) return std::nullopt;
  std::string name = StationName(*argument);
  if (!IsUsableName(name)) return std::nullopt;
  return name;
}

std::vector<std::string> ListedStations(Program& program) {
  std::vector<std::string> stations;
  for (const std::string& file :
       program.machine.files().FindBySuffix(std::string(kStationFileSuffix))) {
    std::string name = StationName(file);
    if (!IsUsableName(name)) continue;
    if (static_cast<int>(stations.size()) < kMaxListedStations) stations.push_back(name);
  }
  return stations;
}

// The list screen: the operator moves the bar and takes a station with Enter or Ctrl+Enter.
std::string PickStation(Program& program, const std::vector<std::string>& stations) {
  Machine& machine = program.machine;
  TextWindow(machine, 22, kListTop, 32, kListTop, kGreen, kWhite);
  program.console().Write("Station :");
  TextWindow(machine, 32, kListTop, 42, kListTop + kMaxListedStations, kGreen, kWhite);
  ChoiceList list{.left = 32, .right = 42, .top = kListTop};
  for (const std::string& name : stations) list.texts.push_back(" " + name);
  int selected = 1;
  ChooseFromList(machine, list, selected, [&](keys::PcKey key) {
    if (key == keys::kAltX) EndProgram(machine);
  });
  TextWindow(machine, 22, kListTop, 42, kListTop + kMaxListedStations - 1, kGreen, kWhite);
  return stations[static_cast<std::size_t>(selected - 1)];
}

// The line as the reader sees it: its first 10 characters, filled with blanks to 10.
std::string PaddedLine(const std::string& line) {
  std::string padded = line.substr(0, std::min(line.size(), kLineWidth));
  padded.resize(kLineWidth, ' ');
  return padded;
}

// The call of line 1: the line's first 10 characters up to the first blank, in upper case as
// the dialog and the command line give it (a hand-edited file may hold it in lower case, which
// has no Morse and would never be keyed).
std::string CallOfLine(const std::string& line) {
  return UpperCase(line.substr(0, line.find(' ')));
}

int ReadCallLine(ProgramState& s, const std::string& line) {
  s.setup.ownCall = CallOfLine(line);
  return s.setup.ownCall.size() > 2 ? 1 : 0;
}

// A call holding a control character (a NUL, a stray escape) would give the station files
// names that no one can type; such a station file is refused as a whole rather than read with a
// call cut short.
bool RefuseCallWithControlCharacter(Program& program, const std::string& name,
                                    const std::vector<std::string>& lines) {
  if (lines.empty()) return false;
  std::string call = CallOfLine(PaddedLine(lines.front()));
  if (std::none_of(call.begin(), call.end(), IsControl)) return false;
  ShowNotice(program.machine,
             {name + ": the call in its first line holds a control character.",
              "The file is not used; the setup starts from the defaults."},
             true);
  return true;
}

int ReadSettingsLine(ProgramState& s, const std::string& line) {
  int found = 0;
  if (line[0] >= '1' && line[0] <= '8') s.setup.band = static_cast<int8_t>(DigitValue(line[0]));
  if (line[1] >= '1' && line[1] <= '3') s.setup.mode = static_cast<int8_t>(DigitValue(line[1]));
  if (line[2] >= '1' && line[2] <= '3') {
    s.setup.runMode = static_cast<RunMode>(DigitValue(line[2]));
    ++found;
  }
  if (line[3] >= '1' && line[3] <= '7') {
    s.setup.keyingPort = static_cast<uint8_t>(DigitValue(line[3]));
    ++found;
  }
  if (IsDigit(line[4]) && IsDigit(line[5]) && IsDigit(line[6])) {
    s.setup.dupesPeriod = static_cast<uint16_t>(std::stoi(line.substr(4, 3)));
    ++found;
  }
  if (s.setup.dupesPeriod > 180) s.setup.dupesPeriod = 180;
  if (s.setup.dupesPeriod == 0) s.setup.dupesPeriod = 5;
  return found;
}

// The line up to its last digit, then its first six characters up to the last digit among them:
// an exchange that ends in a digit, as the one written at the quit does, reads back as itself.
int ReadExchangeLine(ProgramState& s, std::string line) {
  auto cutAfterLastDigit = [](std::string& text) {
    while (!text.empty() && !IsDigit(text.back())) text.pop_back();
  };
  cutAfterLastDigit(line);
  line = line.substr(0, std::min<std::size_t>(line.size(), 6));
  cutAfterLastDigit(line);
  s.setup.sentExchange = line;
  return s.setup.sentExchange.empty() ? 0 : 1;
}

void ReadKeyerLine(ProgramState& s, const std::string& line) {
  if (line[0] == '0' || line[0] == 'O' || line[0] == 'T') s.setup.cutZero = line[0];
  if (line[1] == '1' || line[1] == 'A') s.setup.cutOne = line[1];
  if (line[2] == '9' || line[2] == 'N') s.setup.cutNine = line[2];
  if (line[3] >= '0' && line[3] <= '2' && IsDigit(line[4])) {
    s.setup.cwSpeedIndex = static_cast<uint8_t>(std::stoi(line.substr(3, 2)));
  }
  if (s.setup.cwSpeedIndex < 1 || s.setup.cwSpeedIndex > kSpeedCount) s.setup.cwSpeedIndex = 14;
  if (IsDigit(line[5]) && IsDigit(line[6])) {
    s.setup.pttDelayUnits = static_cast<uint16_t>(std::stoi(line.substr(5, 2)));
  }
}

int ReadTimingLine(ProgramState& s, const std::string& line) {
  if (!IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2])) return 0;
  s.setup.timingFactor = static_cast<uint16_t>(std::stoi(line.substr(0, 3)));
  // A factor below 10 cannot come from a calibration: the default stands and is measured anew.
  if (s.setup.timingFactor < 10) {
    s.setup.timingFactor = 100;
    return 0;
  }
  s.setup.timingFactorStored = true;
  return 1;
}

// Line 6: the PTT delay as the operator set it, in milliseconds; more than the dialog takes is
// taken as its largest.
void ReadPttDelayLine(ProgramState& s, const std::string& line) {
  if (!IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2])) return;
  s.setup.pttDelayMs =
      static_cast<uint16_t>(std::min(std::stoi(line.substr(0, 3)), int{kMaxPttDelayMs}));
}

// Line 7: the AUTO-CQ pause in seconds.
void ReadAutoCqPauseLine(ProgramState& s, const std::string& line) {
  if (line[0] >= '1' && line[0] <= '9') {
    s.setup.autoCqPauseSeconds = static_cast<uint16_t>(DigitValue(line[0]));
  }
}

// The pile-up's line, among those after the seven of the settings: "Pile-up", then the activity,
// "NOISE" and its level, and the conditions that are on ("5 NOISE 3 QSB QRN QRM LIDS"). Written
// only when the pile-up is not as a new station has it, so that a station that never used it has no
// such line.
constexpr std::string_view kPileUpLabel = "Pile-up";

bool PileUpAsNew(const StationSetup& setup) {
  return setup.pileUpActivity == 0 && setup.bandConditions == BandConditions{};
}

std::string PileUpValue(const StationSetup& setup) {
  const BandConditions& c = setup.bandConditions;
  std::string value =
      std::to_string(setup.pileUpActivity) + " NOISE " + std::to_string(c.noiseLevel);
  for (auto [on, word] :
       {std::pair{c.qsb, "QSB"}, {c.qrn, "QRN"}, {c.qrm, "QRM"}, {c.lids, "LIDS"}}) {
    if (on) value += std::string(" ") + word;
  }
  return value;
}

// A digit 0..9 as a number, or `otherwise`.
uint8_t DigitOr(std::string_view word, uint8_t otherwise) {
  return word.size() == 1 && IsDigit(word[0]) ? static_cast<uint8_t>(DigitValue(word[0]))
                                              : otherwise;
}

// The pile-up's value, in either case: the conditions it does not name are off; a value that is
// not a digit leaves its setting as it was.
void ReadPileUpValue(StationSetup& setup, const std::string& value) {
  std::vector<std::string> words;
  std::istringstream in(UpperCase(value));
  for (std::string word; in >> word;) words.push_back(word);
  if (words.empty()) return;
  setup.pileUpActivity = DigitOr(words[0], setup.pileUpActivity);
  BandConditions& c = setup.bandConditions;
  c.qsb = c.qrn = c.qrm = c.lids = false;
  for (std::size_t w = 1; w < words.size(); ++w) {
    if (words[w] == "NOISE" && w + 1 < words.size()) {
      c.noiseLevel = DigitOr(words[++w], c.noiseLevel);
    }
    c.qsb |= words[w] == "QSB";
    c.qrn |= words[w] == "QRN";
    c.qrm |= words[w] == "QRM";
    c.lids |= words[w] == "LIDS";
  }
}

// The lines after the seven of the settings: "LABEL : VALUE", one for each device that is set, and
// the keying port when it is a keyer outside the program, which line 2 (read by older versions
// too) holds as NONE, so that such a version keys nothing rather than the wrong port.
struct DeviceLine {
  std::string_view label;
  std::string DeviceSettings::*text;  // null for follow-only, which is "yes" or absent
};
constexpr std::string_view kKeyingPortLabel = "Keying port";
constexpr DeviceLine kDeviceLines[] = {
    {"Rig", &DeviceSettings::rig},
    {"Rig device", &DeviceSettings::rigDevice},
    {"Rig speed", &DeviceSettings::rigSpeed},
    {"Rig follow only", nullptr},
    {"WinKeyer", &DeviceSettings::winkey},
    {"cwdaemon", &DeviceSettings::cwdaemon},
};
constexpr std::size_t kDeviceLabelWidth = 16;
constexpr std::size_t kSettingsLines = 7;

std::string Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string Label(std::string_view label) {
  std::string padded(label);
  padded.resize(kDeviceLabelWidth, ' ');
  return padded + ": ";
}

// A device line read into the settings; any other line is passed over, and so is a value that
// holds a control character, which no device name has. An outside keyer's port is taken where
// line 2 left NONE.
void ReadDeviceLine(StationSetup& setup, const std::string& line) {
  DeviceSettings& devices = setup.devices;
  std::size_t colon = line.find(':');
  if (colon == std::string::npos) return;
  std::string label = Trimmed(std::string_view(line).substr(0, colon));
  std::string value = Trimmed(std::string_view(line).substr(colon + 1));
  if (value.empty() || std::any_of(value.begin(), value.end(), IsControl)) return;
  if (label == kPileUpLabel) ReadPileUpValue(setup, value);
  if (label == kKeyingPortLabel && setup.keyingPort == kPortNone) {
    for (int port : {kPortWinkey, kPortCwdaemon}) {
      if (value == Trimmed(kKeyingPortNames[static_cast<std::size_t>(port)])) {
        setup.keyingPort = static_cast<uint8_t>(port);
      }
    }
  }
  for (const DeviceLine& device : kDeviceLines) {
    if (label != device.label) continue;
    if (device.text == nullptr) {
      devices.rigFollowOnly = value == "yes";
    } else {
      devices.*device.text = value;
    }
  }
}

std::vector<std::string> DeviceLines(const StationSetup& setup) {
  const DeviceSettings& devices = setup.devices;
  std::vector<std::string> lines;
  for (const DeviceLine& device : kDeviceLines) {
    std::string value =
        device.text == nullptr ? (devices.rigFollowOnly ? "yes" : "") : devices.*device.text;
    if (!value.empty()) lines.push_back(Label(device.label) + value);
  }
  if (setup.keyingPort > kPortNone) {
    lines.push_back(Label(kKeyingPortLabel) +
                    Trimmed(kKeyingPortNames[static_cast<std::size_t>(setup.keyingPort)]));
  }
  return lines;
}

// A device named on the command line: "none" is none.
std::string DeviceOption(const std::string& value) { return value == "none" ? "" : value; }

// `value` in exactly `width` digits: leading zeros when shorter, its first digits when longer.
std::string FixedDigits(unsigned value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits.substr(0, width);
}

// The PTT delay in delay counts as line 4 has room for it: two digits, 99 at most. A reader
// takes it only where nothing is keyed (in WRITELOG the calibration does not run); elsewhere
// the delay comes from line 6.
std::string PttDelayUnitsDigits(unsigned units) { return FixedDigits(std::min(units, 99u), 2); }

}  // namespace

std::string StationName(std::string_view text) {
  std::string name(text.substr(0, std::min<std::size_t>(text.size(), 10)));
  name = name.substr(0, name.find('.'));
  return UpperCase(name);
}

void ChooseStation(Program& program) {
  ProgramState& s = program.state;
  if (std::optional<std::string> name = NameFromArgument(program)) {
    s.setup.ownCall = *name;
  } else {
    std::vector<std::string> stations = ListedStations(program);
    if (stations.size() == 1) s.setup.ownCall = stations.front();
    if (stations.size() > 1) s.setup.ownCall = PickStation(program, stations);
  }
  if (!s.setup.ownCall.empty()) ReadStationFile(program);
  if (s.setup.ownCall.empty()) s.setup.settingsFound = 0;
  ApplyDeviceOptions(s.setup, program.deviceOptions);
}

void ApplyDeviceOptions(StationSetup& setup, const DeviceOptions& options) {
  DeviceSettings& devices = setup.devices;
  if (options.rig) {
    devices.rig = DeviceOption(*options.rig);
    devices.rigDevice = options.rigDevice ? DeviceOption(*options.rigDevice) : "";
    devices.rigSpeed = options.rigSpeed ? DeviceOption(*options.rigSpeed) : "";
    devices.rigFollowOnly = options.rigFollowOnly;
  } else {
    if (options.rigDevice) devices.rigDevice = DeviceOption(*options.rigDevice);
    if (options.rigSpeed) devices.rigSpeed = DeviceOption(*options.rigSpeed);
    if (options.rigFollowOnly) devices.rigFollowOnly = true;
  }
  auto applyKeyer = [&](const std::optional<std::string>& option, std::string& device, int port) {
    if (!option) return;
    device = DeviceOption(*option);
    if (device.empty() && setup.keyingPort == port) setup.keyingPort = kPortNone;
    if (!device.empty() && options.keyerPort == port) setup.keyingPort = static_cast<uint8_t>(port);
  };
  applyKeyer(options.winkey, devices.winkey, kPortWinkey);
  applyKeyer(options.cwdaemon, devices.cwdaemon, kPortCwdaemon);
}

void ReadStationFile(Program& program) {
  ProgramState& s = program.state;
  Files& files = program.machine.files();
  std::string name = StationFileReadName(program.state.setup);
  std::vector<std::string> lines;
  FileStatus status = files.ReadLines(name, &lines);
  if (status.openFailed()) return;
  if (!status.ok()) FailFileOperation(program.machine, "read", name, status);
  if (RefuseCallWithControlCharacter(program, StationFileName(program.state.setup), lines)) return;
  status = files.ClearAttributes(name);
  if (!status.ok()) FailFileOperation(program.machine, "clear the attributes of", name, status);

  int found = 0;
  for (std::size_t i = 0; i < lines.size() && i < kStationFileLines; ++i) {
    std::string line = PaddedLine(lines[i]);
    switch (i + 1) {
      case 1:
        found += ReadCallLine(s, line);
        break;
      case 2:
        found += ReadSettingsLine(s, line);
        break;
      case 3:
        found += ReadExchangeLine(s, line);
        break;
      case 4:
        ReadKeyerLine(s, line);
        break;
      case 5:
        found += ReadTimingLine(s, line);
        break;
      case 6:
        ReadPttDelayLine(s, line);
        break;
      case 7:
        ReadAutoCqPauseLine(s, line);
        break;
    }
  }
  for (std::size_t i = kSettingsLines; i < lines.size(); ++i) ReadDeviceLine(s.setup, lines[i]);
  s.setup.settingsFound = s.setup.ownCall.empty() ? 0 : static_cast<uint8_t>(found);
}

std::vector<std::string> StationFileLines(const StationSetup& setup) {
  auto digit = [](int value) { return std::string(1, static_cast<char>('0' + value)); };
  std::vector<std::string> lines = {
      setup.ownCall.str(),
      digit(setup.band) + digit(setup.mode) + digit(static_cast<int>(setup.runMode)) +
          digit(std::min<int>(setup.keyingPort, kPortNone)) + FixedDigits(setup.dupesPeriod, 3),
      setup.sentExchange.str(),
      std::string{setup.cutZero, setup.cutOne, setup.cutNine} + FixedDigits(setup.cwSpeedIndex, 2) +
          PttDelayUnitsDigits(setup.pttDelayUnits),
      FixedDigits(setup.timingFactor, 3),
      FixedDigits(setup.pttDelayMs, 3),
      digit(setup.autoCqPauseSeconds),
  };
  std::vector<std::string> devices = DeviceLines(setup);
  lines.insert(lines.end(), devices.begin(), devices.end());
  if (!PileUpAsNew(setup)) lines.push_back(Label(kPileUpLabel) + PileUpValue(setup));
  return lines;
}

void WriteStationFile(Program& program) {
  std::string name = StationFileName(program.state.setup);
  // Nothing is reported: the quit goes on, and the next start offers what the old file held.
  program.machine.files().RewriteFile(name, StationFileLines(program.state.setup));
}

}  // namespace cwlog
