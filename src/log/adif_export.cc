#include "log/adif_export.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace cwlog {
namespace {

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

// Puts `value` in `width` digits, zeros in front, at `at`.
void PutDigits(char* at, unsigned value, std::size_t width) {
  for (std::size_t i = width; i > 0; --i, value /= 10)
    at[i - 1] = static_cast<char>('0' + value % 10);
}

// A frequency in MHz, to the 100 Hz the log keeps: "14.0253".
std::string Megahertz(int64_t hz) {
  char text[32];
  int64_t hundreds = (hz + 50) / 100;
  std::snprintf(text, sizeof text, "%lld.%04lld", static_cast<long long>(hundreds / 10000),
                static_cast<long long>(hundreds % 10000));
  return text;
}

// Appends one field, "<NAME:length>data", and the blank after it: its tag made on the stack and
// added at once, as every QSO has a dozen of them.
void AppendField(std::string& record, std::string_view name, std::string_view data) {
  char tag[48];
  std::size_t at = 0;
  tag[at++] = '<';
  name = name.substr(0, sizeof tag - 24);
  std::copy(name.begin(), name.end(), tag + at);
  at += name.size();
  tag[at++] = ':';
  char digits[20];
  std::size_t count = 0;
  for (std::size_t length = data.size(); count == 0 || length > 0; length /= 10) {
    digits[count++] = static_cast<char>('0' + length % 10);
  }
  while (count > 0) tag[at++] = digits[--count];
  tag[at++] = '>';
  record.append(tag, at).append(data).push_back(' ');
}

// The record of one QSO, built in `record` (whose room is kept from one QSO to the next).
void BuildRecord(std::string& record, const ExportedQso& qso, std::string_view ownCall,
                 std::string_view contest) {
  char digits[8];
  PutDigits(digits, qso.year, 4);
  PutDigits(digits + 4, qso.month, 2);
  PutDigits(digits + 6, qso.day, 2);
  std::string_view date(digits, sizeof digits);
  ShortString<6> time = qso.hour.view();
  time += qso.minute;
  time += qso.second;
  ShortString<7> stx = std::string_view(qso.sent).substr(0, 3);
  stx += " ";
  stx += std::string_view(qso.sent).substr(3);
  ShortString<7> srx = std::string_view(qso.received).substr(0, 3);
  srx += " ";
  srx += std::string_view(qso.received).substr(3);
  record.clear();
  AppendField(record, "CALL", qso.call);
  AppendField(record, "QSO_DATE", date);
  AppendField(record, "TIME_ON", time);
  AppendField(record, "BAND", kBands[qso.band]);
  AppendField(record, "MODE", kModes[qso.mode]);
  AppendField(record, "STX_STRING", stx);
  AppendField(record, "SRX_STRING", srx);
  if (qso.frequencyHz > 0) AppendField(record, "FREQ", Megahertz(qso.frequencyHz));
  if (std::string_view serial = SerialOf(qso.sent); !serial.empty()) {
    AppendField(record, "STX", serial);
  }
  if (std::string_view serial = SerialOf(qso.received); !serial.empty()) {
    AppendField(record, "SRX", serial);
  }
  if (!ownCall.empty()) AppendField(record, "STATION_CALLSIGN", ownCall);
  if (!contest.empty()) AppendField(record, "CONTEST_ID", contest);
  if (qso.dupe) AppendField(record, "APP_CWLOG_DUPE", "Y");
  record.append("<EOR>");
}

}  // namespace

std::string AdifField(std::string_view name, std::string_view data) {
  std::string field;
  AppendField(field, name, data);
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
  std::string contest = ContestIdOf(log.station.contestName);
  std::string record;
  for (const ExportedQso& qso : log.qsos) {
    BuildRecord(record, qso, ownCall, contest);
    out(record);
  }
}

}  // namespace cwlog
