#include "log/worked_calls.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/program.h"

namespace cwlog {

ShortString<10> PadCall(std::string_view call) {
  std::string padded(call.substr(0, 10));
  padded.resize(10, ' ');
  return ShortString<10>(std::string_view(padded));
}

uint16_t MinutesSince(uint16_t now, uint16_t then) {
  constexpr int kMinutesPerDay = 1440;
  if (then >= kMinutesPerDay) return UINT16_MAX;
  return static_cast<uint16_t>((now - then + kMinutesPerDay) % kMinutesPerDay);
}

IndexPosition SearchIndex(const WorkedCallIndex& index, const ShortString<10>& paddedCall) {
  // Texts compare as unsigned char codes, the plain character-code order of the index.
  int low = 1, high = index.indexCount;
  while (low <= high) {
    int middle = (low + high) / 2;
    int order =
        paddedCall.view().compare(index.indexCalls[static_cast<std::size_t>(middle)].view());
    if (order == 0) return {true, middle};
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return {false, low};
}

int FindIndexEntry(const WorkedCallIndex& index, const ShortString<10>& paddedCall) {
  IndexPosition at = SearchIndex(index, paddedCall);
  return at.found ? at.position : 0;
}

namespace {

using Offset = std::ptrdiff_t;

// The order of the index: plain character codes.
bool CallBefore(const ShortString<10>& a, const ShortString<10>& b) { return a.view() < b.view(); }

void PutEntry(WorkedCallIndex& index, int position, const ShortString<10>& paddedCall,
              uint16_t minuteOfDay) {
  index.indexCalls[static_cast<std::size_t>(position)] = paddedCall;
  index.indexTimes[static_cast<std::size_t>(position)] = minuteOfDay;
}

// Entries first..last (1-based, inclusive) move `step` places (+1 up, -1 down), each with its
// time.
void ShiftEntries(WorkedCallIndex& index, int first, int last, int step) {
  if (first > last) return;
  auto calls = index.indexCalls.begin();
  auto times = index.indexTimes.begin();
  Offset from = first, to = Offset{last} + 1;
  if (step > 0) {
    std::move_backward(calls + from, calls + to, calls + to + 1);
    std::move_backward(times + from, times + to, times + to + 1);
  } else {
    std::move(calls + from, calls + to, calls + from - 1);
    std::move(times + from, times + to, times + from - 1);
  }
}

// The never-worked entry nearest to the place where a new call belongs (between entries
// position - 1 and position), the one before on a tie; 0 when every entry has been worked.
int NearestListedEntry(const WorkedCallIndex& index, int position) {
  for (int below = position - 1, above = position; below >= 1 || above <= index.indexCount;
       --below, ++above) {
    if (below >= 1 && index.indexTimes[static_cast<std::size_t>(below)] == kNeverWorked) {
      return below;
    }
    if (above <= index.indexCount &&
        index.indexTimes[static_cast<std::size_t>(above)] == kNeverWorked) {
      return above;
    }
  }
  return 0;
}

// A full index makes room for a worked call by dropping the listed call nearest to its place:
// listed calls are only hints for the partial-match window, while worked calls are what the dupe
// check needs. The entries between the two move by one, so the order holds. Returns false when
// every entry has been worked.
bool TakeListedPlace(WorkedCallIndex& index, int position, const ShortString<10>& paddedCall,
                     uint16_t minuteOfDay) {
  int listed = NearestListedEntry(index, position);
  if (listed == 0) return false;
  if (listed < position) {
    ShiftEntries(index, listed + 1, position - 1, -1);
    PutEntry(index, position - 1, paddedCall, minuteOfDay);
  } else {
    ShiftEntries(index, position, listed - 1, +1);
    PutEntry(index, position, paddedCall, minuteOfDay);
  }
  return true;
}

// Inserts at `position` of an index that has room, moving the entries from there up by one.
void InsertAt(WorkedCallIndex& index, int position, const ShortString<10>& paddedCall,
              uint16_t minuteOfDay) {
  ShiftEntries(index, position, index.indexCount, +1);
  PutEntry(index, position, paddedCall, minuteOfDay);
  ++index.indexCount;
}

}  // namespace

bool InsertIndexEntry(WorkedCallIndex& index, const ShortString<10>& paddedCall,
                      uint16_t minuteOfDay) {
  IndexPosition at = SearchIndex(index, paddedCall);
  if (at.found || index.indexCount >= kMaxIndexEntries) return false;
  InsertAt(index, at.position, paddedCall, minuteOfDay);
  if (minuteOfDay == kNeverWorked) {
    std::vector<ShortString<10>>& listed = index.listedCalls;
    listed.insert(std::lower_bound(listed.begin(), listed.end(), paddedCall, CallBefore),
                  paddedCall);
  }
  return true;
}

void ListIndexCalls(WorkedCallIndex& index) {
  index.listedCalls.clear();
  for (int i = 1; i <= index.indexCount; ++i) {
    auto at = static_cast<std::size_t>(i);
    if (index.indexTimes[at] == kNeverWorked) index.listedCalls.push_back(index.indexCalls[at]);
  }
}

bool StampWorkedCall(Program& program, const ShortString<10>& paddedCall) {
  ProgramState& s = program.state;
  WorkedCallIndex& index = s.workedCalls;
  IndexPosition at = SearchIndex(index, paddedCall);
  if (at.found) {
    uint16_t& lastWorked = index.indexTimes[static_cast<std::size_t>(at.position)];
    bool counts = MinutesSince(s.clock.nowMinuteOfDay, lastWorked) >= s.setup.dupesPeriod;
    // A dupe restarts the call's period as well.
    lastWorked = s.clock.nowMinuteOfDay;
    return counts;
  }
  // A new station counts whether or not the index can keep it.
  if (index.indexCount < kMaxIndexEntries) {
    InsertAt(index, at.position, paddedCall, s.clock.nowMinuteOfDay);
  } else if (!TakeListedPlace(index, at.position, paddedCall, s.clock.nowMinuteOfDay)) {
    index.callsLeftOut = true;
  }
  return true;
}

void ResetLogTotals(Program& program) {
  ProgramState& s = program.state;
  for (auto& byMode : s.log.qsoCountByBandMode) byMode.fill(0);
  s.log.pointsByBand.fill(0);
  s.log.qsoCountByMode.fill(0);
  s.log.totalPoints = 0;
  // Keep the never-worked entries, drop every worked one, and give back the listed calls that were
  // worked (or gave their place to a worked call in a full index) as never worked: in order, as
  // the index was before any QSO.
  WorkedCallIndex& index = s.workedCalls;
  std::vector<ShortString<10>> neverWorked;
  for (int i = 1; i <= index.indexCount; ++i) {
    auto at = static_cast<std::size_t>(i);
    if (index.indexTimes[at] == kNeverWorked) neverWorked.push_back(index.indexCalls[at]);
  }
  std::vector<ShortString<10>> calls;
  std::set_union(neverWorked.begin(), neverWorked.end(), index.listedCalls.begin(),
                 index.listedCalls.end(), std::back_inserter(calls), CallBefore);
  if (calls.size() > static_cast<std::size_t>(kMaxIndexEntries)) calls.resize(kMaxIndexEntries);
  for (std::size_t i = 0; i < calls.size(); ++i)
    PutEntry(index, static_cast<int>(i) + 1, calls[i], kNeverWorked);
  index.indexCount = static_cast<int>(calls.size());
  s.clock.lastQsoHourText = "24";
  s.clock.shownHour = 24;
}

int BandIndexOf(std::string_view bandText) {
  std::string_view key = bandText.substr(0, 3);
  for (int band = 1; band <= kBandCount; ++band) {
    if (key == kBandNames[static_cast<std::size_t>(band)]) return band;
  }
  return kUnknownBand;
}

}  // namespace cwlog
