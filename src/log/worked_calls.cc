#include "log/worked_calls.h"

#include <algorithm>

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
  // std::string compares as unsigned char codes, the plain character-code order of the index.
  int low = 1, high = index.indexCount;
  while (low <= high) {
    int middle = (low + high) / 2;
    const std::string& entry = index.indexCalls[static_cast<std::size_t>(middle)].str();
    int order = paddedCall.str().compare(entry);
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

bool InsertIndexEntry(WorkedCallIndex& index, const ShortString<10>& paddedCall,
                      uint16_t minuteOfDay) {
  IndexPosition at = SearchIndex(index, paddedCall);
  if (at.found || index.indexCount >= kMaxIndexEntries) return false;
  auto place = static_cast<std::ptrdiff_t>(at.position);
  auto end = static_cast<std::ptrdiff_t>(index.indexCount) + 1;
  std::move_backward(index.indexCalls.begin() + place, index.indexCalls.begin() + end,
                     index.indexCalls.begin() + end + 1);
  std::move_backward(index.indexTimes.begin() + place, index.indexTimes.begin() + end,
                     index.indexTimes.begin() + end + 1);
  index.indexCalls[static_cast<std::size_t>(at.position)] = paddedCall;
  index.indexTimes[static_cast<std::size_t>(at.position)] = minuteOfDay;
  ++index.indexCount;
  return true;
}

bool StampWorkedCall(Program& program, const ShortString<10>& paddedCall) {
  ProgramState& s = program.state;
  WorkedCallIndex& index = s.workedCalls;
  IndexPosition at = SearchIndex(index, paddedCall);
  if (at.found) {
    uint16_t& lastWorked = index.indexTimes[static_cast<std::size_t>(at.position)];
    bool counts = MinutesSince(s.nowMinuteOfDay, lastWorked) >= s.dupesPeriod;
    // A dupe restarts the call's period as well.
    lastWorked = s.nowMinuteOfDay;
    return counts;
  }
  // A call that a full index cannot take is judged a dupe.
  return InsertIndexEntry(index, paddedCall, s.nowMinuteOfDay);
}

void ResetLogTotals(Program& program) {
  ProgramState& s = program.state;
  for (auto& byMode : s.qsoCountByBandMode) byMode.fill(0);
  s.pointsByBand.fill(0);
  s.qsoCountByMode.fill(0);
  s.totalPoints = 0;
  // Keep the never-worked listed calls, in order, and drop every worked one.
  WorkedCallIndex& index = s.workedCalls;
  int kept = 0;
  for (int i = 1; i <= index.indexCount; ++i) {
    auto from = static_cast<std::size_t>(i);
    if (index.indexTimes[from] != kNeverWorked) continue;
    auto to = static_cast<std::size_t>(++kept);
    index.indexCalls[to] = index.indexCalls[from];
    index.indexTimes[to] = index.indexTimes[from];
  }
  index.indexCount = kept;
  s.lastQsoHourText = "24";
  s.shownHour = 24;
}

int BandIndexOf(std::string_view bandText) {
  std::string_view key = bandText.substr(0, 3);
  for (int band = 1; band <= kBandCount; ++band) {
    if (key == kBandNames[static_cast<std::size_t>(band)]) return band;
  }
  return kUnknownBand;
}

}  // namespace cwlog
