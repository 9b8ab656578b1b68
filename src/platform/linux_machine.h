// The real machine: the terminal for screen and keyboard, the sound card for the sidetone, a
// serial or parallel port for the keying line, the files of the current directory, and the
// clocks of Linux. The time of day and the date are UTC, whatever the time zone is set to.
//
// Waiting. Every wait (a key wait, a delay, a wait until a deadline) is one ppoll on the terminal
// and the signal pipe with a nanosecond timeout towards an absolute deadline of the monotonic
// clock; inside it the input is read into the key decoder as it comes (held-back escape bytes are
// settled when their time is up), a resize is drawn and an ending signal ends the program, so a
// wait returns only at its deadline or, when it waits for a key, the moment a key results.
//
// Signals. SIGTERM and SIGHUP end the program: their handler only notes the signal and wakes the
// main thread through a pipe, and the wait it is in (or the next key test) throws ProgramExit with
// code 128 + the signal number, so the terminal is restored and the keying line released on the
// program's one exit path rather than inside a handler. Should a second such signal arrive before
// the main thread got to the first, the handler releases the keying line and restores the
// terminal modes itself (ioctl, write and tcsetattr only) and ends the process with _exit. SIGINT,
// SIGQUIT and SIGTSTP are ignored, and so is SIGPIPE (a write to a pipe whose reader has gone
// fails with EPIPE instead); in raw mode the keys that would raise them (Ctrl+C, Ctrl+\,
// Ctrl+Z) arrive as characters. SIGWINCH makes the screen take the new terminal size; while it is
// too small for the screen, every key but Esc is dropped before the program can read it. A terminal
// that goes away (end of input, EIO or a hang-up on standard input) ends the program with
// ProgramExit code 1.
//
// Only one LinuxMachine may exist at a time: it owns the process's terminal and signal handlers.
#pragma once

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/deadline_clock.h"
#include "platform/key_decoder.h"
#include "platform/keyer_link.h"
#include "platform/keying_device.h"
#include "platform/keying_trace.h"
#include "platform/machine.h"
#include "platform/rig_link.h"
#include "platform/terminal_screen.h"
#include "platform/tone.h"

namespace cwlog {

struct LinuxMachineOptions {
  // The station named on the command line.
  std::optional<std::string> stationArgument;
  // The file of known calls the command line names (--known-calls).
  std::optional<std::string> knownCallsPath;
  // The pile-up activity asked for on the command line.
  std::optional<uint8_t> pileUpArgument;
  KeyingDevicePaths keyingDevicePaths;
  // Ask for real-time scheduling while Morse is keyed (SetKeyingInProgress), so that Morse
  // elements keep their length on a machine whose processors are all busy.
  bool realtimePriority = false;
  // The ALSA playback device of the sidetone.
  std::string audioDevice = "default";
  // Without sound no device is opened and the tone is silent.
  bool sound = true;
  // When not empty, the keying trace is appended to this file (KeyingTrace).
  std::string traceKeyingPath;
};

class LinuxMachine : public Machine {
 public:
  // Takes over the terminal; throws ProgramExit when there is none to use or the keying trace
  // cannot be opened.
  explicit LinuxMachine(LinuxMachineOptions options);
  // Writes the keying idle value, releases the keying line and the sound, and restores the
  // terminal.
  ~LinuxMachine() override;

  bool KeyPressed() override;
  uint8_t ReadKey() override;
  int64_t MonotonicNs() override { return DeadlineClock::NowNs(); }
  int64_t ReferenceNs() override;
  bool WaitForKeyUntil(int64_t deadlineNs) override;
  void WaitUntil(int64_t deadlineNs) override;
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
  void SetBandSound(const BandSound& band) override;
  bool SelectKeyingPort(int port) override;
  uint8_t ReadKeyingRegister() override;
  bool WriteKeyingRegister(uint8_t value) override;
  void SetKeyingIdleValue(uint8_t value) override;
  bool OpenKeyerLink(KeyerLinkKind kind, const std::string& address) override;
  bool SendToKeyer(std::string_view bytes) override;
  std::string ReceiveFromKeyer() override;
  void SetKeyerClosing(std::vector<std::string> writes) override;
  void ConnectRig(const RigConnection& connection) override;
  std::optional<RigReading> TakeRigReading() override;
  void TuneRig(const RigTuning& tuning) override;
  // At real-time priority from the start of the keying to its end, when it is asked for and
  // granted.
  void SetKeyingInProgress(bool keying) override;
  Files& files() override { return files_; }
  std::size_t FreeMemory() override;
  void ReleaseFreedMemory() override;
  unsigned Random(unsigned n) override;
  void SeedRandom() override;
  std::optional<std::string> StationArgument() override { return options_.stationArgument; }
  std::optional<std::string> KnownCallsArgument() override { return options_.knownCallsPath; }
  std::optional<uint8_t> PileUpArgument() override { return options_.pileUpArgument; }

  // For the key test: shows the screen, waits for input and returns what the decoder made of it,
  // piece by piece (KeyDecoder::Piece), at least one piece: keys, and sequences it dropped. The
  // keys are taken with their pieces; none of them is left to be read as a key.
  std::vector<KeyDecoder::Piece> WaitForInputPieces();

 private:
  void CollectNotices() override;

  // Shows the console after handling the signals that came in.
  void Show();
  // Handles the signals noted by the handler: a resize, or the end of the program.
  void HandleSignals();
  // Waits until the monotonic time `untilNs` at the latest (not at all when it has passed) for
  // terminal input or a signal, or until held-back bytes of the decoder are due; feeds what came
  // to the decoder, settles held-back bytes whose time is up and handles the signals.
  void ReadInput(int64_t untilNs);
  // The time by which ReadInput must be back for the decoder: the deadline of held-back bytes.
  int64_t DecoderDeadlineNs() const;
  // A failed read or write of the keying device becomes one notice for the operator, and the
  // device is let go of. True when it failed.
  bool PassOnKeyingNotice();
  // The sidetone and the caller's tone as the trace sees them: a line for each change.
  void TraceTone(unsigned hz);
  void TraceCallerTone(unsigned hz);
  // A station's tone on at `hz`, or off (0): "station N HZ" or "station N off".
  void TraceStation(unsigned station, unsigned hz);
  // A failed write or read of the keyer link becomes a notice for the operator.
  void PassOnKeyerNotice();
  // Makes the link's closing writes (traced) and lets go of it.
  void CloseKeyerLink();
  // The trace records register writes for COM and LPT ports, with or without a device.
  bool TracesRegister() const { return trace_ && keyingPort_ >= 1 && keyingPort_ < kPortNone; }

  LinuxMachineOptions options_;
  Files files_;
  std::mt19937 random_;
  std::unique_ptr<TerminalScreen> screen_;
  KeyDecoder decoder_;
  DeadlineClock clock_;
  std::unique_ptr<Tone> tone_;
  // Until when the first TakeNotices waits for the sound device's outcome.
  int64_t soundNoticeWaitNs_;
  std::unique_ptr<KeyingDevice> keying_;
  int keyingPort_ = kPortNone;
  // Why the port chosen last cannot be opened, until the notices are taken: a port chosen again
  // in the setup dialog replaces the notice of the one before, which is no longer used.
  std::string keyingPortNotice_;
  uint8_t keyingIdleValue_ = 0;
  std::unique_ptr<KeyerLink> keyerLink_;
  std::vector<std::string> keyerClosing_;
  std::unique_ptr<RigLink> rig_;
  // Real-time priority may be had (it was asked for, and granted when tried at the start), and
  // whether the program runs at it now.
  bool realtimeAllowed_ = false;
  bool realtimeNow_ = false;
  std::unique_ptr<KeyingTrace> trace_;
  unsigned tracedToneHz_ = 0;  // 0: off
  unsigned tracedCallerHz_ = 0;
  std::vector<unsigned> soundingStations_;  // the stations whose tone is on
};

}  // namespace cwlog
