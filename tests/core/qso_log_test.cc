// The QSOs of the log in memory: whatever is added, replaced or deleted, the counters of the score
// table are those of the records as they stand.
#include "core/qso_log.h"

#include <gtest/gtest.h>

#include <string>

namespace cwlog {
namespace {

// A record on `band` and `mode` (their names, or any text) with `points`.
QsoRecord Record(std::string_view band, std::string_view mode, char points,
                 std::string_view call = "Q2AAA") {
  std::string padded(call);
  padded.resize(10, ' ');
  return QsoRecord("AUG.02" + std::string(band) + std::string(mode) + "120000" + padded +
                   "000001000002" + std::string(1, points) + ".2002");
}

// The counters counted afresh from the records.
LogCounters Recounted(const QsoLog& log) {
  LogCounters counters;
  for (int n = 1; n <= log.qsoCount(); ++n) {
    const QsoRecord& r = log.record(n);
    counters.Count(RecordBand(r), RecordMode(r), RecordCounts(r));
  }
  return counters;
}

void ExpectCountersFollowRecords(const QsoLog& log) {
  const LogCounters& kept = log.counters();
  LogCounters counted = Recounted(log);
  EXPECT_EQ(kept.qsoCountByBandMode, counted.qsoCountByBandMode);
  EXPECT_EQ(kept.pointsByBand, counted.pointsByBand);
  EXPECT_EQ(kept.qsoCountByMode, counted.qsoCountByMode);
  EXPECT_EQ(kept.totalPoints, counted.totalPoints);
}

TEST(QsoLogTest, TheCountersFollowEveryChangeOfTheRecords) {
  QsoLog log;
  log.AddQso(Record("144", "CW", '1'), 720);
  log.AddQso(Record("144", "CW", '-'), 721);  // a dupe: counted, no point
  log.AddQso(Record("432", "FM", '1'), 722);
  log.AddQso(Record("50 ", "SB", '1'), 723);  // a band none of the eight: per mode and total only
  ExpectCountersFollowRecords(log);
  EXPECT_EQ(log.counters().qsoCountByBandMode[7][1], 2u);
  EXPECT_EQ(log.counters().pointsByBand[7], 1u);
  EXPECT_EQ(log.counters().qsoCountByMode[2], 1);
  EXPECT_EQ(log.counters().totalPoints, 3);

  log.ReplaceQso(2, Record("3.5", "CW", '1'));  // another band, now counting
  EXPECT_EQ(log.qsoTime(2), 721) << "the minute stays";
  ExpectCountersFollowRecords(log);
  log.ReplaceQso(3, Record("432", "FM", '-'), 900);
  EXPECT_EQ(log.qsoTime(3), 900);
  ExpectCountersFollowRecords(log);
  log.DeleteQso(1);
  EXPECT_EQ(RecordPart(log.record(1), 7, 3), "3.5");
  ExpectCountersFollowRecords(log);
  QsoRecord last = log.TakeLastQso();
  EXPECT_EQ(RecordPart(last, 7, 3), "50 ");
  EXPECT_EQ(log.qsoCount(), 2);
  ExpectCountersFollowRecords(log);

  log.Clear();
  EXPECT_EQ(log.qsoCount(), 0);
  EXPECT_EQ(log.counters().totalPoints, 0);
  EXPECT_EQ(log.counters().qsoCountByMode, (std::array<int32_t, 4>{}));
}

// Room taken ahead is only room: the QSOs and their counters are as without it, and what is
// given back leaves them too.
TEST(QsoLogTest, RoomTakenAheadChangesNoQso) {
  QsoLog log;
  log.Reserve(100000);
  for (int i = 0; i < 1000; ++i) {
    log.AddQso(Record("144", "CW", i % 2 ? '1' : '-', "Q" + std::to_string(i)),
               static_cast<uint16_t>(i));
  }
  log.ShrinkToFit();
  EXPECT_EQ(log.qsoCount(), 1000);
  EXPECT_EQ(log.qsoTime(1000), 999);
  EXPECT_EQ(log.counters().totalPoints, 500);
  ExpectCountersFollowRecords(log);
}

}  // namespace
}  // namespace cwlog
