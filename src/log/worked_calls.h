// The in-memory knowledge of the contest: the sorted index of known and worked calls with the
// minute of day each was last worked, the dupe judgement on it, and the QSO and point counters.
// Calls in the index are always filled with blanks to exactly 10 characters and ordered by plain
// character code, so a blank sorts before every digit, '/', '?' and letter.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/program_state.h"
#include "core/short_string.h"

namespace cwlog {

class Program;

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
IndexPosition SearchIndex(const WorkedCallIndex& index, const ShortString<10>& paddedCall);
// The 1-based position of the padded call in the index, or 0 when it is not there.
int FindIndexEntry(const WorkedCallIndex& index, const ShortString<10>& paddedCall);
// Inserts the padded call at its place in the order with `minuteOfDay` (kNeverWorked for a listed
// call, which joins listedCalls). Returns false, changing nothing, when the call is already there
// or the index is full (kMaxIndexEntries); unlike a logged call, a known call never takes
// another's place.
bool InsertIndexEntry(WorkedCallIndex& index, const ShortString<10>& paddedCall,
                      uint16_t minuteOfDay);
// Takes the never-worked calls now in the index, in their order, as its listed calls: what the
// station list or the training put there before any QSO.
void ListIndexCalls(WorkedCallIndex& index);

// The dupe judgement for a QSO at `nowMinuteOfDay` with a call filled to 10 characters. A call in
// the index counts when at least `dupesPeriod` minutes have passed since its last QSO (a listed
// call never worked always counts); either way its time becomes now. A new call always counts and
// is inserted with time now; in a full index it takes the place of the never-worked listed call
// nearest to its own place. When every entry is a worked call the new call is left out of the
// index and `callsLeftOut` is set, since its own dupes can no longer be found. Returns true when
// the QSO counts.
bool StampWorkedCall(Program& program, const ShortString<10>& paddedCall);

// Empties the counters and removes every worked call from the index, before the log is read back
// or rewritten: what stays, in order, are the listed calls (listedCalls, worked or not, all never
// worked again) and any other call never worked. Also marks the last QSO hour as none ("24").
void ResetLogTotals(Program& program);

// The band 1..8 whose three-character name stands at the start of the first three characters of
// `bandText` ("144", "7  "), or kUnknownBand (9) when none does.
int BandIndexOf(std::string_view bandText);

}  // namespace cwlog
