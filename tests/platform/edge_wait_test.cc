#include "platform/edge_wait.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/sim_machine.h"

namespace cwlog {
namespace {

constexpr int64_t kMs = 1'000'000;

struct HandledKey {
  int64_t atNs;
  uint8_t code;
  uint8_t scan;
  bool operator==(const HandledKey&) const = default;
};

// Handles one key as the keyer will: reads it whole (an extended key is two codes) and notes when.
std::function<void()> Recorder(SimMachine& sim, std::vector<HandledKey>& handled) {
  return [&sim, &handled] {
    uint8_t code = sim.ReadKey();
    uint8_t scan = code == 0 ? sim.ReadKey() : 0;
    handled.push_back({sim.MonotonicNs(), code, scan});
  };
}

// A run of units of an odd length in nanoseconds, with keys due in the middle of them (two in one
// unit, an extended key among them): each key is handled at its due time, and every edge is
// reached exactly, however many keys came before it.
TEST(EdgeWaitTest, KeysInTheMiddleOfUnitsAreHandledAtOnceAndEdgesStayExact) {
  SimMachine sim;
  sim.Delay(3);
  constexpr int64_t kUnitNs = 52'173'913;  // 23 words per minute
  sim.TypeAt(10, "a");
  sim.TypeAt(60, "b");
  sim.PressAt(61, {0, 72});
  sim.TypeAt(200, "c");
  std::vector<HandledKey> handled;
  std::vector<int64_t> reached;
  int64_t startNs = sim.MonotonicNs();
  for (int k = 1; k <= 5; ++k) {
    WaitForEdge(sim, startNs + k * kUnitNs, Recorder(sim, handled));
    reached.push_back(sim.MonotonicNs());
  }
  EXPECT_EQ(handled,
            (std::vector<HandledKey>{
                {10 * kMs, 'a', 0}, {60 * kMs, 'b', 0}, {61 * kMs, 0, 72}, {200 * kMs, 'c', 0}}));
  std::vector<int64_t> edges;
  for (int k = 1; k <= 5; ++k) edges.push_back(startNs + k * kUnitNs);
  EXPECT_EQ(reached, edges);
}

// A key that comes too close before an edge waits until the edge has passed and is then handled
// at once by the next unit's wait; one just outside the margin is handled before the edge.
TEST(EdgeWaitTest, KeyTooCloseBeforeAnEdgeWaitsForTheEdge) {
  SimMachine sim;
  constexpr int64_t kEdgeNs = 60 * kMs + kKeyBeforeEdgeMarginNs - 1;  // just inside: key at 60
  sim.TypeAt(60, "x");
  sim.TypeAt(120, "y");  // exactly the margin before the second edge: handled before it
  std::vector<HandledKey> handled;
  WaitForEdge(sim, kEdgeNs, Recorder(sim, handled));
  EXPECT_EQ(sim.MonotonicNs(), kEdgeNs);
  EXPECT_TRUE(handled.empty());
  constexpr int64_t kSecondEdgeNs = 120 * kMs + kKeyBeforeEdgeMarginNs;
  WaitForEdge(sim, kSecondEdgeNs, Recorder(sim, handled));
  EXPECT_EQ(sim.MonotonicNs(), kSecondEdgeNs);
  EXPECT_EQ(handled, (std::vector<HandledKey>{{kEdgeNs, 'x', 0}, {120 * kMs, 'y', 0}}));
}

// An edge that has passed already returns at once, even with keys waiting (a late caller does
// not make the next edge later still).
TEST(EdgeWaitTest, PassedEdgeReturnsAtOnce) {
  SimMachine sim;
  sim.Type("z");
  sim.Delay(50);
  std::vector<HandledKey> handled;
  WaitForEdge(sim, 40 * kMs, Recorder(sim, handled));
  EXPECT_EQ(sim.nowMs(), 50);
  EXPECT_TRUE(handled.empty());
  EXPECT_TRUE(sim.KeyPressed());
}

}  // namespace
}  // namespace cwlog
