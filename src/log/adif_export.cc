#include "log/adif_export.h"

#include <array>
#include <cstdio>

namespace cwlog {
namespace {

constexpr std::array<std::string_view, kBandCount + 1> kBands = {"",    "160m", "80m", "40m", "20m",
                                                                 "15m", "10m",  "2m",  "70cm"};
constexpr std::array<std::string_view, kModeCount + 1> kModes = {"", "CW", "SSB", "FM"};

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// The serial of an exchange, its second group, as a whole number without leading zeros; empty
// when a figure of it was not copied.
std::string SerialOf(std::string_view exchange) {
  std::string_view serial = exchange.substr(3);
  if (!AllDigits(serial)) return {};
  return std::to_string(std::stoi(std::string(serial)));
}

std::string Groups(std::string_view exchange) {
  return std::string(exchange.substr(0, 3)) + " " + std::string(exchange.substr(3));
}

// A frequency in MHz, to the 100 Hz the log keeps: "14.0253".
std::string Megahertz(int64_t hz) {
  char text[32];
  int64_t hundreds = (hz + 50) / 100;
  std::snprintf(text, sizeof text, "%lld.%04lld", static_cast<long long>(hundreds / 10000),
                static_cast<long long>(hundreds % 10000));
  return text;
}

std::string Record(const ExportedQso& qso, std::string_view ownCall, std::string_view contest) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", qso.year, qso.month, qso.day);
  std::vector<std::string> fields = {
      AdifField("CALL", qso.call),
      AdifField("QSO_DATE", date),
      AdifField("TIME_ON", qso.hour + qso.minute + qso.second),
      AdifField("BAND", kBands[static_cast<std::size_t>(qso.band)]),
      AdifField("MODE", kModes[static_cast<std::size_t>(qso.mode)]),
      AdifField("STX_STRING", Groups(qso.sent)),
      AdifField("SRX_STRING", Groups(qso.received)),
  };
  if (qso.frequencyHz > 0) fields.push_back(AdifField("FREQ", Megahertz(qso.frequencyHz)));
  if (std::string stx = SerialOf(qso.sent); !stx.empty()) fields.push_back(AdifField("STX", stx));
  if (std::string srx = SerialOf(qso.received); !srx.empty()) {
    fields.push_back(AdifField("SRX", srx));
  }
  if (!ownCall.empty()) fields.push_back(AdifField("STATION_CALLSIGN", ownCall));
  if (!contest.empty()) fields.push_back(AdifField("CONTEST_ID", contest));
  if (qso.dupe) fields.push_back(AdifField("APP_CWLOG_DUPE", "Y"));
  std::string record;
  for (const std::string& field : fields) record += field + " ";
  return record + "<EOR>";
}

}  // namespace

std::string AdifField(std::string_view name, std::string_view data) {
  return "<" + std::string(name) + ":" + std::to_string(data.size()) + ">" + std::string(data);
}

std::vector<std::string> AdifLines(const ExportedLog& log, std::string_view ownCall,
                                   std::string_view createdTimestamp, std::string_view logName,
                                   std::string_view programVersion) {
  // The header text must not be read as a field.
  std::string text = "ADIF export of " + std::string(logName) + " by cwlog";
  for (char& c : text) {
    if (c == '<' || c == '>') c = ' ';
  }
  std::vector<std::string> lines = {
      text,
      AdifField("ADIF_VER", kAdifVersion),
      AdifField("CREATED_TIMESTAMP", createdTimestamp),
      AdifField("PROGRAMID", kAdifProgramId),
      AdifField("PROGRAMVERSION", programVersion),
      "<EOH>",
  };
  std::string contest = ContestIdOf(log.station.contestName);
  for (const ExportedQso& qso : log.qsos) lines.push_back(Record(qso, ownCall, contest));
  return lines;
}

}  // namespace cwlog
