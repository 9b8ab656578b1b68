// Deadlines on the monotonic clock. Each deadline extends the previous one when the caller comes
// back in time, so the work done between Morse units (key handling, drawing) does not stretch the
// units and errors do not add up over a long message; a caller that comes back late (after an
// idle wait for a key, say) starts a new chain from now.
#pragma once

#include <cstdint>

namespace cwlog {

inline constexpr int64_t kNsPerSecond = 1'000'000'000;
inline constexpr int64_t kNsPerMs = 1'000'000;

class DeadlineClock {
 public:
  DeadlineClock();
  // The deadline `ms` milliseconds after the last one, or after now if that lies more than a few
  // milliseconds in the past; it becomes the last deadline.
  int64_t NextDeadlineNs(unsigned ms);
  // Starts a new chain of deadlines from now (after waiting for input, for example).
  void Restart();
  // Nanoseconds of the monotonic clock.
  static int64_t NowNs();
  // Sleeps until the monotonic time `deadlineNs`, through any signal, watching nothing else.
  static void SleepUntilNs(int64_t deadlineNs);

 private:
  int64_t deadlineNs_;
};

// Asks for real-time (FIFO) scheduling for the calling thread and, when granted for the first
// time, locks the program's memory as far as the limits allow; true when granted. Without the
// right to it the program simply runs at normal priority. Threads started afterwards inherit the
// scheduling.
bool RequestRealtimePriority();
// Puts the calling thread back to normal scheduling.
void LeaveRealtimePriority();

}  // namespace cwlog
