// The index of calls at the size of a call database and a long contest: kept in order through
// calls put in at random places (so that its blocks fill and split), copied, reset; and its
// partial matches, which look only into the blocks that may hold the typed text, the same as a
// plain scan of every call.
#include "core/worked_call_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace cwlog {
namespace {

std::vector<std::string> Calls(const WorkedCallIndex& index) {
  std::vector<std::string> calls;
  index.ForEach([&calls](std::string_view call, uint16_t) { calls.emplace_back(call); });
  return calls;
}

// A call as a database has them: prefixes of one or two letters or a figure and a letter, a
// figure, a suffix of one to three letters, now and then a portable mark.
std::string RandomCall(std::mt19937& random) {
  static const char* const kPrefixes[] = {"K", "W", "N", "DL", "OK", "SP", "UA", "G", "2E", "9A"};
  std::string call = kPrefixes[random() % 10];
  call += static_cast<char>('0' + random() % 10);
  for (unsigned n = 1 + random() % 3; n > 0; --n) call += static_cast<char>('A' + random() % 26);
  if (random() % 20 == 0) call += "/P";
  return call;
}

struct IndexAndModel {
  WorkedCallIndex index;
  std::map<std::string, uint16_t> model;  // padded call -> minute of its last QSO
};

// 20,000 known calls read from a list, then 10,000 QSOs with calls of the same kind, about half
// of them new, stamped in their random order.
IndexAndModel LargeIndex() {
  IndexAndModel built;
  std::mt19937 random(20);
  std::vector<ShortString<10>> listed;
  for (int i = 0; i < 20000; ++i) listed.push_back(PadCall(RandomCall(random)));
  built.index.AddKnownCalls(listed);
  built.index.ForEach([&built](std::string_view call, uint16_t minute) {
    built.model[std::string(call)] = minute;
  });
  for (int i = 0; i < 10000; ++i) {
    ShortString<10> call = PadCall(RandomCall(random));
    auto minute = static_cast<uint16_t>(i % 1440);
    built.index.StampWorkedCall(call, minute, 5);
    built.model[call.str()] = minute;
  }
  return built;
}

TEST(WorkedCallIndexTest, CallsPutInAtRandomPlacesStayInOrderEachOnceWithTheirTimes) {
  IndexAndModel built = LargeIndex();
  const WorkedCallIndex& index = built.index;
  ASSERT_EQ(index.indexCount(), static_cast<int>(built.model.size()));
  std::vector<std::string> expected;
  for (const auto& [call, minute] : built.model) expected.push_back(call);
  EXPECT_EQ(Calls(index), expected);
  // Looked up by text and by position alike.
  int position = 0;
  for (const auto& [call, minute] : built.model) {
    ++position;
    if (position % 997 != 0) continue;
    uint16_t found = 0;
    ASSERT_TRUE(index.LastWorked(ShortString<10>(call), &found)) << call;
    EXPECT_EQ(found, minute) << call;
    EXPECT_EQ(index.FindIndexEntry(ShortString<10>(call)), position) << call;
    EXPECT_EQ(index.IndexCall(position), call);
  }
  EXPECT_EQ(index.Search(PadCall("ZZZZ")).position, index.indexCount() + 1);
  EXPECT_EQ(index.Search(PadCall("0")).position, 1);

  // A copy is the index again, and stays so when the original changes.
  WorkedCallIndex copy = index;
  built.index.StampWorkedCall(PadCall("Q9NEW"), 1, 5);
  EXPECT_EQ(Calls(copy), expected);
  EXPECT_EQ(copy.FindIndexEntry(PadCall("Q9NEW")), 0);

  // The reset keeps the known calls, never worked again, and nothing else.
  built.index.ForgetWorkedCalls();
  WorkedCallIndex known;
  std::mt19937 random(20);
  std::vector<ShortString<10>> listed;
  for (int i = 0; i < 20000; ++i) listed.push_back(PadCall(RandomCall(random)));
  known.AddKnownCalls(listed);
  EXPECT_EQ(Calls(built.index), Calls(known));
  built.index.ForEach(
      [](std::string_view call, uint16_t minute) { EXPECT_EQ(minute, kNeverWorked) << call; });
}

// The calls that contain `text` by a look at every call.
std::vector<std::string> ScanMatches(const WorkedCallIndex& index, std::string_view text) {
  std::vector<std::string> matches;
  index.ForEach([&](std::string_view call, uint16_t) {
    if (call.find(text) != std::string_view::npos) matches.emplace_back(call);
  });
  return matches;
}

TEST(WorkedCallIndexTest, PartialMatchesAreThoseOfAPlainScanInTheSameOrder) {
  IndexAndModel built = LargeIndex();
  const WorkedCallIndex& index = built.index;
  const std::string someCall =
      built.model.begin()->first.substr(0, built.model.begin()->first.find(' '));
  // A few letters, a figure, a '/', one character, whole calls, texts that stand nowhere, a text
  // of one letter repeated (whose pairs are few), blanks.
  const std::vector<std::string> kTyped = {"DL", "K1", "1A",  "/P",  "9",    "2E",    "A",
                                           "P",  "ZZ", "QQQ", "AAA", "DL1A", "X/P",   someCall,
                                           "Q9", "0/", "W ",  " ",   "9A9",  "SP7ABC"};
  for (const std::string& typed : kTyped) {
    SCOPED_TRACE(typed);
    std::vector<std::string> all;
    index.ForEachMatch(typed, [&all](std::string_view call, uint16_t) {
      all.emplace_back(call);
      return true;
    });
    std::vector<std::string> scanned = ScanMatches(index, typed);
    EXPECT_EQ(all, scanned);
    // Stopped after 38, as the window does, they are the first 38 of the scan.
    std::vector<std::string> first;
    index.ForEachMatch(typed, [&first](std::string_view call, uint16_t) {
      first.emplace_back(call);
      return first.size() < 38;
    });
    scanned.resize(std::min<std::size_t>(scanned.size(), 38));
    EXPECT_EQ(first, scanned);
  }
}

}  // namespace
}  // namespace cwlog
