// The calls the program knows before any QSO: the station list file read into the worked-call
// index as never-worked entries, and the check-call panel (Alt+D) that lists the QSOs already
// logged with the call being typed.
#pragma once

#include <string_view>

namespace cwlog {

class Program;

inline constexpr std::string_view kStationListFile = "Stns.lst";

// Adds every line of the station list file to the worked-call index (first 10 characters, filled
// with blanks, never worked), then sorts the whole index and merges entries that agree in their
// first 8 characters. A missing file leaves the index as it is; a full index or short memory
// skips the remaining lines silently. A read error other than a missing file ends the program.
void LoadStationList(Program& program);

// Draws the panel on the right of the screen with the QSOs in memory whose call agrees with the
// call entry in its first 8 characters, in log order; clears callChanged and helpShown.
void CheckCall(Program& program);

}  // namespace cwlog
