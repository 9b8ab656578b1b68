// The dupe judgement of the log: a QSO counted and judged against the index of calls (the
// WorkedCallIndex of core/worked_call_index.h, whose StampWorkedCall decides), and the reset of
// the index before the log is read back or judged again.
#pragma once

#include "core/program_state.h"

namespace cwlog {

// Removes every worked call from the index before the log is read back or judged again: what
// stays, in order, are the known calls, all never worked again. Also marks the last QSO hour as
// none ("24"). The counters follow the QSOs of the log (QsoLog) and need no reset.
void ResetLogTotals(WorkedCallIndex& index, Clock& clock);

}  // namespace cwlog
