#include "platform/deadline_clock.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>

#include <cerrno>

namespace cwlog {
namespace {

// A caller this late was away (waiting for a key, say) rather than busy between two elements:
// catching up on the missed time would cut the next elements short, so the chain starts afresh.
constexpr int64_t kStaleDeadlineNs = 20 * kNsPerMs;
// Modest: enough to win over ordinary processes, below the audio thread and the kernel's own.
constexpr int kRealtimePriority = 10;

// Keeps page faults from stretching a Morse element. Pages are locked as they are first touched
// (MCL_ONFAULT) rather than all at once: locking every page of every library, and the whole
// reserved stack of every thread, would make the program several megabytes larger for pages it
// never uses. Future mappings are locked too only when the lock has no ceiling: under a finite
// RLIMIT_MEMLOCK an allocation past it would fail.
void LockMemory() {
  rlimit limit{};
  bool unlimited = getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY;
  int flags = MCL_CURRENT | MCL_ONFAULT;
  if (unlimited) flags |= MCL_FUTURE;
  mlockall(flags);  // best effort
}

}  // namespace

DeadlineClock::DeadlineClock() : deadlineNs_(NowNs()) {}

int64_t DeadlineClock::NextDeadlineNs(unsigned ms) {
  int64_t now = NowNs();
  if (now - deadlineNs_ > kStaleDeadlineNs) deadlineNs_ = now;
  deadlineNs_ += static_cast<int64_t>(ms) * kNsPerMs;
  return deadlineNs_;
}

void DeadlineClock::Restart() { deadlineNs_ = NowNs(); }

int64_t DeadlineClock::NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

void DeadlineClock::SleepUntilNs(int64_t deadlineNs) {
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(deadlineNs / kNsPerSecond);
  deadline.tv_nsec = static_cast<long>(deadlineNs % kNsPerSecond);
  // An absolute deadline survives a signal: the sleep simply resumes towards the same instant.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

bool RequestRealtimePriority() {
  sched_param param{};
  param.sched_priority = kRealtimePriority;
  // 0 is the calling thread; without CAP_SYS_NICE or an RLIMIT_RTPRIO this fails with EPERM.
  if (sched_setscheduler(0, SCHED_FIFO, &param) != 0) return false;
  static bool locked = false;
  if (!locked) LockMemory();
  locked = true;
  return true;
}

void LeaveRealtimePriority() {
  sched_param param{};
  sched_setscheduler(0, SCHED_OTHER, &param);
}

}  // namespace cwlog
