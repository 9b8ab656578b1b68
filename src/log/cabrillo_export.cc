#include "log/cabrillo_export.h"

#include <array>
#include <cstdio>
#include <optional>

#include "platform/cp866.h"

namespace cwlog {
namespace {

// By band index 1..8: the frequency field of a QSO line and the CATEGORY-BAND value.
constexpr std::array<std::string_view, kBandCount + 1> kFrequencies = {
    "", "1800", "3500", "7000", "14000", "21000", "28000", "144", "432"};
constexpr std::array<std::string_view, kBandCount + 1> kCategoryBands = {
    "", "160M", "80M", "40M", "20M", "15M", "10M", "2M", "432"};
// By mode index 1..3: the mode field of a QSO line and the CATEGORY-MODE value.
constexpr std::array<std::string_view, kModeCount + 1> kQsoModes = {"", "CW", "PH", "FM"};
constexpr std::array<std::string_view, kModeCount + 1> kCategoryModes = {"", "CW", "SSB", "FM"};

constexpr std::size_t kAddressWidth = 45;
// A SOAPBOX line stays within 75 characters.
constexpr std::size_t kSoapboxWidth = 66;

// A head text of code page 866 as UTF-8, control characters made blanks, without the blanks
// at its ends.
std::string Utf8Text(std::string_view text) {
  std::string utf8 = Cp866TextToUtf8(text, ' ');
  std::size_t first = utf8.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return utf8.substr(first, utf8.find_last_not_of(' ') - first + 1);
}

// `text` (code page 866, one byte a character) in pieces of at most `width` characters, broken
// at blanks where it can be; a word longer than a piece is cut.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
  std::vector<std::string> pieces;
  for (;;) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    if (text.size() <= width) {
      pieces.emplace_back(text);
      break;
    }
    std::size_t cut = text.substr(0, width + 1).find_last_of(' ');
    if (cut == std::string_view::npos || cut == 0) cut = width;
    pieces.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  return pieces;
}

void AddTag(std::vector<std::string>& lines, std::string_view tag, std::string_view value) {
  lines.push_back(std::string(tag) + ": " + std::string(value));
}

// A tag with a head text; none when it is empty.
void AddTextTag(std::vector<std::string>& lines, std::string_view tag, std::string_view text) {
  std::string value = Utf8Text(text);
  if (!value.empty()) AddTag(lines, tag, value);
}

// A tag for each piece of a head text, none for an empty one.
void AddWrappedTags(std::vector<std::string>& lines, std::string_view tag, std::string_view text,
                    std::size_t width) {
  for (const std::string& piece : Wrap(text, width)) AddTextTag(lines, tag, piece);
}

// The one band (mode) of all QSOs, or none when they are on several.
template <typename Field>
std::optional<int> OnlyValue(const std::vector<ExportedQso>& qsos, Field field) {
  std::optional<int> only;
  for (const ExportedQso& qso : qsos) {
    int value = qso.*field;
    if (only && *only != value) return std::nullopt;
    only = value;
  }
  return only;
}

void AddCategories(std::vector<std::string>& lines, const std::vector<ExportedQso>& qsos) {
  if (qsos.empty()) return;
  std::optional<int> band = OnlyValue(qsos, &ExportedQso::band);
  AddTag(lines, "CATEGORY-BAND",
         band ? kCategoryBands[static_cast<std::size_t>(*band)] : std::string_view("ALL"));
  std::optional<int> mode = OnlyValue(qsos, &ExportedQso::mode);
  AddTag(lines, "CATEGORY-MODE",
         mode ? kCategoryModes[static_cast<std::size_t>(*mode)] : std::string_view("MIXED"));
}

// The frequency field of a QSO line: the QSO's frequency in whole kHz on the HF bands when the log
// has it, the band's own value otherwise (and always on 144 and 432, which Cabrillo names by
// band).
std::string FrequencyField(const ExportedQso& qso) {
  constexpr int kLastHfBand = 6;
  if (qso.frequencyHz > 0 && qso.band <= kLastHfBand) {
    return std::to_string((qso.frequencyHz + 500) / 1000);
  }
  return std::string(kFrequencies[static_cast<std::size_t>(qso.band)]);
}

std::string QsoLine(const ExportedQso& qso, std::string_view ownCall) {
  std::string_view report = qso.mode == kModeCw ? "599" : "59";
  char line[160];
  std::snprintf(
      line, sizeof line, "QSO: %5s %s %04d-%02d-%02d %s%s %-13s %-3s %s %s %-13s %-3s %s %s",
      FrequencyField(qso).c_str(),
      std::string(kQsoModes[static_cast<std::size_t>(qso.mode)]).c_str(), qso.year, qso.month,
      qso.day, qso.hour.c_str(), qso.minute.c_str(), std::string(ownCall).c_str(),
      std::string(report).c_str(), qso.sent.substr(0, 3).c_str(), qso.sent.substr(3).c_str(),
      qso.call.c_str(), std::string(report).c_str(), qso.received.substr(0, 3).c_str(),
      qso.received.substr(3).c_str());
  return line;
}

}  // namespace

std::vector<std::string> CabrilloLines(const ExportedLog& log, std::string_view ownCall,
                                       std::string_view createdBy) {
  std::vector<std::string> lines;
  AddTag(lines, "START-OF-LOG", "3.0");
  AddTag(lines, "CREATED-BY", createdBy);
  AddTag(lines, "CALLSIGN", ownCall);
  const StationData& station = log.station;
  if (std::string contest = ContestIdOf(station.contestName); !contest.empty()) {
    AddTag(lines, "CONTEST", contest);
  }
  AddCategories(lines, log.qsos);
  int score = 0;
  for (const ExportedQso& qso : log.qsos) score += qso.dupe ? 0 : 1;
  AddTag(lines, "CLAIMED-SCORE", std::to_string(score));
  AddTextTag(lines, "CLUB", station.team);
  AddTextTag(lines, "NAME", station.operatorName);
  for (const ShortString<60>& address : station.addressLines) {
    AddWrappedTags(lines, "ADDRESS", address, kAddressWidth);
  }
  AddTextTag(lines, "EMAIL", station.email);
  AddWrappedTags(lines, "SOAPBOX", station.comments, kSoapboxWidth);
  if (!station.equipment.empty()) {
    AddWrappedTags(lines, "SOAPBOX", "Equipment: " + station.equipment.str(), kSoapboxWidth);
  }
  if (!station.antennae.empty()) {
    AddWrappedTags(lines, "SOAPBOX", "Antennae: " + station.antennae.str(), kSoapboxWidth);
  }
  for (const ExportedQso& qso : log.qsos) lines.push_back(QsoLine(qso, ownCall));
  lines.push_back("END-OF-LOG:");
  return lines;
}

}  // namespace cwlog
