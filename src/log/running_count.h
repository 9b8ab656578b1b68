// The running count of a long pass over the log (" Reading log:", "Rewriting Log:"): drawn right
// aligned in four columns of its window and shown on the terminal at most once every 20 ms, and
// once more at the end. Drawing and showing it for every QSO cost more than the pass itself, and
// nobody reads a count that changes faster.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/machine.h"

namespace cwlog {

class RunningCount {
 public:
  // The count stands in the window `left`..`right`, `top`..`bottom` (screen columns and rows).
  // With `discardKeys` the keys typed meanwhile are thrown away each time it is shown, so that
  // they do not act once the pass is over.
  RunningCount(Machine& machine, int left, int top, int right, int bottom, bool discardKeys);
  // The count is now `count`: drawn and shown when the last showing is 20 ms ago.
  void Count(std::size_t count) {
    if (machine_.MonotonicNs() >= nextShowNs_) Show(count);
  }
  // The pass is over: the last count is drawn and shown.
  void End(std::size_t count) { Show(count); }

 private:
  void Show(std::size_t count);

  Machine& machine_;
  int left_, top_, right_, bottom_;
  bool discardKeys_;
  int64_t nextShowNs_;
};

}  // namespace cwlog
