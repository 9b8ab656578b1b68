// The exports of the log from inside the program (LogExport writes them): from the main screen
// with the export key, Alt+R, and at the quit after the summary. Both write the Cabrillo and the
// ADIF file of the log as it stands on disk.
#pragma once

#include <string>

namespace cwlog {

class Program;

// Alt+R: writes both files and tells in the partial-match window what was written (the QSO
// count and the files), which lines of the log were left out, or what failed; the next key
// (which does nothing else) brings the window back. The main screen stays as it is.
void ExportFromMainScreen(Program& program);

// The quit's export: writes both files and returns what was written, or what failed, in lines
// for the terminal once the program has ended. A failure does not stop the quit: the log is whole
// and can be exported again with cwlog --export.
std::string ExportAtQuit(Program& program);

}  // namespace cwlog
