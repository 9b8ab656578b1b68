// The index of calls: the calls known before any QSO (the station lists', or the training's) and
// the calls worked, each filled with blanks to exactly 10 characters and ordered by plain
// character code (a blank sorts before every digit, '/', '?' and letter), each call once, with the
// minute of day of its last QSO or kNeverWorked; and the dupe judgement on it. (The training's
// calls are drawn at random, and one drawn twice stands twice: the first of the two is the one
// judged.)
//
// The index has no fixed size. It is kept in blocks of up to 128 calls in order, so that a new call
// goes to its place by moving the calls of one block only, and the start of each block stands in
// a list of its own for the search. Each block also knows which pairs of characters its calls
// hold (next to each other, and one apart), so that the calls containing a typed text are looked
// for only in the blocks that can hold them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/short_string.h"

namespace cwlog {

// The minute of day of a known call that has not been logged.
inline constexpr uint16_t kNeverWorked = 65000;

// `call` filled with blanks (or cut) to exactly 10 characters: the form of the index and the log.
ShortString<10> PadCall(std::string_view call);

// Minutes from `then` to `now`, both minutes of the day (0..1439), going round midnight: a QSO at
// 23:58 is 4 minutes old at 00:02. Only the minute of the day is kept, so a QSO of the day before
// at a later minute counts as that many minutes old too. A call never worked (kNeverWorked) is
// older than any dupe period: the result is then 65535.
uint16_t MinutesSince(uint16_t now, uint16_t then);

// Where a padded call stands in the index: `found` with its 1-based position, or the 1-based
// position at which it would be inserted to keep the order (indexCount + 1 after the last).
struct IndexPosition {
  bool found = false;
  int position = 1;
};

class WorkedCallIndex {
 public:
  WorkedCallIndex();
  ~WorkedCallIndex();
  WorkedCallIndex(const WorkedCallIndex& other);
  WorkedCallIndex& operator=(const WorkedCallIndex& other);

  int indexCount() const { return count_; }
  // The call (10 characters) and the minute of its last QSO of entry `position`, 1..indexCount,
  // in index order. Finding the position walks the list of blocks: for the odd look, not a scan.
  std::string_view IndexCall(int position) const;
  uint16_t IndexTime(int position) const;

  IndexPosition Search(const ShortString<10>& paddedCall) const;
  // The 1-based position of the padded call, or 0 when the index does not hold it.
  int FindIndexEntry(const ShortString<10>& paddedCall) const {
    IndexPosition at = Search(paddedCall);
    return at.found ? at.position : 0;
  }
  // The minute of the call's last QSO (kNeverWorked when it is known and never worked); false
  // when the index does not hold the call.
  bool LastWorked(const ShortString<10>& paddedCall, uint16_t* minuteOfDay) const;

  // The dupe judgement for a QSO at `nowMinuteOfDay` with a call filled to 10 characters. A call
  // in the index counts when at least `dupesPeriod` minutes have passed since its last QSO (a
  // known call never worked always counts); either way its time becomes now. A new call always
  // counts and is put at its place with time now. Returns true when the QSO counts.
  bool StampWorkedCall(const ShortString<10>& paddedCall, uint16_t nowMinuteOfDay,
                       uint16_t dupesPeriod);

  // Puts one known call at its place with `minuteOfDay` (kNeverWorked for a call of the station
  // list, which a reset keeps). False, changing nothing, when the call is already there.
  bool InsertIndexEntry(const ShortString<10>& paddedCall, uint16_t minuteOfDay);
  // Adds known calls, never worked, from a list read: they join the calls held, the whole index
  // is sorted (equal texts keep their order, those held before first), and of neighbours that
  // agree in their first 8 characters only the later one stays, so reading the same list twice
  // leaves the index as the first reading left it.
  void AddKnownCalls(const std::vector<ShortString<10>>& paddedCalls);
  // The index holds `paddedCalls` alone, as known calls never worked, sorted (equal ones kept, in
  // their order).
  void ReplaceCalls(const std::vector<ShortString<10>>& paddedCalls);
  // Removes every worked call that is not a known one; the known calls, worked or not, are never
  // worked again: the index is as it was before any QSO.
  void ForgetWorkedCalls();
  void Clear();

  // Visits the calls that contain `text` (a typed call, two characters or more for the partial
  // matches) in index order, with the minute of their last QSO, until `visit` returns false.
  void ForEachMatch(
      std::string_view text,
      const std::function<bool(std::string_view call, uint16_t minuteOfDay)>& visit) const;
  // Visits every call in index order.
  void ForEach(const std::function<void(std::string_view call, uint16_t minuteOfDay)>& visit) const;

  struct Block;  // defined in the implementation

 private:
  // A call as two numbers that compare as its text does: its first eight characters, the first
  // the most significant byte, and its last two.
  struct Key {
    uint64_t high = 0;
    uint16_t low = 0;
  };
  // Where a call stands or would stand: its block and its place in it.
  struct Place {
    std::size_t block = 0;
    std::size_t slot = 0;
    bool found = false;
  };
  Place Locate(const ShortString<10>& paddedCall) const;
  static Key KeyOf(const std::array<char, 10>& call);
  static bool KeyBefore(const Key& a, const Key& b);
  // Puts the entries, in order, into full blocks.
  template <typename Entries>
  void Build(const Entries& entries);
  void InsertAt(Place place, const ShortString<10>& paddedCall, uint16_t stamp);
  // The block and slot of entry `position` (1-based).
  Place PlaceOf(int position) const;

  std::vector<std::unique_ptr<Block>> blocks_;
  // Every kSampleStep-th of firstCalls_ (from the first) again: the search looks here first.
  static constexpr std::size_t kSampleStep = 32;
  // Takes the samples anew from sample `from` / kSampleStep on, after firstCalls_ changed there.
  void TakeSamples(std::size_t from);

  // The first call of each block, for the search.
  std::vector<Key> firstCalls_;
  std::vector<Key> samples_;
  int count_ = 0;
};

}  // namespace cwlog
