#include "sim/sim_machine.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace cwlog {
namespace {

std::string MakeTempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cwlog-sim-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

constexpr int64_t kMsPerDay = 24LL * 3600 * 1000;

std::string_view FileOpName(FileOp op) {
  switch (op) {
    case FileOp::kRead:
      return "read";
    case FileOp::kAppend:
      return "append";
    case FileOp::kRewrite:
      return "rewrite";
    case FileOp::kWrite:
      return "write";
    case FileOp::kSync:
      return "sync";
    case FileOp::kRename:
      return "rename";
    case FileOp::kLink:
      return "link";
    case FileOp::kDelete:
      return "delete";
    case FileOp::kClearAttributes:
      return "clear attributes";
    case FileOp::kLock:
      return "lock";
    case FileOp::kCreate:
      return "create";
  }
  return "?";
}

}  // namespace

SimMachine::SimMachine() : files_(MakeTempDirectory()) {
  files_.SetFaultHook([this](FileOp op, const std::string& name) { return FileFault(op, name); });
}

SimMachine::~SimMachine() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(files_.directory(), ignored);
}

// The queue keeps script order and is not sorted by time: a Press scripted after PressAt(500, key)
// stays behind that key, even though it is due at 0.
void SimMachine::Push(int64_t dueMs, keys::PcKey key) {
  int64_t dueNs = dueMs * kSimNsPerMs;
  script_.push_back({dueNs, key.code});
  // Both bytes share one due time, so F1 is read as 0 and then 59 without a wait between them.
  if (key.code == 0) script_.push_back({dueNs, key.scan});
}

void SimMachine::Type(std::string_view characters) {
  for (char c : characters) Push(0, keys::Char(c));
}

void SimMachine::Press(keys::PcKey key) { Push(0, key); }

void SimMachine::PressAt(int64_t ms, keys::PcKey key) { Push(ms, key); }

void SimMachine::TypeAt(int64_t ms, std::string_view characters) {
  for (char c : characters) Push(ms, keys::Char(c));
}

void SimMachine::SetStart(CalendarDate date, ClockTime time) {
  startDate_ = date;
  startMsOfDay_ =
      ((time.hour * 60LL + time.minute) * 60 + time.second) * 1000 + time.hundredths * 10;
}

std::string SimMachine::Row(int row, int from, int to) { return console().RowText(row, from, to); }

int SimMachine::Foreground(int column, int row) { return console().At(column, row).attr & 0x0F; }

int SimMachine::Background(int column, int row) {
  return (console().At(column, row).attr >> 4) & 0x07;
}

void SimMachine::FailFileOperation(int n, int error) {
  failAfter_ = n;
  failError_ = error;
  failForGood_ = false;
}

void SimMachine::FailFileOperationsFrom(int n, int error) {
  // This has to come first, because it clears failForGood_.
  FailFileOperation(n, error);
  failForGood_ = true;
}

void SimMachine::FailFileOperations(FileOp op, std::string name, int error) {
  failOp_ = op;
  failName_ = std::move(name);
  failNameError_ = error;
}

int SimMachine::FileFault(FileOp op, const std::string& name) {
  fileOperations_.push_back(std::string(FileOpName(op)) + " " + name);
  if (keyingInProgress_) ++fileOperationsWhileKeying_;
  if (failNameError_ != 0 && op == failOp_ && ::strcasecmp(name.c_str(), failName_.c_str()) == 0) {
    return failNameError_;
  }
  if (failAfter_ > 0 && --failAfter_ == 0) {
    // Failing for good: the count stays at the failing operation.
    if (failForGood_) failAfter_ = 1;
    return failError_;
  }
  return 0;
}

bool SimMachine::KeyPressed() {
  Show();
  return !script_.empty() && script_.front().dueNs <= nowNs_;
}

uint8_t SimMachine::ReadKey() {
  Show();
  // What happens while the program waits for the next key comes before it.
  while (RunActionDueBy(script_.empty() ? INT64_MAX : script_.front().dueNs - 1)) {
  }
  if (script_.empty()) throw SimScriptEnded{};
  ScriptedByte next = script_.front();
  script_.pop_front();
  nowNs_ = std::max(nowNs_, next.dueNs);
  lastKeyNs_ = nowNs_;
  return next.byte;
}

void SimMachine::CheckIdle() {
  if (!script_.empty() || nowNs_ - lastKeyNs_ <= idleLimitMs_ * kSimNsPerMs) return;
  // Idle with nothing left to type: what is still to happen from outside happens now.
  while (RunActionDueBy(INT64_MAX)) {
  }
  if (script_.empty() && nowNs_ - lastKeyNs_ > idleLimitMs_ * kSimNsPerMs) throw SimScriptEnded{};
}

bool SimMachine::WaitForKeyUntil(int64_t deadlineNs) {
  Show();
  int64_t keyNs = script_.empty() ? INT64_MAX : script_.front().dueNs;
  while (RunActionDueBy(std::min(deadlineNs, keyNs - 1))) {
  }
  if (!script_.empty() && script_.front().dueNs <= std::max(nowNs_, deadlineNs)) {
    nowNs_ = std::max(nowNs_, script_.front().dueNs);
    return true;
  }
  nowNs_ = std::max(nowNs_, deadlineNs);
  CheckIdle();
  return false;
}

void SimMachine::WaitUntil(int64_t deadlineNs) {
  Show();
  while (RunActionDueBy(deadlineNs)) {
  }
  nowNs_ = std::max(nowNs_, deadlineNs);
  CheckIdle();
}

int64_t SimMachine::NextSecondNs() {
  constexpr int64_t kNsPerSecond = 1000 * kSimNsPerMs;
  int64_t startNs = startMsOfDay_ * kSimNsPerMs;
  // Rounds up on the time of day, then shifts back to virtual time: a start at 12:00:00.25 puts
  // the first turn at 750 ms. On an exact second the result is a full second ahead.
  return ((startNs + nowNs_) / kNsPerSecond + 1) * kNsPerSecond - startNs;
}

void SimMachine::Delay(unsigned counts) {
  Show();
  nowNs_ += counts * kSimNsPerMs;
  CheckIdle();
}

ClockTime SimMachine::TimeOfDay() {
  int64_t ms = ((startMsOfDay_ + nowMs() + timeOfDayStepMs_) % kMsPerDay + kMsPerDay) % kMsPerDay;
  ClockTime time;
  time.hour = static_cast<int>(ms / 3600000);
  time.minute = static_cast<int>(ms / 60000 % 60);
  time.second = static_cast<int>(ms / 1000 % 60);
  time.hundredths = static_cast<int>(ms / 10 % 100);
  return time;
}

CalendarDate SimMachine::Today() {
  using namespace std::chrono;
  int64_t daysLater = (startMsOfDay_ + nowMs() + timeOfDayStepMs_) / kMsPerDay;
  year_month_day start{year{startDate_.year}, month{static_cast<unsigned>(startDate_.month)},
                       day{static_cast<unsigned>(startDate_.day)}};
  year_month_day today{sys_days{start} + days{daysLater}};
  return {static_cast<int>(today.year()), static_cast<int>(static_cast<unsigned>(today.month())),
          static_cast<int>(static_cast<unsigned>(today.day()))};
}

void SimMachine::Show() {
  ++shows_;
  if (showHook_) showHook_();
  RunActionDueBy(nowNs_);
}

bool SimMachine::RunActionDueBy(int64_t untilNs) {
  auto first = std::min_element(
      actions_.begin(), actions_.end(),
      [](const TimedAction& a, const TimedAction& b) { return a.dueNs < b.dueNs; });
  if (first == actions_.end() || first->dueNs > untilNs) return false;
  nowNs_ = std::max(nowNs_, first->dueNs);
  std::function<void()> action = std::move(first->action);
  actions_.erase(first);
  action();
  return true;
}

void SimMachine::Record(SimEvent::Kind kind, unsigned value, unsigned station) {
  events_.push_back({nowMs(), kind, value, station});
}

void SimMachine::PrepareTone() { Record(SimEvent::kPrepareTone, 0); }

void SimMachine::ToneOn(unsigned hz) { Record(SimEvent::kToneOn, hz); }

void SimMachine::ToneOff() { Record(SimEvent::kToneOff, 0); }

void SimMachine::CallerToneOn(unsigned hz) { Record(SimEvent::kCallerToneOn, hz); }

void SimMachine::CallerToneOff() { Record(SimEvent::kCallerToneOff, 0); }

void SimMachine::StationToneOn(unsigned station, const StationVoice& voice) {
  stationVoices_[station] = voice;
  Record(SimEvent::kStationToneOn, voice.hz, station);
}

void SimMachine::StationToneOff(unsigned station) { Record(SimEvent::kStationToneOff, 0, station); }

bool SimMachine::SelectKeyingPort(int port) {
  bool registerPort = port >= 1 && port < kPortNone;
  keyingSelected_ = registerPort && keyingDevicePresent_;
  if (registerPort && !keyingDevicePresent_) {
    AddNotice("Keying port " + std::to_string(port) + ": no device; keying with the sidetone only");
  }
  return keyingSelected_;
}

uint8_t SimMachine::ReadKeyingRegister() { return keyingSelected_ ? keyingRegister_ : 0; }

bool SimMachine::WriteKeyingRegister(uint8_t value) {
  // With no port selected the value is dropped unrecorded, yet reported as success; false is kept
  // for the write that loses the device.
  if (!keyingSelected_) return true;
  if (keyingFailAfter_ > 0 && --keyingFailAfter_ == 0) {
    keyingSelected_ = false;
    AddNotice("Keying port: cannot set the modem lines; keying with the sidetone only");
    return false;
  }
  keyingRegister_ = value;
  Record(SimEvent::kKeyingWrite, value);
  return true;
}

bool SimMachine::OpenKeyerLink(KeyerLinkKind kind, const std::string& address) {
  keyerLinkOpen_ = keyerPeer_ != nullptr;
  keyerLinks_.push_back({kind, address});
  keyerClosing_.clear();
  if (!keyerLinkOpen_) AddNotice(address + ": no keyer there; nothing is keyed");
  return keyerLinkOpen_;
}

bool SimMachine::SendToKeyer(std::string_view bytes) {
  if (!keyerLinkOpen_) return false;
  keyerBytes_.push_back({nowMs(), std::string(bytes)});
  keyerPeer_->Receive(nowNs_, bytes);
  return true;
}

std::string SimMachine::ReceiveFromKeyer() {
  return keyerLinkOpen_ ? keyerPeer_->Send(nowNs_) : std::string();
}

void SimMachine::ConnectRig(const RigConnection& connection) {
  rigConnections_.push_back(connection);
  rigChanged_ = true;
}

void SimMachine::SetRig(RigReading reading) {
  rig_ = std::move(reading);
  rigChanged_ = true;
}

void SimMachine::SetRigAt(int64_t ms, RigReading reading) {
  rigScript_.push_back({ms * kSimNsPerMs, std::move(reading)});
}

std::optional<RigReading> SimMachine::TakeRigReading() {
  if (rigConnections_.empty()) return std::nullopt;
  while (!rigScript_.empty() && rigScript_.front().first <= nowNs_) {
    SetRig(std::move(rigScript_.front().second));
    rigScript_.pop_front();
  }
  if (!rigChanged_) return std::nullopt;
  rigChanged_ = false;
  return rig_;
}

void SimMachine::TuneRig(const RigTuning& tuning) {
  rigTunings_.push_back(tuning);
  // The radio takes the setting; its next reading tells.
  if (!rig_.connected) return;
  if (tuning.frequencyHz > 0) rig_.frequencyHz = tuning.frequencyHz;
  if (!tuning.mode.empty()) rig_.mode = tuning.mode;
  rigChanged_ = true;
}

unsigned SimMachine::Random(unsigned n) {
  if (!scriptedDraws_.empty()) {
    unsigned draw = scriptedDraws_.front();
    scriptedDraws_.pop_front();
    // A draw for n = 0 is checked as for 1, so only 0 passes.
    if (draw >= std::max(n, 1u)) {
      throw std::logic_error("scripted draw " + std::to_string(draw) + " for Random(" +
                             std::to_string(n) + ")");
    }
    return draw;
  }
  // Without this, n - 1 would wrap round to the largest unsigned value.
  if (n == 0) return 0;
  return std::uniform_int_distribution<unsigned>(0, n - 1)(random_);
}

void SimMachine::SeedRandom() {
  auto now = static_cast<uint64_t>(nowNs_);
  // The 64-bit clock goes in as two halves, since seed_seq keeps 32 bits of each value.
  std::seed_seq seed{seed_, static_cast<unsigned>(now), static_cast<unsigned>(now >> 32)};
  random_.seed(seed);
}

}  // namespace cwlog
