// The QSOs of the log in memory: one compact record per QSO in log order, with the minute of day
// it was judged at, and the counters of the score table. The list has no fixed size, only the
// machine's memory limits it; and the counters always agree with the records, whatever is added,
// replaced or deleted, since every change of a record recounts it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/short_string.h"

namespace cwlog {

// ---- Bands and modes ----

inline constexpr int kBandCount = 8;
inline constexpr int kUnknownBand = 9;  // only for log lines whose band is not recognised
inline constexpr std::array<std::string_view, 10> kBandNames = {"",    "1.8", "3.5", "7  ", "14 ",
                                                                "21 ", "28 ", "144", "432", "?  "};

inline constexpr int kModeCount = 3;
inline constexpr int kModeCw = 1;
inline constexpr std::array<std::string_view, 4> kModeNames = {"", "CW", "SB", "FM"};

// The band 1..8 whose three-character name stands at the start of the first three characters of
// `bandText` ("144", "7  "), or kUnknownBand (9) when none does.
int BandIndexOf(std::string_view bandText);

// ---- One QSO ----

// A QSO in the compact form of the in-memory log, characters 1..40: date (6), band (3), mode (2),
// hour (2), minute (2), second (2), call filled to 10, sent exchange (6), received exchange (6),
// points character ("1" or "-"); then, characters 41..45, the rest of its date as logged (the
// point and the year, ".2002"), so that a rewrite gives every QSO back its own year; and, for a
// QSO made with the radio read, characters 46..53, its frequency in kHz as its log line has it.
using QsoRecord = ShortString<54>;

// Characters from .. from + count - 1 (1-based) of a record; fewer, or none, past its end.
std::string_view RecordPart(const QsoRecord& record, std::size_t from, std::size_t count);
// The band of the record's band text (BandIndexOf: 9 when it names none of the eight).
int RecordBand(const QsoRecord& record);
// The mode of the record's mode text: 1 (CW) for "C...", 3 (FM) for "F...", 2 (SB) for any other.
int RecordMode(const QsoRecord& record);
// Whether the record's points character is "1": the QSO counts.
bool RecordCounts(const QsoRecord& record);

// ---- The counters ----

// The counters of the score table: QSOs per band and mode and per mode (dupes included), and the
// points per band and in all. A band that is none of the eight counts per mode and in the total
// only.
struct LogCounters {
  std::array<std::array<uint32_t, kModeCount + 1>, kBandCount + 1> qsoCountByBandMode{};
  std::array<uint32_t, kBandCount + 1> pointsByBand{};
  std::array<int32_t, kModeCount + 1> qsoCountByMode{};
  int32_t totalPoints = 0;

  // Counts a QSO on `band` (1..9) and `mode` (1..3), with its point when it `counts`; `step` -1
  // takes one counted so back.
  void Count(int band, int mode, bool counts, int step = +1);
};

// ---- The log ----

class QsoLog {
 public:
  int qsoCount() const { return static_cast<int>(records_.size()); }
  // QSO `n` (1..qsoCount) and the minute of day it was judged at.
  const QsoRecord& record(int n) const { return records_[Index(n)]; }
  uint16_t qsoTime(int n) const { return times_[Index(n)]; }
  const LogCounters& counters() const { return counters_; }

  // Appends a QSO, counted by its record's band, mode and points. A failed allocation throws
  // before anything changes.
  void AddQso(const QsoRecord& record, uint16_t minuteOfDay);
  // QSO `n` becomes `record` (judged at `minuteOfDay`, or at its own minute as before).
  void ReplaceQso(int n, const QsoRecord& record, uint16_t minuteOfDay);
  void ReplaceQso(int n, const QsoRecord& record) { ReplaceQso(n, record, qsoTime(n)); }
  // Removes QSO `n`; the later ones move down by one.
  void DeleteQso(int n);
  // Removes the last QSO (there must be one) and returns its record.
  QsoRecord TakeLastQso();
  void Clear();

  // Takes room for `more` QSOs beyond those held, so that adding them allocates nothing; a failed
  // allocation throws and changes nothing.
  void Reserve(std::size_t more);
  // Gives back the room taken beyond the QSOs held, when it is more than an eighth of them.
  void ShrinkToFit();

 private:
  static std::size_t Index(int n) { return static_cast<std::size_t>(n - 1); }
  void CountRecord(const QsoRecord& record, int step);

  std::vector<QsoRecord> records_;
  std::vector<uint16_t> times_;
  LogCounters counters_;
};

}  // namespace cwlog
