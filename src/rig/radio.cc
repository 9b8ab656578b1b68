#include "rig/radio.h"

#include <array>
#include <cstdio>

#include "core/program.h"

namespace cwlog {
namespace {

struct BandEdges {
  int64_t lowHz, highHz;
};

// The edges of bands 1..8 ("1.8" .. "432"), wide enough for every region's allocation.
constexpr std::array<BandEdges, kBandCount + 1> kBandEdges = {{
    {0, 0},
    {1'800'000, 2'000'000},
    {3'500'000, 4'000'000},
    {7'000'000, 7'300'000},
    {14'000'000, 14'350'000},
    {21'000'000, 21'450'000},
    {28'000'000, 29'700'000},
    {144'000'000, 148'000'000},
    {430'000'000, 440'000'000},
}};

// Where CW is worked in a contest on bands 1..8.
constexpr std::array<int64_t, kBandCount + 1> kCwSegments = {0,          1'830'000,   3'530'000,
                                                             7'030'000,  14'030'000,  21'030'000,
                                                             28'030'000, 144'050'000, 432'050'000};

// Below this the sideband is LSB, from it on USB.
constexpr int64_t kUpperSidebandFromHz = 10'000'000;

constexpr int kModeSb = 2, kModeFm = 3;

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

int BandOfFrequency(int64_t hz) {
  for (int band = 1; band <= kBandCount; ++band) {
    if (hz >= kBandEdges[band].lowHz && hz <= kBandEdges[band].highHz) return band;
  }
  return 0;
}

int ModeOfRigMode(std::string_view name) {
  if (name == "CW" || name == "CWR") return kModeCw;
  if (name == "USB" || name == "LSB") return kModeSb;
  if (name == "FM") return kModeFm;
  return 0;
}

std::string RigModeFor(int mode, int64_t hz) {
  if (mode == kModeSb) return hz < kUpperSidebandFromHz ? "LSB" : "USB";
  if (mode == kModeFm) return "FM";
  return "CW";
}

int64_t CwSegmentFrequency(int band) {
  return band >= 1 && band <= kBandCount ? kCwSegments[static_cast<std::size_t>(band)] : 0;
}

std::optional<RigConnection> RigConnectionOf(const DeviceSettings& devices, std::string* error) {
  const std::string& rig = devices.rig;
  if (rig == "rigctld" || rig.starts_with("rigctld:")) {
    // rigctld[:HOST[:PORT]]
    std::string rest = rig.size() > 8 ? rig.substr(8) : "";
    std::string host = rest.substr(0, rest.find(':'));
    std::string port = rest.find(':') == std::string::npos ? "" : rest.substr(rest.find(':') + 1);
    if (!port.empty() && !AllDigits(port)) {
      *error = "--rig=rigctld:HOST:PORT takes a port number, not '" + port + "'";
      return std::nullopt;
    }
    if (host.empty()) host = "localhost";
    if (port.empty()) port = std::to_string(kRigctldDefaultPort);
    return RigConnection{kRigctldModel, host + ":" + port, 0};
  }
  if (!AllDigits(rig) || rig.size() > 9) {
    *error =
        "--rig takes a Hamlib model number (cwlog --list-rigs) or rigctld[:HOST[:PORT]], not '" +
        rig + "'";
    return std::nullopt;
  }
  if (!devices.rigSpeed.empty() && (!AllDigits(devices.rigSpeed) || devices.rigSpeed.size() > 7)) {
    *error = "--rig-speed takes a baud rate, not '" + devices.rigSpeed + "'";
    return std::nullopt;
  }
  int speed = devices.rigSpeed.empty() ? 0 : std::stoi(devices.rigSpeed);
  return RigConnection{std::stoi(rig), devices.rigDevice, speed};
}

std::string RadioLabel(const DeviceSettings& devices) {
  std::string error;
  std::optional<RigConnection> connection = RigConnectionOf(devices, &error);
  if (!connection) return "radio";
  if (connection->model == kRigctldModel) return "rigctld " + connection->pathname;
  return "radio model " + devices.rig;
}

void ConnectRadio(Program& program) {
  ProgramState& s = program.state;
  s.radio = RadioState{};
  if (s.setup.devices.rig.empty() || s.setup.runMode == RunMode::kWriteLog) return;
  std::string error;
  std::optional<RigConnection> connection = RigConnectionOf(s.setup.devices, &error);
  if (!connection) {
    // A setting that names no radio (a station file edited by hand) is reported like a radio
    // that does not answer.
    s.radio.reading = true;
    s.radio.problem = error;
    return;
  }
  s.radio.reading = true;
  program.machine.ConnectRig(*connection);
}

RadioFollow TakeRadioReading(Program& program) {
  ProgramState& s = program.state;
  RadioFollow follow;
  if (!s.radio.reading) return follow;
  std::optional<RigReading> reading = program.machine.TakeRigReading();
  if (!reading) return follow;
  RadioState& radio = s.radio;
  if (!reading->connected) {
    follow.shownChanged = radio.connected || radio.problem != reading->problem;
    radio.connected = false;
    radio.problem = reading->problem;
    return follow;
  }
  follow.shownChanged = !radio.connected || radio.frequencyHz != reading->frequencyHz;
  radio.connected = true;
  radio.problem.clear();
  radio.frequencyHz = reading->frequencyHz;
  radio.band = BandOfFrequency(reading->frequencyHz);
  if (radio.band != 0) {
    radio.lastFrequencyHz[static_cast<std::size_t>(radio.band)] = reading->frequencyHz;
    if (radio.band != s.setup.band) follow.band = radio.band;
  }
  int mode = ModeOfRigMode(reading->mode);
  if (mode != 0 && mode != s.setup.mode) follow.mode = mode;
  return follow;
}

void TuneRadioToBand(Program& program) {
  ProgramState& s = program.state;
  if (!s.radio.connected || s.setup.devices.rigFollowOnly) return;
  int band = s.setup.band;
  int64_t hz = s.radio.lastFrequencyHz[static_cast<std::size_t>(band)];
  if (hz == 0) hz = CwSegmentFrequency(band);
  program.machine.TuneRig({hz, RigModeFor(s.setup.mode, hz)});
}

void TuneRadioToMode(Program& program) {
  ProgramState& s = program.state;
  if (!s.radio.connected || s.setup.devices.rigFollowOnly) return;
  program.machine.TuneRig({0, RigModeFor(s.setup.mode, s.radio.frequencyHz)});
}

int64_t QsoFrequencyHz(const ProgramState& s) {
  const RadioState& radio = s.radio;
  return radio.connected && radio.band == s.setup.band ? radio.frequencyHz : 0;
}

std::string FrequencyDisplayText(int64_t hz) {
  char text[32];
  int64_t hundreds = (hz + 50) / 100;  // the nearest 100 Hz
  std::snprintf(text, sizeof text, "%lld.%lld kHz", static_cast<long long>(hundreds / 10),
                static_cast<long long>(hundreds % 10));
  return text;
}

}  // namespace cwlog
