// The wait of a Morse unit: until an absolute edge of the monotonic clock, with the keys that come
// meanwhile handled at once, so that what the operator types shows while CW is sent. After each
// key the wait goes back to the same edge, so handling keys never stretches an element; the
// caller computes every edge from the start of the message and the unit lengths, so errors never
// add up either.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/machine.h"

namespace cwlog {

// A key that comes later than this before the edge is left waiting until the edge has passed, so
// that handling it cannot make the edge late. Reading a typed letter and showing it took 0.07 to
// 0.16 ms (median) and 0.2 to 0.4 ms (p99) in bench/wait_bench, and redrawing the partial matches
// for a call adds up to 0.07 ms; a key held over is handled right after the edge. At 48 WpM a key
// falls within the margin of an edge several times in a hundred, so the margin sets the tail of
// the time a typed letter takes to show while a message is keyed: in bench/keyer_bench its p99
// went from 1.1 ms with a 1 ms margin to 0.7 ms with this one, the edges as late as before.
inline constexpr int64_t kKeyBeforeEdgeMarginNs = 500'000;

// Returns at `edgeNs` (at once when it has passed). `handleKey` is called for each key that comes
// earlier than kKeyBeforeEdgeMarginNs before the edge, and must read exactly one key (with the
// scan code of an extended key) from the machine.
void WaitForEdge(Machine& machine, int64_t edgeNs, const std::function<void()>& handleKey);

}  // namespace cwlog
