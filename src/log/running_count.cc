#include "log/running_count.h"

#include <string>

namespace cwlog {
namespace {

constexpr int64_t kShowIntervalNs = 20'000'000;

}  // namespace

RunningCount::RunningCount(Machine& machine, int left, int top, int right, int bottom,
                           bool discardKeys)
    : machine_(machine),
      left_(left),
      top_(top),
      right_(right),
      bottom_(bottom),
      discardKeys_(discardKeys),
      nextShowNs_(machine.MonotonicNs() + kShowIntervalNs) {}

void RunningCount::Show(std::size_t count) {
  Console& console = machine_.console();
  console.Window(left_, top_, right_, bottom_);
  std::string text = std::to_string(count);
  console.Write(std::string(text.size() < 4 ? 4 - text.size() : 0, ' ') + text);
  // Looking for a key shows the screen, so the count reaches the terminal.
  if (discardKeys_) {
    while (machine_.KeyPressed()) machine_.ReadKey();
  } else {
    machine_.KeyPressed();
  }
  nextShowNs_ = machine_.MonotonicNs() + kShowIntervalNs;
}

}  // namespace cwlog
