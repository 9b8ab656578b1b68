#include "log/adif_export.h"

#include <array>
#include <cstdint>

#include "log/export_text.h"

namespace cwlog {
namespace {

using export_text::Put;
using export_text::PutDigits;
using export_text::PutGroups;
using export_text::PutNumber;

// Indexed directly by the band value, so the order matters: 4 gives "20m". Entry 0 is an empty
// placeholder.
constexpr std::array<std::string_view, kBandCount + 1> kBands = {"",    "160m", "80m", "40m", "20m",
                                                                 "15m", "10m",  "2m",  "70cm"};
constexpr std::array<std::string_view, kModeCount + 1> kModes = {"", "CW", "SSB", "FM"};

// The serial of an exchange, its second group, as a whole number without leading zeros; empty
// when a figure of it was not copied.
std::string_view SerialOf(std::string_view exchange) {
  std::string_view serial = exchange.substr(3);
  if (serial.empty()) return {};
  for (char c : serial) {
    if (c < '0' || c > '9') return {};
  }
  std::size_t first = serial.find_first_not_of('0');
  return first == std::string_view::npos ? serial.substr(serial.size() - 1) : serial.substr(first);
}

// Puts one field, "<NAME:length>data", and the blank after it; `data` a text or a short text.
template <typename Text>
char* PutField(char* at, std::string_view name, const Text& data) {
  *at++ = '<';
  at = Put(at, name);
  *at++ = ':';
  at = PutNumber(at, data.size());
  *at++ = '>';
  at = Put(at, data);
  *at++ = ' ';
  return at;
}

// The FREQ field: the frequency (above 0) in MHz, to the 100 Hz the log keeps ("14.0253").
char* PutFrequency(char* at, int64_t hz) {
  auto hundreds = static_cast<uint64_t>((hz + 50) / 100);
  char text[32];
  char* end = PutNumber(text, hundreds / 10000);
  *end++ = '.';
  end = PutDigits(end, hundreds % 10000, 4);
  return PutField(at, "FREQ", std::string_view(text, static_cast<std::size_t>(end - text)));
}

// One field and its blank in a string of their own, for the fields made once an export.
std::string Field(std::string_view name, std::string_view data) {
  std::string field(name.size() + data.size() + 24, ' ');
  field.resize(static_cast<std::size_t>(PutField(field.data(), name, data) - field.data()));
  return field;
}

// The QSO records of one export. What is the same for every QSO (the own call, the contest, the
// band and mode fields) is made once; each record is written into one buffer whose room is kept
// from one QSO to the next.
class RecordMaker {
 public:
  RecordMaker(std::string_view ownCall, std::string_view contest) {
    for (std::size_t band = 0; band < kBands.size(); ++band) {
      bandFields_[band] = Field("BAND", kBands[band]);
    }
    for (std::size_t mode = 0; mode < kModes.size(); ++mode) {
      modeFields_[mode] = Field("MODE", kModes[mode]);
    }
    if (!ownCall.empty()) stationFields_ += Field("STATION_CALLSIGN", ownCall);
    if (!contest.empty()) stationFields_ += Field("CONTEST_ID", contest);
    record_.resize(kMaxQsoFieldsLength + stationFields_.size());
  }

  // The record of `qso`, which lasts until the next one is made. The date, the time and the
  // exchanges have fixed lengths: the reader gives two digits for each part of the time and six
  // characters for each exchange.
  std::string_view Record(const ExportedQso& qso) {
    char* const start = record_.data();
    char* at = PutField(start, "CALL", qso.call);
    at = Put(at, "<QSO_DATE:8>");
    at = PutDigits(at, qso.year, 4);
    at = PutDigits(at, qso.month, 2);
    at = PutDigits(at, qso.day, 2);
    at = Put(at, " <TIME_ON:6>");
    at = Put(Put(Put(at, qso.hour), qso.minute), qso.second);
    *at++ = ' ';
    at = Put(at, bandFields_[qso.band]);
    at = Put(at, modeFields_[qso.mode]);
    at = PutGroups(Put(at, "<STX_STRING:7>"), qso.sent);
    at = PutGroups(Put(at, " <SRX_STRING:7>"), qso.received);
    *at++ = ' ';
    if (qso.frequencyHz > 0) at = PutFrequency(at, qso.frequencyHz);
    if (std::string_view serial = SerialOf(qso.sent); !serial.empty()) {
      at = PutField(at, "STX", serial);
    }
    if (std::string_view serial = SerialOf(qso.received); !serial.empty()) {
      at = PutField(at, "SRX", serial);
    }
    at = Put(at, stationFields_);
    if (qso.dupe) at = Put(at, "<APP_CWLOG_DUPE:1>Y ");
    at = Put(at, "<EOR>");
    return {start, static_cast<std::size_t>(at - start)};
  }

 private:
  // Room for the fields of a QSO but the station's: a dozen, none longer than 64 characters.
  static constexpr std::size_t kMaxQsoFieldsLength = 12 * 64;

  // "<BAND:4>70cm ", "<MODE:3>SSB ".
  std::array<ShortString<16>, kBandCount + 1> bandFields_;
  std::array<ShortString<16>, kModeCount + 1> modeFields_;
  std::string stationFields_;
  std::string record_;
};

}  // namespace

std::string AdifField(std::string_view name, std::string_view data) {
  std::string field = Field(name, data);
  field.pop_back();
  return field;
}

void WriteAdif(const ExportedLog& log, std::string_view ownCall, std::string_view createdTimestamp,
               std::string_view logName, std::string_view programVersion, const LineSink& out) {
  // The header text must not be read as a field.
  std::string text = "ADIF export of " + std::string(logName) + " by cwlog";
  for (char& c : text) {
    if (c == '<' || c == '>') c = ' ';
  }
  out(text);
  out(AdifField("ADIF_VER", kAdifVersion));
  out(AdifField("CREATED_TIMESTAMP", createdTimestamp));
  out(AdifField("PROGRAMID", kAdifProgramId));
  out(AdifField("PROGRAMVERSION", programVersion));
  out("<EOH>");
  RecordMaker records(ownCall, ContestIdOf(log.station.contestName));
  for (const ExportedQso& qso : log.qsos) out(records.Record(qso));
}

}  // namespace cwlog
