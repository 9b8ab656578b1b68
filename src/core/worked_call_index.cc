#include "core/worked_call_index.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace cwlog {
namespace {

constexpr std::size_t kCallWidth = 10;
// A block holds up to this many calls; a full one that takes another splits in two halves.
constexpr std::size_t kBlockCalls = 64;
// Calls that agree in this many characters are one station for the station list.
constexpr std::size_t kMergeWidth = 8;

// The characters of the pairs a block knows: the 26 letters, the 10 figures, '/' and, as one,
// every other character (the blank among them).
constexpr int kCharacterClasses = 38;
constexpr int kPairs = kCharacterClasses * kCharacterClasses;
constexpr std::size_t kPairWords = (kPairs + 63) / 64;

int CharacterClass(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= '0' && c <= '9') return 26 + (c - '0');
  if (c == '/') return 36;
  return 37;
}

int Pair(char first, char second) {
  return CharacterClass(first) * kCharacterClasses + CharacterClass(second);
}

// An entry's stamp: bit 15 marks a known call (one a reset keeps), the rest the minute of its
// last QSO, kUnworked for none.
constexpr uint16_t kKnown = 0x8000;
constexpr uint16_t kUnworked = 0x7FFF;

uint16_t Stamp(uint16_t minuteOfDay, bool known) {
  // Every minute from 1440 on is as old as never worked to the dupe judgement and is not shown:
  // the stamp keeps what fits.
  uint16_t minute =
      minuteOfDay == kNeverWorked ? kUnworked : std::min<uint16_t>(minuteOfDay, kUnworked - 1);
  return static_cast<uint16_t>(minute | (known ? kKnown : 0));
}

uint16_t MinuteOf(uint16_t stamp) {
  uint16_t minute = stamp & ~kKnown;
  return minute == kUnworked ? kNeverWorked : minute;
}

bool IsKnown(uint16_t stamp) { return (stamp & kKnown) != 0; }

// Makes room for one more element, growing by doubling as push_back would.
template <typename Vector>
void RoomForOneMore(Vector& v) {
  if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(16, 2 * v.size()));
}

struct Entry {
  std::array<char, kCallWidth> call;
  uint16_t stamp;

  std::string_view text() const { return {call.data(), call.size()}; }
};

Entry MakeEntry(const ShortString<10>& paddedCall, uint16_t stamp) {
  Entry entry;
  std::string_view text = paddedCall;
  entry.call.fill(' ');
  std::memcpy(entry.call.data(), text.data(), std::min(text.size(), kCallWidth));
  entry.stamp = stamp;
  return entry;
}

int Compare(const std::array<char, kCallWidth>& a, std::string_view b) {
  return std::string_view(a.data(), a.size()).compare(b);
}

}  // namespace

struct WorkedCallIndex::Block {
  std::size_t count = 0;
  // The pairs of characters the calls hold: next to each other, and with one character between.
  std::array<uint64_t, kPairWords> pairs{};
  std::array<uint64_t, kPairWords> gapPairs{};
  std::array<Entry, kBlockCalls> entries;

  static void Set(std::array<uint64_t, kPairWords>& bits, int pair) {
    bits[static_cast<std::size_t>(pair) / 64] |= uint64_t{1} << (pair % 64);
  }
  static bool Has(const std::array<uint64_t, kPairWords>& bits, int pair) {
    return (bits[static_cast<std::size_t>(pair) / 64] >> (pair % 64) & 1) != 0;
  }
  void Mark(const Entry& entry) {
    for (std::size_t i = 0; i + 1 < kCallWidth; ++i)
      Set(pairs, Pair(entry.call[i], entry.call[i + 1]));
    for (std::size_t i = 0; i + 2 < kCallWidth; ++i) {
      Set(gapPairs, Pair(entry.call[i], entry.call[i + 2]));
    }
  }
  void MarkAll() {
    pairs.fill(0);
    gapPairs.fill(0);
    for (std::size_t i = 0; i < count; ++i) Mark(entries[i]);
  }
  // Whether a call of the block may contain `text`: every pair of it is among the block's.
  bool MayHold(std::string_view text) const {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (!Has(pairs, Pair(text[i], text[i + 1]))) return false;
    }
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
      if (!Has(gapPairs, Pair(text[i], text[i + 2]))) return false;
    }
    return true;
  }
};

ShortString<10> PadCall(std::string_view call) {
  std::string padded(call.substr(0, kCallWidth));
  padded.resize(kCallWidth, ' ');
  return ShortString<10>(std::string_view(padded));
}

uint16_t MinutesSince(uint16_t now, uint16_t then) {
  constexpr int kMinutesPerDay = 1440;
  if (then >= kMinutesPerDay) return UINT16_MAX;
  return static_cast<uint16_t>((now - then + kMinutesPerDay) % kMinutesPerDay);
}

WorkedCallIndex::WorkedCallIndex() = default;
WorkedCallIndex::~WorkedCallIndex() = default;

WorkedCallIndex::WorkedCallIndex(const WorkedCallIndex& other)
    : firstCalls_(other.firstCalls_), count_(other.count_) {
  blocks_.reserve(other.blocks_.size());
  for (const auto& block : other.blocks_) blocks_.push_back(std::make_unique<Block>(*block));
}

WorkedCallIndex& WorkedCallIndex::operator=(const WorkedCallIndex& other) {
  if (this != &other) {
    WorkedCallIndex copy(other);
    blocks_.swap(copy.blocks_);
    firstCalls_.swap(copy.firstCalls_);
    count_ = copy.count_;
  }
  return *this;
}

WorkedCallIndex::Place WorkedCallIndex::Locate(const ShortString<10>& paddedCall) const {
  std::string_view key = paddedCall;
  // The last block whose first call does not sort after the key holds it, or would.
  auto after = std::upper_bound(firstCalls_.begin(), firstCalls_.end(), key,
                                [](std::string_view k, const std::array<char, kCallWidth>& first) {
                                  return Compare(first, k) > 0;
                                });
  Place place;
  if (after != firstCalls_.begin()) {
    place.block = static_cast<std::size_t>(after - firstCalls_.begin()) - 1;
  }
  if (blocks_.empty()) return place;
  const Block& block = *blocks_[place.block];
  const Entry* begin = block.entries.data();
  const Entry* end = begin + block.count;
  const Entry* at = std::lower_bound(
      begin, end, key, [](const Entry& e, std::string_view k) { return Compare(e.call, k) < 0; });
  place.slot = static_cast<std::size_t>(at - begin);
  place.found = at != end && Compare(at->call, key) == 0;
  return place;
}

WorkedCallIndex::Place WorkedCallIndex::PlaceOf(int position) const {
  auto rest = static_cast<std::size_t>(position - 1);
  Place place;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    if (rest < blocks_[b]->count) return {b, rest, true};
    rest -= blocks_[b]->count;
  }
  return place;
}

std::string_view WorkedCallIndex::IndexCall(int position) const {
  Place place = PlaceOf(position);
  if (!place.found) return {};
  return blocks_[place.block]->entries[place.slot].text();
}

uint16_t WorkedCallIndex::IndexTime(int position) const {
  Place place = PlaceOf(position);
  if (!place.found) return 0;
  return MinuteOf(blocks_[place.block]->entries[place.slot].stamp);
}

IndexPosition WorkedCallIndex::Search(const ShortString<10>& paddedCall) const {
  Place place = Locate(paddedCall);
  int position = 1;
  for (std::size_t b = 0; b < place.block && b < blocks_.size(); ++b) {
    position += static_cast<int>(blocks_[b]->count);
  }
  return {place.found, position + static_cast<int>(place.slot)};
}

bool WorkedCallIndex::LastWorked(const ShortString<10>& paddedCall, uint16_t* minuteOfDay) const {
  Place place = Locate(paddedCall);
  if (!place.found) return false;
  *minuteOfDay = MinuteOf(blocks_[place.block]->entries[place.slot].stamp);
  return true;
}

void WorkedCallIndex::InsertAt(Place place, const ShortString<10>& paddedCall, uint16_t stamp) {
  // Everything that may fail to allocate comes first, so that a shortage changes nothing.
  RoomForOneMore(blocks_);
  RoomForOneMore(firstCalls_);
  if (blocks_.empty()) {
    blocks_.push_back(std::make_unique<Block>());
    firstCalls_.push_back({});
    place = {};
  }
  if (blocks_[place.block]->count == kBlockCalls) {
    // The full block gives its later half to a new block after it.
    auto later = std::make_unique<Block>();
    Block& full = *blocks_[place.block];
    constexpr std::size_t kHalf = kBlockCalls / 2;
    later->count = kBlockCalls - kHalf;
    std::copy(full.entries.begin() + kHalf, full.entries.end(), later->entries.begin());
    full.count = kHalf;
    full.MarkAll();
    later->MarkAll();
    auto after = static_cast<std::ptrdiff_t>(place.block) + 1;
    firstCalls_.insert(firstCalls_.begin() + after, later->entries[0].call);
    blocks_.insert(blocks_.begin() + after, std::move(later));
    if (place.slot > kHalf) {
      ++place.block;
      place.slot -= kHalf;
    }
  }
  Block& block = *blocks_[place.block];
  Entry entry = MakeEntry(paddedCall, stamp);
  auto slot = static_cast<std::ptrdiff_t>(place.slot);
  auto end = static_cast<std::ptrdiff_t>(block.count);
  std::copy_backward(block.entries.begin() + slot, block.entries.begin() + end,
                     block.entries.begin() + end + 1);
  block.entries[place.slot] = entry;
  ++block.count;
  block.Mark(entry);
  if (place.slot == 0) firstCalls_[place.block] = entry.call;
  ++count_;
}

bool WorkedCallIndex::StampWorkedCall(const ShortString<10>& paddedCall, uint16_t nowMinuteOfDay,
                                      uint16_t dupesPeriod) {
  Place place = Locate(paddedCall);
  if (!place.found) {
    InsertAt(place, paddedCall, Stamp(nowMinuteOfDay, false));
    return true;
  }
  uint16_t& stamp = blocks_[place.block]->entries[place.slot].stamp;
  bool counts = MinutesSince(nowMinuteOfDay, MinuteOf(stamp)) >= dupesPeriod;
  // A dupe restarts the call's period as well.
  stamp = Stamp(nowMinuteOfDay, IsKnown(stamp));
  return counts;
}

bool WorkedCallIndex::InsertIndexEntry(const ShortString<10>& paddedCall, uint16_t minuteOfDay) {
  Place place = Locate(paddedCall);
  if (place.found) return false;
  InsertAt(place, paddedCall, Stamp(minuteOfDay, minuteOfDay == kNeverWorked));
  return true;
}

template <typename Entries>
void WorkedCallIndex::Build(const Entries& entries) {
  blocks_.clear();
  firstCalls_.clear();
  blocks_.reserve((entries.size() + kBlockCalls - 1) / kBlockCalls);
  firstCalls_.reserve(blocks_.capacity());
  for (std::size_t i = 0; i < entries.size(); i += kBlockCalls) {
    auto block = std::make_unique<Block>();
    block->count = std::min(kBlockCalls, entries.size() - i);
    std::copy(entries.begin() + static_cast<std::ptrdiff_t>(i),
              entries.begin() + static_cast<std::ptrdiff_t>(i + block->count),
              block->entries.begin());
    block->MarkAll();
    firstCalls_.push_back(block->entries[0].call);
    blocks_.push_back(std::move(block));
  }
  count_ = static_cast<int>(entries.size());
}

namespace {

// The entries of the blocks, in order.
template <typename Blocks>
std::vector<Entry> AllEntries(const Blocks& blocks, std::size_t count) {
  std::vector<Entry> entries;
  entries.reserve(count);
  for (const auto& block : blocks) {
    entries.insert(entries.end(), block->entries.begin(),
                   block->entries.begin() + static_cast<std::ptrdiff_t>(block->count));
  }
  return entries;
}

// The order of the index: plain character codes, as unsigned bytes.
bool EntryBefore(const Entry& a, const Entry& b) {
  return std::memcmp(a.call.data(), b.call.data(), kCallWidth) < 0;
}

}  // namespace

void WorkedCallIndex::AddKnownCalls(const std::vector<ShortString<10>>& paddedCalls) {
  std::vector<Entry> added;
  added.reserve(paddedCalls.size());
  for (const ShortString<10>& call : paddedCalls) {
    added.push_back(MakeEntry(call, Stamp(kNeverWorked, true)));
  }
  std::stable_sort(added.begin(), added.end(), EntryBefore);
  std::vector<Entry> held = AllEntries(blocks_, static_cast<std::size_t>(count_));
  std::vector<Entry> all;
  all.reserve(held.size() + added.size());
  // Of equal texts the one held comes first, as if the list had been put after the index and the
  // whole sorted keeping the order of equals.
  std::merge(held.begin(), held.end(), added.begin(), added.end(), std::back_inserter(all),
             EntryBefore);
  held.clear();
  held.shrink_to_fit();
  added.clear();
  added.shrink_to_fit();
  // Of a run of neighbours that agree in their first 8 characters only the last stays.
  std::vector<Entry> kept;
  kept.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    bool sameAsNext =
        i + 1 < all.size() &&
        std::equal(all[i].call.begin(), all[i].call.begin() + kMergeWidth, all[i + 1].call.begin());
    if (!sameAsNext) kept.push_back(all[i]);
  }
  all.clear();
  all.shrink_to_fit();
  Build(kept);
}

void WorkedCallIndex::ReplaceCalls(const std::vector<ShortString<10>>& paddedCalls) {
  Clear();
  std::vector<Entry> entries;
  for (const ShortString<10>& call : paddedCalls) {
    entries.push_back(MakeEntry(call, Stamp(kNeverWorked, true)));
  }
  std::stable_sort(entries.begin(), entries.end(), EntryBefore);
  Build(entries);
}

void WorkedCallIndex::ForgetWorkedCalls() {
  std::vector<Entry> kept;
  kept.reserve(static_cast<std::size_t>(count_));
  for (const auto& block : blocks_) {
    for (std::size_t i = 0; i < block->count; ++i) {
      const Entry& entry = block->entries[i];
      if (IsKnown(entry.stamp)) kept.push_back({entry.call, Stamp(kNeverWorked, true)});
    }
  }
  Build(kept);
}

void WorkedCallIndex::Clear() {
  blocks_.clear();
  firstCalls_.clear();
  count_ = 0;
}

void WorkedCallIndex::ForEachMatch(
    std::string_view text,
    const std::function<bool(std::string_view call, uint16_t minuteOfDay)>& visit) const {
  for (const auto& block : blocks_) {
    if (!block->MayHold(text)) continue;
    for (std::size_t i = 0; i < block->count; ++i) {
      const Entry& entry = block->entries[i];
      if (entry.text().find(text) == std::string_view::npos) continue;
      if (!visit(entry.text(), MinuteOf(entry.stamp))) return;
    }
  }
}

void WorkedCallIndex::ForEach(
    const std::function<void(std::string_view call, uint16_t minuteOfDay)>& visit) const {
  for (const auto& block : blocks_) {
    for (std::size_t i = 0; i < block->count; ++i) {
      visit(block->entries[i].text(), MinuteOf(block->entries[i].stamp));
    }
  }
}

}  // namespace cwlog
