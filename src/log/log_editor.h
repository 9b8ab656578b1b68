// The log editor: corrects logged QSOs in place in the area of the log window and rewrites the
// log from memory when it is left after a change.
#pragma once

namespace cwlog {

class Program;

// Not built yet: opens nothing.
void EditLog(Program& program);

}  // namespace cwlog
