// The one interface between the program and the outside world. Everything the logger asks of the
// operating system (screen, keyboard, time, sound, the keying line, files, memory, randomness and
// the command line) goes through a Machine, so that every behaviour can be run on the simulated
// machine of the tests as well as on the real Linux one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/band_sound.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyer_link.h"
#include "platform/rig_link.h"

namespace cwlog {

struct ClockTime {
  int hour = 0;        // 0..23
  int minute = 0;      // 0..59
  int second = 0;      // 0..59
  int hundredths = 0;  // 0..99
};

struct CalendarDate {
  int year = 2002;
  int month = 8;  // 1..12
  int day = 2;    // 1..31
};

// Keying ports by their index in the station setup: COM1..COM4, LPT1, LPT2, NONE, and the keyers
// outside the program, which time the Morse themselves: a WinKeyer and cwdaemon.
inline constexpr int kPortCom1 = 1;
inline constexpr int kPortLpt1 = 5;
inline constexpr int kPortNone = 7;
inline constexpr int kPortWinkey = 8;
inline constexpr int kPortCwdaemon = 9;

class Machine {
 public:
  virtual ~Machine() = default;

  // The 80x25 text screen. Drawing only changes the cell buffer; an implementation shows it
  // whenever the program is about to wait (a key test, a key read, a delay or any other wait).
  Console& console() { return console_; }

  // True when a key is waiting. Never waits; the program polls it while it keys Morse.
  virtual bool KeyPressed() = 0;
  // Returns the next key, waiting for one: a character code, or 0 followed (on the next call) by
  // the extended scan code of a key that has no character.
  virtual uint8_t ReadKey() = 0;

  // Nanoseconds of a monotonic clock, which the waits below take their deadlines on. It has
  // nothing to do with the time of day and never jumps.
  virtual int64_t MonotonicNs() = 0;
  // Shows the screen, then waits until the monotonic time `deadlineNs` or until a key is
  // waiting, whichever comes first. True when a key is waiting (also one that was waiting
  // already); false only once the deadline has passed. Input that does not make a key yet (the
  // start of an escape sequence), a resize of the terminal and the like do not end the wait.
  virtual bool WaitForKeyUntil(int64_t deadlineNs) = 0;
  // Shows the screen, then waits until the monotonic time `deadlineNs` (at once when it has
  // passed). Keys that come meanwhile wait to be read.
  virtual void WaitUntil(int64_t deadlineNs) = 0;
  // The monotonic time at which the time of day next turns to a new second, a little after the
  // turn so that TimeOfDay then reads the new second: the one wake-up a second of a clock display.
  virtual int64_t NextSecondNs() = 0;

  // Nanoseconds of a clock that nothing sets, steps or slews (the machine's own oscillator),
  // against which the start-up calibration measures how long the waits really take. Unlike the
  // time of day it cannot jump while it is read.
  virtual int64_t ReferenceNs() = 0;

  // Waits `counts` delay counts (nominally milliseconds). Successive delays are laid end to end on
  // absolute deadlines, so work done between them does not stretch a Morse element.
  virtual void Delay(unsigned counts) = 0;

  // The time of day and the date in UTC, which QSOs are stamped with.
  virtual ClockTime TimeOfDay() = 0;
  virtual CalendarDate Today() = 0;

  // The sidetone: a tone at `hz` until ToneOff. The sound runs only from shortly before it is
  // needed until about a second after the last tone: PrepareTone (when PTT goes on) gets it
  // going, so that the first tone starts on time; the first ToneOn does that too.
  virtual void PrepareTone() = 0;
  virtual void ToneOn(unsigned hz) = 0;
  virtual void ToneOff() = 0;
  // The tone of a simulated caller in training: the same sound as the sidetone, with the same
  // click-free rise and fall, at the caller's own pitch; only the keying trace tells the two apart.
  // It never sounds together with the sidetone (the caller answers when nothing is keyed).
  virtual void CallerToneOn(unsigned hz) = 0;
  virtual void CallerToneOff() = 0;
  // The stations of a pile-up, numbered from 1 in the run: each its own tone at its pitch,
  // strength and fading, with the same click-free rise and fall, all mixed with the sidetone and
  // the band. Only the edges are handed over; the mixing runs on the audio side, so it never
  // holds up a keying edge or a key.
  virtual void StationToneOn(unsigned station, const StationVoice& voice) = 0;
  virtual void StationToneOff(unsigned station) = 0;
  // The band of a pile-up (noise, static) from now on, sounding for as long as it is not silent;
  // BandSound{} ends it.
  virtual void SetBandSound(const BandSound& band) = 0;

  // The keying register of the chosen keying port (1..7). For a serial port the value's bit 0 is
  // the key line (DTR) and bit 1 PTT (RTS); for a parallel port the value is the control
  // register. SelectKeyingPort returns false when no device stands behind the port (NONE, or a
  // device that cannot be opened, which also leaves a notice); reads and writes then reach no
  // device and a read gives 0 (a keying trace still records the writes to a COM or LPT port).
  virtual bool SelectKeyingPort(int port) = 0;
  virtual uint8_t ReadKeyingRegister() = 0;
  // False when the device failed at this write (a USB adapter pulled out): it leaves a notice,
  // the machine lets go of the device as far as it still can (key up and PTT off) and later
  // writes reach no device. True otherwise, also when no device stands behind the port.
  virtual bool WriteKeyingRegister(uint8_t value) = 0;
  // The value that leaves the transmitter unkeyed with PTT off. The machine writes it when the
  // program ends, by whatever way (a signal or a closed terminal included), so the transmitter is
  // never left keyed.
  virtual void SetKeyingIdleValue(uint8_t value) = 0;
  // Told when the keyer begins to time Morse (PTT on, a training caller's answer) and when it
  // stops (PTT off, the answer over). Meanwhile the machine may run the program at real-time
  // priority, so that a busy machine does not stretch an element; the program's file work (the
  // log, the summary) comes outside that time and runs at normal priority.
  virtual void SetKeyingInProgress(bool keying) = 0;

  // A keyer outside the program (KeyerLink): a WinKeyer on a serial line or cwdaemon over UDP.
  // OpenKeyerLink lets go of the link open before; false when the new one cannot be opened,
  // which leaves a notice. SendToKeyer writes at once (false when the link failed, leaving a
  // notice); ReceiveFromKeyer takes what has come and never waits. Without a link nothing is
  // sent and nothing comes. The closing writes (on UDP each one datagram) are made when the link
  // is let go of, by whatever way the program ends, so that the keyer is left stopped and unkeyed.
  virtual bool OpenKeyerLink(KeyerLinkKind kind, const std::string& address) = 0;
  virtual bool SendToKeyer(std::string_view bytes) = 0;
  virtual std::string ReceiveFromKeyer() = 0;
  virtual void SetKeyerClosing(std::vector<std::string> writes) = 0;

  // The radio (RigLink): ConnectRig starts reading it in the background, in place of any radio
  // connected before; TakeRigReading gives the newest reading since the last call, or none, and
  // TuneRig hands it a setting. Neither waits for the radio.
  virtual void ConnectRig(const RigConnection& connection) = 0;
  virtual std::optional<RigReading> TakeRigReading() = 0;
  virtual void TuneRig(const RigTuning& tuning) = 0;

  // Files of the current directory.
  virtual Files& files() = 0;

  // Bytes of dynamic memory that the program could still allocate.
  virtual std::size_t FreeMemory() = 0;
  // Hands memory that the program has freed back to the system, after a phase that needed much of
  // it for a moment (reading back a long log), so that a long contest runs in what it keeps.
  virtual void ReleaseFreedMemory() = 0;

  // A uniform whole number 0..n-1 (0 when n is 0) from a generator seeded from the clock.
  virtual unsigned Random(unsigned n) = 0;
  // Seeds the generator of Random afresh from the clock.
  virtual void SeedRandom() = 0;

  // The first command-line argument that is not an option: the station to start with.
  virtual std::optional<std::string> StationArgument() = 0;
  // The file of known calls in the Super Check Partial format that the command line names
  // (--known-calls), a path anywhere; none when it names none.
  virtual std::optional<std::string> KnownCallsArgument() = 0;
  // The pile-up activity 0..9 asked for on the command line, if any.
  virtual std::optional<uint8_t> PileUpArgument() = 0;

  // One-line notices about missing devices (no sound card, a keying port that cannot be opened)
  // gathered since the last call; the program shows them to the operator.
  std::vector<std::string> TakeNotices() {
    CollectNotices();
    std::vector<std::string> taken;
    taken.swap(notices_);
    return taken;
  }

  // Adds a notice about a device; the program's own too, for a device that answers its protocol
  // wrongly or not at all (a keyer that does not answer its opening).
  void AddNotice(std::string notice) { notices_.push_back(std::move(notice)); }

 protected:
  // Called by TakeNotices first: adds the notices of devices that are set up in the background
  // (the sound card), as far as they are known by now.
  virtual void CollectNotices() {}

 private:
  Console console_;
  std::vector<std::string> notices_;
};

// How the program ends: thrown from wherever it decides to stop and caught in main (or by a test),
// so that the terminal is restored on one path. `code` is the process exit code; a non-empty
// `message` is printed after the terminal is restored.
struct ProgramExit {
  int code = 0;
  std::string message;
};

}  // namespace cwlog
