// Delays on absolute deadlines of the monotonic clock. Each Delay extends the previous deadline
// when the caller comes back in time, so the work done between Morse units (key handling,
// drawing) does not stretch the units and errors do not add up over a long message; a caller that
// comes back late (after an idle wait for a key, say) starts a new chain from now.
#pragma once

#include <cstdint>
#include <string>

namespace cwlog {

class DeadlineClock {
 public:
  DeadlineClock();
  // Waits `ms` milliseconds measured from the last deadline, or from now if that lies more than a
  // few milliseconds in the past.
  void Delay(unsigned ms);
  // Starts a new chain of deadlines from now (after waiting for input, for example).
  void Restart();
  // Nanoseconds of the monotonic clock.
  static int64_t NowNs();

 private:
  int64_t deadlineNs_;
};

// Asks for real-time (FIFO) scheduling for the calling thread and, when granted, locks the
// program's memory as far as the limits allow; true when granted. Without the right to it the
// program simply runs at normal priority. Threads started afterwards inherit the scheduling.
bool RequestRealtimePriority();

}  // namespace cwlog
