// The radio as the logger sees it: which of the eight bands a frequency lies in, which mode a
// mode of the radio is, where a band change or a mode key takes the radio, and the radio's
// readings taken over into the RadioState. The radio itself is read and tuned in the background
// by the machine (RigLink); nothing here waits for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rig_link.h"

namespace cwlog {

class Program;
struct DeviceSettings;
struct ProgramState;

// rigctld's port when the setting names none.
inline constexpr int kRigctldDefaultPort = 4532;

// The band 1..8 whose edges hold `hz`, or 0 when none does.
int BandOfFrequency(int64_t hz);
// The program's mode 1..3 for the name of a radio's mode: CW and CWR are CW, USB and LSB SB, FM
// FM; 0 for any other (the mode then stays).
int ModeOfRigMode(std::string_view name);
// The radio's mode for mode 1..3 at `hz`: "CW", "FM", and for SB the sideband the band uses
// ("LSB" below 10 MHz, "USB" above).
std::string RigModeFor(int mode, int64_t hz);
// Where the radio goes on a band it has not been on in this run: the band's usual CW segment.
int64_t CwSegmentFrequency(int band);

// The connection the settings name (`rig` a Hamlib model number, or "rigctld[:HOST[:PORT]]",
// with the device and speed of a radio on a serial line); none, with `error` saying why, for a
// setting that names none.
std::optional<RigConnection> RigConnectionOf(const DeviceSettings& devices, std::string* error);
// The radio in a few words for the notices: "rigctld localhost:4532", "radio model 3073".
std::string RadioLabel(const DeviceSettings& devices);

// Starts reading the radio the setup names, in OPERATING and TRAINING (a paper log typed in later
// was not made on the radio's present frequency); nothing without one.
void ConnectRadio(Program& program);

// What a reading asks of the main screen: the radio's band and mode to follow (0 when they stay),
// and whether the radio's frequency or state shown has changed.
struct RadioFollow {
  int band = 0;
  int mode = 0;
  bool shownChanged = false;
};
// Takes the newest reading of the radio, if one came, into the RadioState and says what the entry
// line should follow: a frequency in another band moves the band there, a mode of the program
// the mode. A radio that stopped answering keeps the band and mode.
RadioFollow TakeRadioReading(Program& program);

// After a band change (Alt+B, Alt+V) and a mode change by the operator: the radio is tuned to the
// band's last frequency in this run or its CW segment, and to the mode; nothing when no radio
// answers or the radio is only followed.
void TuneRadioToBand(Program& program);
void TuneRadioToMode(Program& program);

// The frequency a QSO logged now is made on: the radio's, while it answers and lies in the
// band of the entry line; 0 otherwise.
int64_t QsoFrequencyHz(const ProgramState& s);

// A frequency as the main screen shows it, in kHz with one decimal: "14025.3 kHz".
std::string FrequencyDisplayText(int64_t hz);

}  // namespace cwlog
