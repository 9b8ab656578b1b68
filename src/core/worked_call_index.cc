#include "core/worked_call_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>

namespace cwlog {
namespace {

constexpr std::size_t kCallWidth = 10;
// A block holds up to this many calls; a full one that takes another splits in two halves. Its
// pairs of characters cost about 3 bytes a call at this size, and a block that may hold a typed
// text is looked through in well under a microsecond.
constexpr std::size_t kBlockCalls = 128;
// Calls that agree in this many characters are one station for the station list.
constexpr std::size_t kMergeWidth = 8;

// The characters of the pairs a block knows: the 26 letters, the 10 figures, '/' and, as one,
// every other character (the blank among them).
constexpr int kCharacterClasses = 38;
constexpr int kPairs = kCharacterClasses * kCharacterClasses;
constexpr std::size_t kPairWords = (kPairs + 63) / 64;

constexpr std::array<uint8_t, 256> kCharacterClass = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    int value = 37;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    if (c >= '0' && c <= '9') value = 26 + (c - '0');
    if (c == '/') value = 36;
    classes[static_cast<std::size_t>(c)] = static_cast<uint8_t>(value);
  }
  return classes;
}();

int Pair(char first, char second) {
  return kCharacterClass[static_cast<uint8_t>(first)] * kCharacterClasses +
         kCharacterClass[static_cast<uint8_t>(second)];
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

using CallText = std::array<char, kCallWidth>;

// The first eight and the last two characters of a call as numbers that compare as the text does
// by plain character codes (unsigned bytes): the first character the most significant byte.
template <typename Number>
Number InOrder(const char* bytes) {
  Number value;
  std::memcpy(&value, bytes, sizeof value);
  if constexpr (std::endian::native == std::endian::little) {
    if constexpr (sizeof value == 8) value = __builtin_bswap64(value);
    if constexpr (sizeof value == 2) value = __builtin_bswap16(value);
  }
  return value;
}

// The order of the index on the ten characters of two calls.
int Compare(const CallText& a, const CallText& b) {
  uint64_t x = InOrder<uint64_t>(a.data()), y = InOrder<uint64_t>(b.data());
  if (x != y) return x < y ? -1 : 1;
  uint16_t p = InOrder<uint16_t>(a.data() + 8), q = InOrder<uint16_t>(b.data() + 8);
  if (p != q) return p < q ? -1 : 1;
  return 0;
}

struct Entry {
  CallText call;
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
  std::array<char, kCallWidth> padded;
  padded.fill(' ');
  call = call.substr(0, kCallWidth);
  std::copy(call.begin(), call.end(), padded.begin());
  return ShortString<10>(std::string_view(padded.data(), padded.size()));
}

uint16_t MinutesSince(uint16_t now, uint16_t then) {
  constexpr int kMinutesPerDay = 1440;
  if (then >= kMinutesPerDay) return UINT16_MAX;
  return static_cast<uint16_t>((now - then + kMinutesPerDay) % kMinutesPerDay);
}

WorkedCallIndex::WorkedCallIndex() = default;
WorkedCallIndex::~WorkedCallIndex() = default;

WorkedCallIndex::WorkedCallIndex(const WorkedCallIndex& other)
    : firstCalls_(other.firstCalls_), samples_(other.samples_), count_(other.count_) {
  blocks_.reserve(other.blocks_.size());
  for (const auto& block : other.blocks_) blocks_.push_back(std::make_unique<Block>(*block));
}

WorkedCallIndex& WorkedCallIndex::operator=(const WorkedCallIndex& other) {
  if (this != &other) {
    WorkedCallIndex copy(other);
    blocks_.swap(copy.blocks_);
    firstCalls_.swap(copy.firstCalls_);
    samples_.swap(copy.samples_);
    count_ = copy.count_;
  }
  return *this;
}

void WorkedCallIndex::TakeSamples(std::size_t from) {
  std::size_t sampled = (firstCalls_.size() + kSampleStep - 1) / kSampleStep;
  samples_.resize(sampled);
  for (std::size_t i = from / kSampleStep; i < sampled; ++i)
    samples_[i] = firstCalls_[i * kSampleStep];
}

WorkedCallIndex::Key WorkedCallIndex::KeyOf(const std::array<char, 10>& call) {
  return {InOrder<uint64_t>(call.data()), InOrder<uint16_t>(call.data() + 8)};
}

bool WorkedCallIndex::KeyBefore(const Key& a, const Key& b) {
  return (a.high < b.high) | ((a.high == b.high) & (a.low < b.low));
}

WorkedCallIndex::Place WorkedCallIndex::Locate(const ShortString<10>& paddedCall) const {
  const CallText key = MakeEntry(paddedCall, 0).call;
  const Key wanted = KeyOf(key);
  Place place;
  if (blocks_.empty()) return place;
  // The last block whose first call does not sort after the key holds it, or would: found among
  // every 32nd first call, halving their range without a branch on the comparison (which no
  // prediction gets right), then by a walk over the few after it. The samples stay in the
  // fastest cache, where the first calls of all the blocks do not.
  const Key* sample = samples_.data();
  for (std::size_t n = samples_.size(); n > 1;) {
    std::size_t half = n / 2;
    sample += static_cast<std::size_t>(!KeyBefore(wanted, sample[half])) * half;
    n -= half;
  }
  const Key* first = firstCalls_.data() + (sample - samples_.data()) * kSampleStep;
  const Key* last = firstCalls_.data() + firstCalls_.size() - 1;
  while (first < last && !KeyBefore(wanted, first[1])) ++first;
  place.block = static_cast<std::size_t>(first - firstCalls_.data());
  const Block& block = *blocks_[place.block];
  // The first entry that does not sort before the key: a walk from the start, which the cache
  // fetches ahead of, is quicker over a block than halving it.
  const Entry* entry = block.entries.data();
  std::size_t before = 0;
  while (before < block.count && KeyBefore(KeyOf(entry[before].call), wanted)) ++before;
  place.slot = before;
  place.found = before < block.count && Compare(entry[before].call, key) == 0;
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
    firstCalls_.insert(firstCalls_.begin() + after, KeyOf(later->entries[0].call));
    blocks_.insert(blocks_.begin() + after, std::move(later));
    TakeSamples(static_cast<std::size_t>(after));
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
  if (place.slot == 0) {
    firstCalls_[place.block] = KeyOf(entry.call);
    TakeSamples(place.block);
  }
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
    firstCalls_.push_back(KeyOf(block->entries[0].call));
    blocks_.push_back(std::move(block));
  }
  TakeSamples(0);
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

bool EntryBefore(const Entry& a, const Entry& b) { return Compare(a.call, b.call) < 0; }

// Sorts entries keeping the order of equal ones. A call list read from a file is in order but
// for a few lines, as a call database is kept sorted: its ordered start is left as it is, only
// the rest is sorted and then merged in, so such a list costs a pass instead of a full sort.
void SortKeepingEquals(std::vector<Entry>& entries) {
  auto rest = std::is_sorted_until(entries.begin(), entries.end(), EntryBefore);
  std::stable_sort(rest, entries.end(), EntryBefore);
  std::inplace_merge(entries.begin(), rest, entries.end(), EntryBefore);
}

}  // namespace

void WorkedCallIndex::AddKnownCalls(const std::vector<ShortString<10>>& paddedCalls) {
  std::vector<Entry> added;
  added.reserve(paddedCalls.size());
  for (const ShortString<10>& call : paddedCalls) {
    added.push_back(MakeEntry(call, Stamp(kNeverWorked, true)));
  }
  SortKeepingEquals(added);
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
  SortKeepingEquals(entries);
  Build(entries);
}

void WorkedCallIndex::ForgetWorkedCalls() {
  bool anyWorked = false;
  for (const auto& block : blocks_) {
    for (std::size_t i = 0; i < block->count && !anyWorked; ++i) {
      anyWorked = block->entries[i].stamp != Stamp(kNeverWorked, true);
    }
  }
  // An index of known calls only, never worked (at every start), is already as it would become.
  if (!anyWorked) return;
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
  samples_.clear();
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
