// The simulated machine of the tests. Time is virtual (nanoseconds): only delays and waits advance
// it. Keys come from a script, each due at a virtual time; a wait until a deadline ends early at
// the due time of a key that comes in the middle of it, as input would on the real machine. When
// the script has run out and the program reads a key (or idles, with delays and waits until a
// deadline, longer than the idle limit), the run ends with SimScriptEnded, and the test goes on to
// its assertions. Every tone and keying-register change is recorded with its virtual time. Files
// live in a fresh temporary directory, and any file operation can be made to fail with a chosen
// errno.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/pc_keys.h"

namespace cwlog {

// Thrown when the program waits for a key that the script does not have.
struct SimScriptEnded {};

// The far end of a keyer link on the simulated machine: a stand-in keyer that takes the bytes the
// program writes and answers, both at virtual times.
class SimKeyerPeer {
 public:
  virtual ~SimKeyerPeer() = default;
  // Bytes the program wrote at `nowNs`.
  virtual void Receive(int64_t nowNs, std::string_view bytes) = 0;
  // What the keyer has sent by `nowNs` that the program has not read yet.
  virtual std::string Send(int64_t nowNs) = 0;
};

// Bytes written to the keyer link, with the virtual time of the write.
struct SimKeyerWrite {
  int64_t ms;
  std::string bytes;
};

struct SimEvent {
  enum Kind {
    kToneOn,
    kToneOff,
    kKeyingWrite,
    kPrepareTone,
    kCallerToneOn,
    kCallerToneOff,
    kStationToneOn,
    kStationToneOff,
  };
  int64_t ms;  // virtual time, whole milliseconds
  Kind kind;
  // Hz for kToneOn, kCallerToneOn and kStationToneOn, the register value for kKeyingWrite
  unsigned value;
  unsigned station = 0;  // for kStationToneOn and kStationToneOff
  bool operator==(const SimEvent&) const = default;
};

class SimMachine : public Machine {
 public:
  SimMachine();
  ~SimMachine() override;

  // ---- The key script ----
  // Keys due as soon as the program asks.
  void Type(std::string_view characters);
  void Press(keys::PcKey key);
  // A key due at virtual time `ms` (the program sees it once the clock reaches that time).
  void PressAt(int64_t ms, keys::PcKey key);
  void TypeAt(int64_t ms, std::string_view characters);
  // How long the program may idle (with delays and waits until a deadline) with nothing left in
  // the script before the run ends. Default 60,000 ms.
  void SetIdleLimit(int64_t ms) { idleLimitMs_ = ms; }
  bool ScriptEmpty() const { return script_.empty(); }

  // ---- Time ----
  int64_t nowMs() const { return nowNs_ / kSimNsPerMs; }
  // The date and time of day at virtual time 0.
  void SetStart(CalendarDate date, ClockTime time);
  // Each look at the monotonic clock moves virtual time on by `ns`, standing in for the work the
  // program does between looks (0, the default, makes work take no time).
  void SetWorkPerClockRead(int64_t ns) { workPerClockReadNs_ = ns; }
  // The reference clock runs at `percent` of virtual time (100 by default): above 100 the
  // machine's waits are slow against it, as on a machine whose delay runs at a wrong rate.
  void SetReferenceRate(int percent) { referenceRatePercent_ = percent; }
  // The time of day jumps by `ms` (either way) from now on, as a time service that steps it does.
  void StepTimeOfDay(int64_t ms) { timeOfDayStepMs_ += ms; }

  // ---- What happened ----
  const std::vector<SimEvent>& events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  // Bytes of a screen row (1..25), or of columns from..to of it.
  std::string Row(int row, int from = 1, int to = Console::kColumns);
  // Foreground / background colour of a cell.
  int Foreground(int column, int row);
  int Background(int column, int row);
  // How often the program came to a point where the real machine shows the screen: a key test, a
  // key read, a delay or a wait.
  int shows() const { return shows_; }
  // Called at each of those points, before the machine goes on: what the real screen would show
  // at the virtual time nowMs().
  void SetShowHook(std::function<void()> hook) { showHook_ = std::move(hook); }
  // Runs `action` once, at virtual time `ms`: at the first of those points at or after it, or in
  // the wait for a key (or the idle wait) that it falls in, the clock moving on to it. Something
  // that happens to the machine from outside while the program runs (a file removed by hand); an
  // action that throws ProgramExit is a signal or a terminal gone, which ends the program in the
  // wait it comes in, as on the real machine.
  void DoAt(int64_t ms, std::function<void()> action) {
    actions_.push_back({ms * kSimNsPerMs, std::move(action)});
  }
  // The keying idle value the program gave the machine last.
  uint8_t keyingIdleValue() const { return keyingIdleValue_; }
  // The band sound the program set last, and each station's voice at its last key-down.
  const BandSound& bandSound() const { return bandSound_; }
  const std::map<unsigned, StationVoice>& stationVoices() const { return stationVoices_; }
  // Whether the program has told the machine that it times Morse now, and how many file
  // operations it made while it had.
  bool keyingInProgress() const { return keyingInProgress_; }
  int fileOperationsWhileKeying() const { return fileOperationsWhileKeying_; }

  // ---- Settings ----
  // The directory of the simulated current directory.
  const std::string& directory() const { return files_.directory(); }
  // The next `n`th file operation (1 = the very next) fails with `error`.
  void FailFileOperation(int n, int error);
  // The next `n`th file operation and every one after it fail with `error`: a disk that has
  // filled up or gone bad for good.
  void FailFileOperationsFrom(int n, int error);
  // How many file operations (steps, as the fault hook sees them) the program has made, and each
  // one as its kind and file ("append Q1ABC.log").
  int fileOperations() const { return static_cast<int>(fileOperations_.size()); }
  const std::vector<std::string>& fileOperationNames() const { return fileOperations_; }
  // Every operation of kind `op` on a file named `name` (any case) fails with `error` (0 = clear).
  void FailFileOperations(FileOp op, std::string name, int error);
  void SetFreeMemory(std::size_t bytes) { freeMemory_ = bytes; }
  void SetStationArgument(std::optional<std::string> name) { stationArgument_ = std::move(name); }
  void SetKnownCallsArgument(std::optional<std::string> path) { knownCalls_ = std::move(path); }
  void SetPileUpArgument(std::optional<uint8_t> activity) { pileUpArgument_ = activity; }
  // Whether a keying device stands behind the ports, and what its register reads at first.
  void SetKeyingDevicePresent(bool present) { keyingDevicePresent_ = present; }
  void SetKeyingRegister(uint8_t value) { keyingRegister_ = value; }
  // The `n`th register write from now (1 = the next) fails as a device pulled out would: it is not
  // recorded, it leaves a notice, and the device is gone from then on.
  void FailKeyingWrite(int n) { keyingFailAfter_ = n; }
  // The keyer behind a keyer link (none: the link cannot be opened), what the program wrote to it
  // and the closing writes it left, and the links it opened.
  void SetKeyerPeer(SimKeyerPeer* peer) { keyerPeer_ = peer; }
  const std::vector<SimKeyerWrite>& keyerBytes() const { return keyerBytes_; }
  void ClearKeyerBytes() { keyerBytes_.clear(); }
  const std::vector<std::string>& keyerClosing() const { return keyerClosing_; }
  const std::vector<std::pair<KeyerLinkKind, std::string>>& keyerLinks() const {
    return keyerLinks_;
  }
  // The radio: what it answers from now on, or from virtual time `ms`; the program's next look
  // (TakeRigReading) after a change gets it. A tuning the program hands over is taken by a
  // connected radio at once. The connections and tunings the program asked for.
  void SetRig(RigReading reading);
  void SetRigAt(int64_t ms, RigReading reading);
  const std::vector<RigConnection>& rigConnections() const { return rigConnections_; }
  const std::vector<RigTuning>& rigTunings() const { return rigTunings_; }
  void ClearRigTunings() { rigTunings_.clear(); }
  // The seed of the generator; SeedRandom seeds it from this and the virtual clock, so a run is
  // the same every time.
  void SetRandomSeed(unsigned seed) {
    seed_ = seed;
    random_.seed(seed);
  }
  // The next draws of Random, in order, before the generator is used again; a draw that is not
  // below its n throws std::logic_error.
  void ScriptRandom(std::vector<unsigned> draws) {
    scriptedDraws_.insert(scriptedDraws_.end(), draws.begin(), draws.end());
  }
  bool RandomScriptEmpty() const { return scriptedDraws_.empty(); }

  // ---- Machine ----
  bool KeyPressed() override;
  uint8_t ReadKey() override;
  int64_t MonotonicNs() override { return nowNs_ += workPerClockReadNs_; }
  int64_t ReferenceNs() override { return nowNs_ * referenceRatePercent_ / 100; }
  bool WaitForKeyUntil(int64_t deadlineNs) override;
  void WaitUntil(int64_t deadlineNs) override;
  // The exact turn of the virtual second: the virtual clock has no slew to allow for.
  int64_t NextSecondNs() override;
  void Delay(unsigned counts) override;
  ClockTime TimeOfDay() override;
  CalendarDate Today() override;
  void PrepareTone() override;
  void ToneOn(unsigned hz) override;
  void ToneOff() override;
  void CallerToneOn(unsigned hz) override;
  void CallerToneOff() override;
  void StationToneOn(unsigned station, const StationVoice& voice) override;
  void StationToneOff(unsigned station) override;
  void SetBandSound(const BandSound& band) override { bandSound_ = band; }
  bool SelectKeyingPort(int port) override;
  uint8_t ReadKeyingRegister() override;
  bool WriteKeyingRegister(uint8_t value) override;
  void SetKeyingIdleValue(uint8_t value) override { keyingIdleValue_ = value; }
  bool OpenKeyerLink(KeyerLinkKind kind, const std::string& address) override;
  bool SendToKeyer(std::string_view bytes) override;
  std::string ReceiveFromKeyer() override;
  void SetKeyerClosing(std::vector<std::string> writes) override {
    keyerClosing_ = std::move(writes);
  }
  void ConnectRig(const RigConnection& connection) override;
  std::optional<RigReading> TakeRigReading() override;
  void TuneRig(const RigTuning& tuning) override;
  void SetKeyingInProgress(bool keying) override { keyingInProgress_ = keying; }
  Files& files() override { return files_; }
  std::size_t FreeMemory() override { return freeMemory_; }
  void ReleaseFreedMemory() override {}
  unsigned Random(unsigned n) override;
  void SeedRandom() override;
  std::optional<std::string> StationArgument() override { return stationArgument_; }
  std::optional<std::string> KnownCallsArgument() override { return knownCalls_; }
  std::optional<uint8_t> PileUpArgument() override { return pileUpArgument_; }

 private:
  static constexpr int64_t kSimNsPerMs = 1'000'000;

  struct ScriptedByte {
    int64_t dueNs;
    uint8_t byte;
  };
  void Push(int64_t dueMs, keys::PcKey key);
  // Ends the run when the script is empty and the program has idled past the idle limit.
  void CheckIdle();
  void Record(SimEvent::Kind kind, unsigned value, unsigned station = 0);
  void Show();
  // Runs the action due first when it is due by `untilNs`, the clock moving on to it; true when
  // one ran.
  bool RunActionDueBy(int64_t untilNs);
  int FileFault(FileOp op, const std::string& name);

  std::deque<ScriptedByte> script_;
  int64_t nowNs_ = 0;
  int64_t workPerClockReadNs_ = 0;
  int referenceRatePercent_ = 100;
  int64_t timeOfDayStepMs_ = 0;
  int64_t lastKeyNs_ = 0;
  int shows_ = 0;
  int64_t idleLimitMs_ = 60000;
  int64_t startMsOfDay_ = 12 * 3600 * 1000;
  CalendarDate startDate_{2002, 8, 2};
  std::vector<SimEvent> events_;
  Files files_;
  int failAfter_ = 0;
  int failError_ = 0;
  bool failForGood_ = false;
  std::vector<std::string> fileOperations_;
  FileOp failOp_ = FileOp::kRead;
  std::string failName_;
  int failNameError_ = 0;
  std::size_t freeMemory_ = 64u << 20;
  std::optional<std::string> stationArgument_;
  std::optional<std::string> knownCalls_;
  std::optional<uint8_t> pileUpArgument_;
  bool keyingDevicePresent_ = true;
  bool keyingSelected_ = false;
  uint8_t keyingRegister_ = 0;
  uint8_t keyingIdleValue_ = 0;
  bool keyingInProgress_ = false;
  int fileOperationsWhileKeying_ = 0;
  int keyingFailAfter_ = 0;
  std::function<void()> showHook_;
  BandSound bandSound_;
  std::map<unsigned, StationVoice> stationVoices_;
  SimKeyerPeer* keyerPeer_ = nullptr;
  bool keyerLinkOpen_ = false;
  std::vector<SimKeyerWrite> keyerBytes_;
  std::vector<std::string> keyerClosing_;
  std::vector<std::pair<KeyerLinkKind, std::string>> keyerLinks_;
  std::vector<RigConnection> rigConnections_;
  std::vector<RigTuning> rigTunings_;
  RigReading rig_;
  bool rigChanged_ = false;
  std::deque<std::pair<int64_t, RigReading>> rigScript_;
  struct TimedAction {
    int64_t dueNs;
    std::function<void()> action;
  };
  std::vector<TimedAction> actions_;
  unsigned seed_ = 12345;
  std::mt19937 random_{seed_};
  std::deque<unsigned> scriptedDraws_;
};

}  // namespace cwlog
