// The station file (StationFileName): seven short lines that keep a station's setup (own
// call; band, mode, run mode, keying port and dupes period; the sent exchange; the cut characters,
// speed step and PTT delay in delay counts; the timing factor; then the PTT delay in milliseconds
// and the AUTO-CQ pause in seconds as the operator set them; after them the devices and the
// pile-up of the training) from one run to the next, and the choice of the station at start-up,
// from the command line or from the station files in the directory. The first five lines are those
// of the first station files, which older readers know and which are read as they always were; a
// file of the five only keeps the default PTT delay and pause.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cwlog {

class Program;
struct DeviceOptions;
struct StationSetup;

// How many stations the list screen offers.
inline constexpr int kMaxListedStations = 8;

// A station name as the directory search and the command line give it: at most 10 characters,
// cut at the first '.', upper case as the names of the old file system were.
std::string StationName(std::string_view text);

// Chooses the station: the command-line argument (first 10 characters, cut at the first '.',
// upper case), else the only station file in the directory, else the operator's choice from the
// list screen of the first eight; then reads its station file, and the devices the command line
// names replace the ones it keeps (ApplyDeviceOptions). An argument that gives no usable name
// (empty once cut, or holding control characters) counts as no argument. Leaves `ownCall` empty
// and `settingsFound` 0 when no station was found. Alt+X on the list ends the program.
void ChooseStation(Program& program);

// The devices of the command line over the ones the setup holds: a radio given replaces the
// radio kept, with the device, speed and follow-only of the command line; the device or speed
// given alone, or follow-only, change the radio kept; a WinKeyer or cwdaemon given replaces the
// one kept and becomes the keying port. "none" removes the device (and leaves NONE as the port
// of a keyer removed).
void ApplyDeviceOptions(StationSetup& setup, const DeviceOptions& options);

// Reads the station file of `ownCall` into the setup and counts in `settingsFound` the six
// settings a complete file holds. A file that cannot be opened reads nothing; a read failure
// once it was opened ends the program. A file whose call (line 1 up to its first blank) holds a
// control character is not used: the operator is told so and acknowledges it with a key, and the
// setup stays as it was.
void ReadStationFile(Program& program);

// The lines of the station file for the current setup: the seven lines of the settings, then one
// line "LABEL : VALUE" for each device of the setup that is set (the radio, its device, speed and
// follow-only, the WinKeyer, cwdaemon, an outside keyer as the port), and the pile-up's line
// ("Pile-up : 5 NOISE 3 QSB QRN QRM LIDS") unless the pile-up is as a new station has it
// (activity 0, the default conditions); a reader that knows only the seven lines passes over them.
std::vector<std::string> StationFileLines(const StationSetup& setup);

// Writes the station file of `ownCall` in one rewrite, so that a crash leaves the old file or the
// new one. A failure is ignored: the confirmed setup and the quit that call this go on as if it
// had been written.
void WriteStationFile(Program& program);

}  // namespace cwlog
