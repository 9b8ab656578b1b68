// Undoing the most recent logging: the last QSO of the log deleted and set aside, and the QSO set
// aside restored at the end of the log.
#pragma once

namespace cwlog {

class Program;

// Not built yet: deletes nothing.
void DeleteLastQso(Program& program);
// Not built yet: restores nothing.
void RestoreLastQso(Program& program);

}  // namespace cwlog
