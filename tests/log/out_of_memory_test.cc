// The machine's memory running out while a QSO is logged: an allocation fails at each point of
// logging in turn, and whatever failed the program ends with a message that names the QSO, the
// log on disk is whole (as it was, or with the QSO's line).
//
// The test binary's allocations go through the operator new below, which fails the allocation a
// test asks for; no other test arms it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "log/correction_fixture.h"
#include "log/logging.h"

namespace {

// Allocations still to succeed before one fails; negative: none fails.
long allocationsBeforeFailure = -1;

void* Allocate(std::size_t size) {
  if (allocationsBeforeFailure == 0) {
    allocationsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The forms that return null (std::stable_sort's buffer asks for one) come from the same heap, so
// that the operator delete below frees every block.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace cwlog {
namespace {

TEST(OutOfMemoryTest, AQsoLoggedAsTheMemoryRunsOutIsOnDiskOrNamedAndTheLogIsWhole) {
  const std::string line = "AUG.02.2002  144  CW  12:05:00  Q2CCC      006 044   000 007";
  for (long failing = 0;; ++failing) {
    SCOPED_TRACE(failing);
    Station station;
    station.Log("Q2AAA", "5", 12, 0);
    station.Log("Q2BBB", "6", 12, 1);
    const std::string before = station.LogBytes();
    const int qsos = station.s.log.qsos.qsoCount();
    allocationsBeforeFailure = failing;
    bool ended = false;
    try {
      station.Log("Q2CCC", "7", 12, 5);
    } catch (const ProgramExit& exit) {
      ended = true;
      EXPECT_EQ(exit.code, 1);
      EXPECT_NE(exit.message.find("memory ran out"), std::string::npos) << exit.message;
      EXPECT_NE(exit.message.find(line), std::string::npos) << exit.message;
    }
    const bool failed = allocationsBeforeFailure < 0;
    allocationsBeforeFailure = -1;
    const std::string after = station.LogBytes();
    const bool written = after == before + line + "   1\r\n";
    EXPECT_TRUE(after == before || written) << after;
    EXPECT_GE(station.s.log.qsos.qsoCount(), written ? qsos + 1 : qsos);
    if (!failed) {
      // The count ran past the allocations logging makes: the QSO went in as ever.
      EXPECT_FALSE(ended);
      EXPECT_TRUE(written);
      break;
    }
    EXPECT_TRUE(ended || written) << "a failure that the program went on from";
  }
}

}  // namespace
}  // namespace cwlog
