/*
 * Handles keys until the edge is near, then sleeps out the rest with further keys left waiting.
 */
#include "platform/edge_wait.h"

namespace cwlog {

void WaitForEdge(Machine& machine, int64_t edgeNs, const std::function<void()>& handleKey) {
  while (machine.WaitForKeyUntil(edgeNs)) {
    if (edgeNs - machine.MonotonicNs() < kKeyBeforeEdgeMarginNs) {
      machine.WaitUntil(edgeNs);
      return;
    }
    handleKey();
  }
}

}  // namespace cwlog
