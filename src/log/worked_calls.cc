#include "log/worked_calls.h"

namespace cwlog {

void ResetLogTotals(WorkedCallIndex& index, Clock& clock) {
  index.ForgetWorkedCalls();
  clock.lastQsoHourText = "24";
  clock.shownHour = 24;
}

}  // namespace cwlog
