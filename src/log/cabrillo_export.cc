#include "log/cabrillo_export.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "log/export_text.h"
#include "platform/cp866.h"

namespace cwlog {
namespace {

using export_text::Put;
using export_text::PutDigits;
using export_text::PutGroups;
using export_text::PutNumber;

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

// `text` and blanks after it to `width` characters (a longer text whole).
char* PutLeft(char* at, std::string_view text, std::size_t width) {
  at = Put(at, text);
  if (text.size() >= width) return at;
  std::memset(at, ' ', width - text.size());
  return at + (width - text.size());
}

// The QSO lines of one export, each written into one buffer whose room is kept from one QSO to
// the next; the own call's column, the same in every line, is made once.
class QsoLineMaker {
 public:
  explicit QsoLineMaker(std::string_view ownCall) {
    ownCall_.resize(std::max<std::size_t>(ownCall.size(), kCallWidth));
    PutLeft(ownCall_.data(), ownCall, kCallWidth);
    line_.resize(kMaxLengthBesideOwnCall + ownCall_.size());
  }

  // The QSO line of `qso`, which lasts until the next one is made.
  std::string_view Line(const ExportedQso& qso) {
    std::string_view report = qso.mode == kModeCw ? "599" : "59";
    char* const start = line_.data();
    char* at = Put(start, "QSO: ");
    at = PutFrequency(at, qso);
    *at++ = ' ';
    at = Put(at, kQsoModes[qso.mode]);
    *at++ = ' ';
    at = PutDigits(at, qso.year, 4);
    *at++ = '-';
    at = PutDigits(at, qso.month, 2);
    *at++ = '-';
    at = PutDigits(at, qso.day, 2);
    *at++ = ' ';
    at = Put(Put(at, qso.hour), qso.minute);
    *at++ = ' ';
    at = Put(at, ownCall_);
    at = PutSide(at, report, qso.sent);
    *at++ = ' ';
    at = export_text::PutLeft<kCallWidth>(at, qso.call);
    at = PutSide(at, report, qso.received);
    return {start, static_cast<std::size_t>(at - start)};
  }

 private:
  static constexpr std::size_t kCallWidth = 13;
  // Room for a QSO line but its own call: a frequency of up to 20 digits and 60 more characters.
  static constexpr std::size_t kMaxLengthBesideOwnCall = 128;

  // The frequency field, at least five columns with blanks in front: the QSO's frequency in whole
  // kHz on the HF bands when the log has it, the band's own value otherwise (and always on 144
  // and 432, which Cabrillo names by band).
  static char* PutFrequency(char* at, const ExportedQso& qso) {
    constexpr int kLastHfBand = 6;
    char kilohertz[24];
    std::string_view text = kFrequencies[static_cast<std::size_t>(qso.band)];
    if (qso.frequencyHz > 0 && qso.band <= kLastHfBand) {
      char* end = PutNumber(kilohertz, static_cast<uint64_t>((qso.frequencyHz + 500) / 1000));
      text = std::string_view(kilohertz, static_cast<std::size_t>(end - kilohertz));
    }
    if (text.size() < 5) {
      std::memset(at, ' ', 5 - text.size());
      at += 5 - text.size();
    }
    return Put(at, text);
  }

  // The report and the exchange of one side, after the blank that parts them from the call:
  // " 599 014 026".
  static char* PutSide(char* at, std::string_view report, const ShortString<6>& exchange) {
    *at++ = ' ';
    at = PutLeft(at, report, 3);
    *at++ = ' ';
    return PutGroups(at, exchange);
  }

  std::string ownCall_;
  std::string line_;
};

}  // namespace

void WriteCabrillo(const ExportedLog& log, std::string_view ownCall, std::string_view createdBy,
                   const LineSink& out) {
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
  for (const std::string& line : lines) out(line);
  QsoLineMaker qsoLines(ownCall);
  for (const ExportedQso& qso : log.qsos) out(qsoLines.Line(qso));
  out("END-OF-LOG:");
}

}  // namespace cwlog
