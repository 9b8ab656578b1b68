#include "core/qso_log.h"

#include <algorithm>
#include <cstring>

namespace cwlog {

int BandIndexOf(std::string_view bandText) {
  // Every name has three characters, so a shorter text names none; the three are compared at
  // once (every log line read or written asks).
  if (bandText.size() < 3) return kUnknownBand;
  for (int band = 1; band <= kBandCount; ++band) {
    if (std::memcmp(bandText.data(), kBandNames[static_cast<std::size_t>(band)].data(), 3) == 0) {
      return band;
    }
  }
  return kUnknownBand;
}

std::string_view RecordPart(const QsoRecord& record, std::size_t from, std::size_t count) {
  std::string_view text = record;
  return from - 1 < text.size() ? text.substr(from - 1, count) : std::string_view();
}

int RecordBand(const QsoRecord& record) { return BandIndexOf(RecordPart(record, 7, 3)); }

int RecordMode(const QsoRecord& record) {
  std::string_view letter = RecordPart(record, 10, 1);
  if (letter == "C") return 1;
  if (letter == "F") return 3;
  return 2;
}

bool RecordCounts(const QsoRecord& record) { return RecordPart(record, 40, 1) == "1"; }

namespace {

template <typename Counter>
void Add(Counter& counter, int step) {
  counter = static_cast<Counter>(counter + static_cast<Counter>(step));
}

}  // namespace

void LogCounters::Count(int band, int mode, bool counts, int step) {
  auto bandIndex = static_cast<std::size_t>(band);
  auto modeIndex = static_cast<std::size_t>(mode);
  bool knownBand = band >= 1 && band <= kBandCount;
  if (knownBand) Add(qsoCountByBandMode[bandIndex][modeIndex], step);
  Add(qsoCountByMode[modeIndex], step);
  if (!counts) return;
  if (knownBand) Add(pointsByBand[bandIndex], step);
  Add(totalPoints, step);
}

void QsoLog::CountRecord(const QsoRecord& record, int step) {
  counters_.Count(RecordBand(record), RecordMode(record), RecordCounts(record), step);
}

void QsoLog::AddQso(const QsoRecord& record, uint16_t minuteOfDay) {
  Reserve(1);
  records_.push_back(record);
  times_.push_back(minuteOfDay);
  CountRecord(record, +1);
}

void QsoLog::ReplaceQso(int n, const QsoRecord& record, uint16_t minuteOfDay) {
  CountRecord(records_[Index(n)], -1);
  records_[Index(n)] = record;
  times_[Index(n)] = minuteOfDay;
  CountRecord(record, +1);
}

void QsoLog::DeleteQso(int n) {
  CountRecord(records_[Index(n)], -1);
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(Index(n)));
  times_.erase(times_.begin() + static_cast<std::ptrdiff_t>(Index(n)));
}

QsoRecord QsoLog::TakeLastQso() {
  QsoRecord last = records_.back();
  DeleteQso(qsoCount());
  return last;
}

void QsoLog::Clear() {
  records_.clear();
  times_.clear();
  counters_ = {};
}

void QsoLog::Reserve(std::size_t more) {
  std::size_t wanted = records_.size() + more;
  if (wanted <= records_.capacity() && wanted <= times_.capacity()) return;
  // Grows as push_back would, by half again at least, so that a QSO at a time stays cheap; both
  // lists get their room before either changes.
  std::size_t room = std::max(wanted, records_.size() + records_.size() / 2);
  std::vector<QsoRecord> records;
  std::vector<uint16_t> times;
  records.reserve(room);
  times.reserve(room);
  records.assign(records_.begin(), records_.end());
  times.assign(times_.begin(), times_.end());
  records_.swap(records);
  times_.swap(times);
}

void QsoLog::ShrinkToFit() {
  // A room of an eighth more than held is left: giving it back would copy the whole log.
  if (records_.capacity() - records_.size() <= records_.size() / 8) return;
  records_.shrink_to_fit();
  times_.shrink_to_fit();
}

}  // namespace cwlog
