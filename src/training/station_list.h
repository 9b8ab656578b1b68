// The calls the program knows before any QSO: the station list file and a list of known calls in
// the Super Check Partial format read into the worked-call index as never-worked entries, and the
// check-call panel (Alt+D) that lists the QSOs already logged with the call being typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/short_string.h"

namespace cwlog {

class Program;

inline constexpr std::string_view kStationListFile = "Stns.lst";
// The list of known calls in the Super Check Partial format, in the current directory.
inline constexpr std::string_view kSuperCheckPartialFile = "MASTER.SCP";

// The call a line of a Super Check Partial file holds, filled with blanks to 10 characters: the
// line up to its first blank or control character, cut to 10 characters, in capitals. A comment
// ('#' first), the file's version ("VER" and the eight figures of its date) and a line that
// begins with a blank hold none.
std::optional<ShortString<10>> SuperCheckPartialCall(std::string_view line);

// Adds the known calls to the worked-call index, never worked: every line of the station list
// file (its first 10 characters in capitals, control characters as blanks, filled with blanks)
// and the calls of the Super Check Partial file, MASTER.SCP in the current directory or the file
// the command line names in its place (--known-calls). Then the whole index is sorted and entries
// that agree in their first 8 characters are merged, so a call on both lists is there once. A
// list that is missing (or may not be read) adds nothing; a named file that cannot be read is
// told of at the start (knownCalls.problem); a read error of a list in the current directory ends
// the program. Reading the lists again when neither file has changed since leaves the index as
// it is, without reading them.
void LoadStationList(Program& program);

// The start's notice of the known calls: how many were loaded and from which files, and why a
// file the command line named could not be read; empty when no list was there.
std::string KnownCallsNotice(Program& program);

// Draws the panel on the right of the screen with the QSOs in memory whose call agrees with the
// call entry in its first 8 characters, in log order; clears callChanged and helpShown.
void CheckCall(Program& program);

}  // namespace cwlog
