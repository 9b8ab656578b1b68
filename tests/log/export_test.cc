// The Cabrillo and ADIF exports of a log: exact files for a fixture log that spans every band, the
// modes, a dupe, exchanges with '?', midnight and New Year; every line checked against the
// Cabrillo 3.0 rules and the ADIF file read back by a reader of its own; the lines that cannot be
// exported; a missing log and a directory that cannot be written.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "log/adif_export.h"
#include "log/cabrillo_export.h"
#include "log/contest_log.h"
#include "log/exported_log.h"
#include "log/log_export.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

const std::string kCreatedBy = std::string("cwlog ") + CWLOG_VERSION;

// The lines of each exported file, all at once.
std::vector<std::string> CabrilloLines(const ExportedLog& log, std::string_view ownCall,
                                       std::string_view createdBy) {
  std::vector<std::string> lines;
  WriteCabrillo(log, ownCall, createdBy,
                [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}
std::vector<std::string> AdifLines(const ExportedLog& log, std::string_view ownCall,
                                   std::string_view createdTimestamp, std::string_view logName,
                                   std::string_view programVersion) {
  std::vector<std::string> lines;
  WriteAdif(log, ownCall, createdTimestamp, logName, programVersion,
            [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

// "Иван" in code page 866, and in UTF-8.
constexpr const char* kIvanCp866 = "\x88\xa2\xa0\xad";
constexpr const char* kIvanUtf8 = "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd";

std::vector<std::string> Head() {
  return {"<START-OF-HEAD>",
          "Contest  : RF VHF Championship",
          "Station  : Q1ABC/P",
          std::string("Name     : ") + kIvanCp866 + " Petrov",
          "Team     : Radio Club 7",
          "Address  : Flat 12, Building 5, Long Street near the Old Mill",
          "Address  : Town 12345",
          "E-mail   : q1abc@example.org",
          "Equipment: TRX 100 W",
          "Antennae :",
          "Comments : Good conditions",
          "<END-OF-HEAD>",
          std::string(65, '-'),
          "DATE        BAND MODE  UT       STATION    SENT      RCVD     PTS",
          std::string(65, '-'),
          "<START-OF-LOG>"};
}

// One QSO of the fixture: its log line, its Cabrillo QSO line and its ADIF record.
struct ExportCase {
  std::string logLine;
  const char* cabrillo;
  const char* adif;
};

std::string Line(const char* date, const char* band, const char* mode, const char* time,
                 const char* call, const char* sent, const char* received, const char* points) {
  return FormatQsoLine(date, band, mode, time, call, sent, received, points);
}

const std::vector<ExportCase>& Fixture() {
  static const std::vector<ExportCase> kCases = {
      {Line("DEC.31.2002", "1.8", "CW", "23:58:10", "Q2AAA", "000001", "005007", "1"),
       "QSO:  1800 CW 2002-12-31 2358 Q1ABC/P       599 000 001 Q2AAA         599 005 007",
       "<CALL:5>Q2AAA <QSO_DATE:8>20021231 <TIME_ON:6>235810 <BAND:4>160m <MODE:2>CW "
       "<STX_STRING:7>000 001 <SRX_STRING:7>005 007 <STX:1>1 <SRX:1>7 "
       "<STATION_CALLSIGN:7>Q1ABC/P <CONTEST_ID:19>RF-VHF-CHAMPIONSHIP <EOR>"},
      {Line("DEC.31.2002", "3.5", "CW", "23:59:59", "Q2BBB", "007002", "011003", "1"),
       "QSO:  3500 CW 2002-12-31 2359 Q1ABC/P       599 007 002 Q2BBB         599 011 003",
       "<CALL:5>Q2BBB <QSO_DATE:8>20021231 <TIME_ON:6>235959 <BAND:3>80m <MODE:2>CW "
       "<STX_STRING:7>007 002 <SRX_STRING:7>011 003 <STX:1>2 <SRX:1>3 "
       "<STATION_CALLSIGN:7>Q1ABC/P <CONTEST_ID:19>RF-VHF-CHAMPIONSHIP <EOR>"},
      // Past midnight into the new year; a dupe of the first QSO, on another band and mode.
      {Line("JAN.01.2003", "7  ", "SB", "00:00:00", "Q2AAA", "003003", "012004", "-"),
       "QSO:  7000 PH 2003-01-01 0000 Q1ABC/P       59  003 003 Q2AAA         59  012 004",
       "<CALL:5>Q2AAA <QSO_DATE:8>20030101 <TIME_ON:6>000000 <BAND:3>40m <MODE:3>SSB "
       "<STX_STRING:7>003 003 <SRX_STRING:7>012 004 <STX:1>3 <SRX:1>4 "
       "<STATION_CALLSIGN:7>Q1ABC/P <CONTEST_ID:19>RF-VHF-CHAMPIONSHIP <APP_CWLOG_DUPE:1>Y "
       "<EOR>"},
      {Line("JAN.01.2003", "14 ", "FM", "00:01:00", "Q2CCC", "004004", "013005", "1"),
       "QSO: 14000 FM 2003-01-01 0001 Q1ABC/P       59  004 004 Q2CCC         59  013 005",
       "<CALL:5>Q2CCC <QSO_DATE:8>20030101 <TIME_ON:6>000100 <BAND:3>20m <MODE:2>FM "
       "<STX_STRING:7>004 004 <SRX_STRING:7>013 005 <STX:1>4 <SRX:1>5 "
       "<STATION_CALLSIGN:7>Q1ABC/P <CONTEST_ID:19>RF-VHF-CHAMPIONSHIP <EOR>"},
      // A received serial with a figure not copied: no SRX.
      {Line("JAN.01.2003", "21 ", "CW", "00:02:00", "Q2DDD", "005005", "00102?", "1"),
       "QSO: 21000 CW 2003-01-01 0002 Q1ABC/P       599 005 005 Q2DDD         599 001 02?",
       "<CALL:5>Q2DDD <QSO_DATE:8>20030101 <TIME_ON:6>000200 <BAND:3>15m <MODE:2>CW "
       "<STX_STRING:7>005 005 <SRX_STRING:7>001 02? <STX:1>5 "
       "<STATION_CALLSIGN:7>Q1ABC/P <CONTEST_ID:19>RF-VHF-CHAMPIONSHIP <EOR>"},
      // ... whose group was passed on with its '?'.
      {Line("JAN.01.2003", "28 ", "CW", "00:03:00", "Q2EEE", "02?006", "014006", "1"),
       "QSO: 28000 CW 2003-01-01 0003 Q1ABC/P       599 02? 006 Q2EEE         599 014 006",
       "<CALL:5>Q2EEE <QSO_DATE:8>20030101 <TIME_ON:6>000300 <BAND:3>10m <MODE:2>CW "
       "<STX_STRING:7>02? 006 <SRX_STRING:7>014 006 <STX:1>6 <SRX:1>6 "
       "<STATION_CALLSIGN:7>Q1ABC/P <CONTEST_ID:19>RF-VHF-CHAMPIONSHIP <EOR>"},
      {Line("JAN.01.2003", "144", "CW", "00:04:00", "Q2FFF/P", "014007", "099123", "1"),
       "QSO:   144 CW 2003-01-01 0004 Q1ABC/P       599 014 007 Q2FFF/P       599 099 123",
       "<CALL:7>Q2FFF/P <QSO_DATE:8>20030101 <TIME_ON:6>000400 <BAND:2>2m <MODE:2>CW "
       "<STX_STRING:7>014 007 <SRX_STRING:7>099 123 <STX:1>7 <SRX:3>123 "
       "<STATION_CALLSIGN:7>Q1ABC/P <CONTEST_ID:19>RF-VHF-CHAMPIONSHIP <EOR>"},
      {Line("JAN.01.2003", "432", "CW", "00:05:00", "Q2GGG", "123008", "456789", "1"),
       "QSO:   432 CW 2003-01-01 0005 Q1ABC/P       599 123 008 Q2GGG         599 456 789",
       "<CALL:5>Q2GGG <QSO_DATE:8>20030101 <TIME_ON:6>000500 <BAND:4>70cm <MODE:2>CW "
       "<STX_STRING:7>123 008 <SRX_STRING:7>456 789 <STX:1>8 <SRX:3>789 "
       "<STATION_CALLSIGN:7>Q1ABC/P <CONTEST_ID:19>RF-VHF-CHAMPIONSHIP <EOR>"},
  };
  return kCases;
}

// A QSO on a band that is not one of the eight: no frequency to give, so it is left out.
const std::string kUnknownBandLine =
    Line("JAN.01.2003", "?  ", "CW", "00:06:00", "Q2HHH", "789009", "001001", "1");

// The fixture log as a quit leaves it: head, QSO lines, closing block with the score table.
std::vector<std::string> FixtureLog() {
  std::vector<std::string> lines = Head();
  for (const ExportCase& c : Fixture()) lines.push_back(c.logLine);
  lines.push_back(kUnknownBandLine);
  lines.insert(lines.end(), {"<END-OF-LOG>", "", "          SCORE TABLE", std::string(34, '-'),
                             "Band            QSOs:        QSO", "Total:      8     1     1      8",
                             "FINAL SCORE:                   8", "<END-OF-FILE>"});
  return lines;
}

// ---- Cabrillo 3.0, checked by rules of its own ----

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    std::size_t end = text.find(' ', at);
    tokens.push_back(text.substr(at, end - at));
    at = end;
  }
  return tokens;
}

bool IsCall(const std::string& text) {
  return !text.empty() &&
         text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/") == std::string::npos;
}

bool IsDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  std::string y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d)) return false;
  int month = std::atoi(m.c_str()), day = std::atoi(d.c_str()), year = std::atoi(y.c_str());
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month >= 1 && month <= 12 && day >= 1 &&
         day <= (month == 2 && !leap ? 28 : kDays[month - 1]);
}

// A frequency field: kHz within one of the HF bands, or a band designator from 50 MHz up.
bool IsFrequency(const std::string& text) {
  static const std::set<std::string> kDesignators = {"50",  "70",   "144",  "222", "432",
                                                     "902", "1.2G", "2.3G", "3.4G"};
  if (kDesignators.contains(text)) return true;
  if (!AllDigits(text)) return false;
  int khz = std::atoi(text.c_str());
  static const int kRanges[][2] = {{1800, 2000},   {3500, 4000},   {7000, 7300},
                                   {14000, 14350}, {21000, 21450}, {28000, 29700}};
  for (const auto& range : kRanges) {
    if (khz >= range[0] && khz <= range[1]) return true;
  }
  return false;
}

// What is wrong with one QSO line: freq mo date time call rst exch exch call rst exch exch.
std::string QsoFault(const std::string& value) {
  std::vector<std::string> t = Tokens(value);
  if (t.size() != 12) return "12 fields expected";
  static const std::set<std::string> kModes = {"CW", "PH", "FM", "RY", "DG"};
  if (!IsFrequency(t[0])) return "frequency " + t[0];
  if (!kModes.contains(t[1])) return "mode " + t[1];
  if (!IsDate(t[2])) return "date " + t[2];
  if (t[3].size() != 4 || !AllDigits(t[3]) || std::atoi(t[3].substr(0, 2).c_str()) > 23 ||
      std::atoi(t[3].substr(2).c_str()) > 59) {
    return "time " + t[3];
  }
  for (int call : {4, 8}) {
    if (!IsCall(t[call])) return "call " + t[call];
  }
  for (int rst : {5, 9}) {
    if (t[rst] != (t[1] == "CW" ? "599" : "59")) return "report " + t[rst];
  }
  for (int group : {6, 7, 10, 11}) {
    if (t[group].size() != 3 || t[group].find_first_not_of("0123456789?") != std::string::npos) {
      return "exchange group " + t[group];
    }
  }
  return {};
}

std::size_t Utf8Length(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// What is wrong with one line of a Cabrillo 3.0 file; empty when nothing is. Address lines keep
// the 45 characters the format allows them; the other text lines are held to 75, so that a
// reader never has to wrap them.
std::string CabrilloFault(const std::string& line) {
  std::size_t colon = line.find(':');
  if (colon == std::string::npos) return "no tag";
  std::string tag = line.substr(0, colon), rest = line.substr(colon + 1);
  if (tag == "END-OF-LOG") return rest.empty() ? "" : "text after END-OF-LOG:";
  // The tag, ": " and the value; a QSO line's fields are aligned in columns, so its frequency
  // may stand further on.
  if (tag == "QSO") return rest.starts_with(" ") ? QsoFault(rest) : "no blank after QSO:";
  if (rest.size() < 2 || rest[0] != ' ' || rest[1] == ' ') return "no value after the tag";
  std::string value = rest.substr(1);
  static const std::set<std::string> kBands = {"ALL", "160M", "80M", "40M", "20M",
                                               "15M", "10M",  "6M",  "2M",  "432"};
  static const std::set<std::string> kModes = {"CW", "DIGI", "FM", "RTTY", "SSB", "MIXED"};
  static const std::set<std::string> kTextTags = {"CREATED-BY", "CLUB", "NAME", "EMAIL", "SOAPBOX"};
  if (tag == "START-OF-LOG") return value == "3.0" ? "" : "version " + value;
  if (tag == "CALLSIGN") return IsCall(value) ? "" : "callsign " + value;
  if (tag == "CATEGORY-BAND") return kBands.contains(value) ? "" : "band " + value;
  if (tag == "CATEGORY-MODE") return kModes.contains(value) ? "" : "mode " + value;
  if (tag == "CLAIMED-SCORE") return AllDigits(value) ? "" : "score " + value;
  if (tag == "CONTEST") {
    return value.size() <= 32 && value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") ==
                                     std::string::npos
               ? ""
               : "contest " + value;
  }
  if (tag == "ADDRESS") return Utf8Length(value) <= 45 ? "" : "address longer than 45";
  if (kTextTags.contains(tag)) return Utf8Length(line) <= 75 ? "" : "line longer than 75";
  return "unknown tag " + tag;
}

// The whole file: START-OF-LOG first, END-OF-LOG last, the header before the QSO lines, every
// line by the rules above. Returns the faults, one per line at fault.
std::vector<std::string> CabrilloFaults(const std::vector<std::string>& lines) {
  std::vector<std::string> faults;
  if (lines.empty() || lines.front() != "START-OF-LOG: 3.0") faults.push_back("first line");
  if (lines.empty() || lines.back() != "END-OF-LOG:") faults.push_back("last line");
  bool inQsos = false;
  for (const std::string& line : lines) {
    if (std::string fault = CabrilloFault(line); !fault.empty()) {
      faults.push_back(line + ": " + fault);
    }
    bool qso = line.starts_with("QSO:");
    if (inQsos && !qso && line != "END-OF-LOG:") faults.push_back(line + ": header after QSOs");
    inQsos |= qso;
  }
  return faults;
}

TEST(CabrilloExportTest, TheFixtureLogGivesTheHeaderAndOneLinePerQso) {
  ExportedLog log = ReadExportedLog(FixtureLog());
  std::vector<std::string> expected = {
      "START-OF-LOG: 3.0",
      "CREATED-BY: " + kCreatedBy,
      "CALLSIGN: Q1ABC/P",
      "CONTEST: RF-VHF-CHAMPIONSHIP",
      "CATEGORY-BAND: ALL",
      "CATEGORY-MODE: MIXED",
      "CLAIMED-SCORE: 7",
      "CLUB: Radio Club 7",
      std::string("NAME: ") + kIvanUtf8 + " Petrov",
      "ADDRESS: Flat 12, Building 5, Long Street near the Old",
      "ADDRESS: Mill",
      "ADDRESS: Town 12345",
      "EMAIL: q1abc@example.org",
      "SOAPBOX: Good conditions",
      "SOAPBOX: Equipment: TRX 100 W",
  };
  for (const ExportCase& c : Fixture()) expected.push_back(c.cabrillo);
  expected.push_back("END-OF-LOG:");
  EXPECT_EQ(CabrilloLines(log, ExportCallOf(log.ownCall), kCreatedBy), expected);
  EXPECT_EQ(CabrilloFaults(expected), std::vector<std::string>());
  // The rules catch what they are there for.
  for (const char* broken :
       {"QSO:  1800 CW 2002-12-31 2360 Q1ABC/P       599 000 001 Q2AAA         599 005 007",
        "QSO:  1800 SB 2002-12-31 2358 Q1ABC/P       599 000 001 Q2AAA         599 005 007",
        "QSO:  1800 CW 2002-12-31 2358 Q1ABC/P       599 000001 Q2AAA          599 005 007",
        "QSO:  1430 CW 2002-12-31 2358 Q1ABC/P       599 000 001 Q2AAA         599 005 007",
        "CATEGORY-BAND: 70CM", "CONTEST: RF VHF", "START-OF-LOG: 2.0", "END-OF-LOG: x",
        "ADDRESS: Flat 12, Building 5, Long Street near the Old Mill"}) {
    EXPECT_NE(CabrilloFault(broken), "") << broken;
  }
}

// The categories that the QSOs show; the band of a one-band log as Cabrillo names it.
TEST(CabrilloExportTest, CategoriesFollowTheBandsAndModesOfTheQsos) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> bandsAndModes;
    const char* band;
    const char* mode;
  };
  const Case kCases[] = {
      {{{"144", "CW"}, {"144", "CW"}}, "2M", "CW"},
      {{{"432", "SB"}}, "432", "SSB"},
      {{{"1.8", "FM"}}, "160M", "FM"},
      {{{"28 ", "CW"}, {"21 ", "CW"}}, "ALL", "CW"},
      {{{"144", "CW"}, {"144", "FM"}}, "2M", "MIXED"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> lines = Head();
    for (auto [band, mode] : c.bandsAndModes) {
      lines.push_back(
          Line("AUG.02.2002", band, mode, "12:00:00", "Q2AAA", "000001", "000002", "1"));
    }
    std::vector<std::string> cabrillo = CabrilloLines(ReadExportedLog(lines), "Q1ABC", kCreatedBy);
    EXPECT_EQ(cabrillo[4], std::string("CATEGORY-BAND: ") + c.band) << c.band;
    EXPECT_EQ(cabrillo[5], std::string("CATEGORY-MODE: ") + c.mode) << c.mode;
  }
}

// A log of 2,000 QSOs as a long contest leaves it, every band, mode and call form: each line of
// the export keeps the rules.
TEST(CabrilloExportTest, EveryLineOfALongLogKeepsTheRules) {
  std::mt19937 random(14);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  static const char* kBands[] = {"1.8", "3.5", "7  ", "14 ", "21 ", "28 ", "144", "432"};
  static const char* kModes[] = {"CW", "SB", "FM"};
  static const char* kCalls[] = {"Q2AAA", "Q12ABC/P", "Q3/Q2BBB", "Q9Z", "Q2ABCDEFGH"};
  std::vector<std::string> lines = Head();
  for (int i = 0; i < 2000; ++i) {
    int minutes = i * 3;
    char date[16], time[16], sent[8], received[8];
    std::snprintf(date, sizeof date, "AUG.%02d.2002", 2 + minutes / 1440);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", minutes / 60 % 24, minutes % 60, pick(60));
    std::snprintf(sent, sizeof sent, "%03d%03d", pick(1000), (i + 1) % 1000);
    std::snprintf(received, sizeof received, "%03d%03d", pick(1000), pick(1000));
    if (pick(10) == 0) received[5] = '?';
    lines.push_back(Line(date, kBands[pick(8)], kModes[pick(3)], time, kCalls[pick(5)], sent,
                         received, pick(5) == 0 ? "-" : "1"));
  }
  ExportedLog log = ReadExportedLog(lines);
  ASSERT_EQ(log.qsos.size(), 2000u);
  EXPECT_TRUE(log.leftOut.empty());
  std::vector<std::string> cabrillo = CabrilloLines(log, "Q1ABC/P", kCreatedBy);
  EXPECT_EQ(CabrilloFaults(cabrillo), std::vector<std::string>());
}

// ---- ADIF 3.1, read back by a reader of its own ----

struct AdifFile {
  std::string headerText;
  std::map<std::string, std::string> header;
  // Each record's fields in the order they stand.
  std::vector<std::vector<std::pair<std::string, std::string>>> records;
  std::string fault;
};

// Reads an ADI file: free header text up to the first '<' (when the file does not start with
// one), fields <NAME:LENGTH[:TYPE]>DATA with LENGTH counted in bytes, <EOH> and <EOR>. Names are
// taken in upper case, as they match without regard to case.
AdifFile ReadAdi(const std::string& bytes) {
  AdifFile file;
  bool inHeader = !bytes.starts_with("<");
  std::vector<std::pair<std::string, std::string>> record;
  std::size_t at = 0;
  if (inHeader) file.headerText = bytes.substr(0, bytes.find('<'));
  while ((at = bytes.find('<', at)) != std::string::npos) {
    std::size_t close = bytes.find('>', at);
    if (close == std::string::npos) {
      file.fault = "a tag without '>'";
      return file;
    }
    std::string specifier = bytes.substr(at + 1, close - at - 1);
    for (char& c : specifier) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    at = close + 1;
    if (specifier == "EOH") {
      if (!inHeader) file.fault = "<EOH> outside the header";
      inHeader = false;
      continue;
    }
    if (specifier == "EOR") {
      file.records.push_back(record);
      record.clear();
      continue;
    }
    std::size_t colon = specifier.find(':');
    std::string name = specifier.substr(0, colon);
    std::string length = specifier.substr(colon + 1, specifier.find(':', colon + 1) - colon - 1);
    if (colon == std::string::npos || !AllDigits(length)) {
      file.fault = "no length in <" + specifier + ">";
      return file;
    }
    std::string data = bytes.substr(at, std::stoul(length));
    at += data.size();
    if (inHeader) {
      file.header[name] = data;
    } else {
      record.emplace_back(name, data);
    }
  }
  if (!record.empty()) file.fault = "fields after the last <EOR>";
  return file;
}

std::string FieldOf(const std::vector<std::pair<std::string, std::string>>& record,
                    const std::string& name) {
  for (const auto& [field, data] : record) {
    if (field == name) return data;
  }
  return {};
}

// The ADIF 3.1 rules for the fields the export writes.
std::string AdifFault(const std::string& name, const std::string& data) {
  static const std::set<std::string> kBands = {"160m", "80m", "40m", "20m",
                                               "15m",  "10m", "2m",  "70cm"};
  static const std::set<std::string> kModes = {"CW", "SSB", "FM"};
  for (unsigned char c : data) {
    if (c < 32 || c > 126) return name + " holds a byte that is not printable ASCII";
  }
  if (name == "CALL" || name == "STATION_CALLSIGN") return IsCall(data) ? "" : name + " " + data;
  if (name == "QSO_DATE") {
    return data.size() == 8 &&
                   IsDate(data.substr(0, 4) + "-" + data.substr(4, 2) + "-" + data.substr(6))
               ? ""
               : "date " + data;
  }
  if (name == "TIME_ON") {
    return data.size() == 6 && AllDigits(data) && std::stoi(data.substr(0, 2)) < 24 &&
                   std::stoi(data.substr(2, 2)) < 60 && std::stoi(data.substr(4)) < 60
               ? ""
               : "time " + data;
  }
  if (name == "BAND") return kBands.contains(data) ? "" : "band " + data;
  if (name == "MODE") return kModes.contains(data) ? "" : "mode " + data;
  if (name == "STX" || name == "SRX") return AllDigits(data) ? "" : name + " " + data;
  if (name == "STX_STRING" || name == "SRX_STRING" || name == "CONTEST_ID") return {};
  if (name == "APP_CWLOG_DUPE") return data == "Y" ? "" : "dupe mark " + data;
  if (name == "FREQ") {
    std::size_t point = data.find('.');
    return point != std::string::npos && AllDigits(data.substr(0, point)) &&
                   AllDigits(data.substr(point + 1))
               ? ""
               : "frequency " + data;
  }
  return "unknown field " + name;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

TEST(AdifExportTest, TheFixtureLogGivesTheHeaderAndOneRecordPerQso) {
  std::vector<std::string> expected = {
      "ADIF export of Q1ABC-P.log by cwlog",
      "<ADIF_VER:5>3.1.4",
      "<CREATED_TIMESTAMP:15>20030101 010203",
      "<PROGRAMID:5>cwlog",
      std::string("<PROGRAMVERSION:") + std::to_string(std::string(CWLOG_VERSION).size()) + ">" +
          CWLOG_VERSION,
      "<EOH>",
  };
  for (const ExportCase& c : Fixture()) expected.push_back(c.adif);
  EXPECT_EQ(AdifLines(ReadExportedLog(FixtureLog()), "Q1ABC/P", "20030101 010203", "Q1ABC-P.log",
                      CWLOG_VERSION),
            expected);
}

TEST(AdifExportTest, AReaderOfItsOwnFindsEveryQsoWithFieldsThatKeepTheRules) {
  ExportedLog log = ReadExportedLog(FixtureLog());
  AdifFile file =
      ReadAdi(Joined(AdifLines(log, "Q1ABC/P", "20030101 010203", "Q1ABC-P.log", CWLOG_VERSION)));
  ASSERT_EQ(file.fault, "");
  EXPECT_FALSE(file.headerText.empty());
  EXPECT_EQ(file.header["ADIF_VER"], "3.1.4");
  EXPECT_EQ(file.header["PROGRAMID"], "cwlog");
  EXPECT_EQ(file.header["PROGRAMVERSION"], CWLOG_VERSION);
  EXPECT_EQ(file.header["CREATED_TIMESTAMP"], "20030101 010203");
  ASSERT_EQ(file.records.size(), Fixture().size());
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    const auto& record = file.records[i];
    for (const auto& [name, data] : record) EXPECT_EQ(AdifFault(name, data), "") << i;
    // In log order, each with the call, date and time of its log line.
    const std::string& logLine = Fixture()[i].logLine;
    EXPECT_EQ(FieldOf(record, "CALL"), logLine.substr(32, logLine.find(' ', 32) - 32)) << i;
    EXPECT_EQ(FieldOf(record, "TIME_ON"),
              logLine.substr(22, 2) + logLine.substr(25, 2) + logLine.substr(28, 2));
    EXPECT_EQ(FieldOf(record, "STX_STRING"), logLine.substr(43, 7));
    EXPECT_EQ(FieldOf(record, "SRX_STRING"), logLine.substr(53, 7));
    EXPECT_EQ(FieldOf(record, "APP_CWLOG_DUPE"), logLine.back() == '-' ? "Y" : "") << i;
  }
}

// A QSO logged with the radio read carries its frequency: Cabrillo's in whole kHz on HF (the
// band designator on 144 and 432, as without one), ADIF's FREQ in MHz.
TEST(ExportedLogTest, TheFrequencyOfAQsoGoesIntoBothFiles) {
  std::vector<std::string> log = Head();
  log.push_back(Line("AUG.02.2002", "14 ", "CW", "12:00:00", "Q2AAA", "000001", "001001", "1") +
                QsoFrequencyField(14'025'600));
  log.push_back(Line("AUG.02.2002", "144", "CW", "12:01:00", "Q2BBB", "001002", "002002", "1") +
                QsoFrequencyField(144'050'300));
  log.push_back(Line("AUG.02.2002", "3.5", "CW", "12:02:00", "Q2CCC", "002003", "003003", "1"));
  ExportedLog read = ReadExportedLog(log);
  ASSERT_EQ(read.qsos.size(), 3u);
  std::vector<std::string> cabrillo = CabrilloLines(read, "Q1ABC", kCreatedBy);
  std::vector<std::string> qsoLines(cabrillo.end() - 4, cabrillo.end() - 1);
  EXPECT_EQ(
      qsoLines,
      (std::vector<std::string>{
          "QSO: 14026 CW 2002-08-02 1200 Q1ABC         599 000 001 Q2AAA         599 001 001",
          "QSO:   144 CW 2002-08-02 1201 Q1ABC         599 001 002 Q2BBB         599 002 002",
          "QSO:  3500 CW 2002-08-02 1202 Q1ABC         599 002 003 Q2CCC         599 003 003"}));
  EXPECT_EQ(CabrilloFaults(cabrillo), std::vector<std::string>());
  std::vector<std::string> adif =
      AdifLines(read, "Q1ABC", "20030101 010203", "Q1ABC.log", CWLOG_VERSION);
  AdifFile file = ReadAdi(Joined(adif));
  ASSERT_EQ(file.records.size(), 3u);
  for (const auto& record : file.records) {
    for (const auto& [name, data] : record) EXPECT_EQ(AdifFault(name, data), "");
  }
  EXPECT_EQ(FieldOf(file.records[0], "FREQ"), "14.0256");
  EXPECT_EQ(FieldOf(file.records[1], "FREQ"), "144.0503");
  EXPECT_EQ(FieldOf(file.records[2], "FREQ"), "");
}

// A field's length is the count of its bytes, whatever they are.
TEST(AdifExportTest, AFieldLengthCountsBytes) {
  EXPECT_EQ(AdifField("CALL", "Q2AAA"), "<CALL:5>Q2AAA");
  EXPECT_EQ(AdifField("STX_STRING", "02? 006"), "<STX_STRING:7>02? 006");
  EXPECT_EQ(AdifField("X", ""), "<X:0>");
  EXPECT_EQ(AdifField("NAME", kIvanUtf8), std::string("<NAME:8>") + kIvanUtf8);
}

// ---- What the exports leave out ----

TEST(ExportedLogTest, LinesThatCannotBeExportedAreLeftOutWithTheirNumberAndReason) {
  struct Case {
    std::string line;
    const char* reason;  // empty: the line is exported
  };
  const std::string kTail = "  Q2AAA      000 001   002 003   1";
  const Case kCases[] = {
      {"JAN.01.2003  144  CW  12:34:56" + kTail, ""},
      {"jan.01.2003  144  CW  12:34:56" + kTail, "no date"},
      {"FEB.29.2003  144  CW  12:34:56" + kTail, "is no date"},
      {"FEB.29.2004  144  CW  12:34:56" + kTail, ""},
      {"AUX.01.2003  144  CW  12:34:56" + kTail, "is no date"},
      {"JAN.01.2003  144  CW  24:00:00" + kTail, "is no time"},
      {"JAN.01.2003  144  CW  12:3x:56" + kTail, "is no time"},
      {"JAN.01.2003  10   CW  12:34:56" + kTail, "band"},
      {"JAN.01.2003  144  CW  12:34:56  Q2 AB      000 001   002 003   1", "call"},
      {"JAN.01.2003  144  CW  12:34:56  Q2\x8f"
       "AB      000 001   002 003   1",
       "call"},
      {"JAN.01.2003  144  CW  12:34:56  q2aaa/p    000 001   002 003   1", ""},
      {"JAN.01.2003  144  CW  12:34:56" + std::string(30, ' '), "too short"},
      {"JAN.01.2003  144  CW  12:34:56  Q2AAA      000 017", "not a QSO line"},
      {"Comments written into the log", "not a QSO line"},
      {"JAN.01.2003  144  CW  12:34:56  Q2AAA      xxx xxx   002 003   1                ",
       "no sent exchange"},
      // A letter the log editor let into an exchange: exported without it, the exchange would
      // not be what the log says.
      {"JAN.01.2003  144  CW  12:34:56  Q2         000 00B   003 004   1", "neither a digit"},
      {"JAN.01.2003 144 CW 12:34:56 Q2AAAAAAAA 000 001 0O2 003 1" + std::string(10, ' '),
       "neither a digit"},
      {"JAN.01.2003  144  CW  12:34:56  Q2AAA      000 00?   00? 003   1", ""},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> lines = Head();
    lines.push_back(c.line);
    lines.push_back("<END-OF-LOG>");
    ExportedLog log = ReadExportedLog(lines);
    if (*c.reason == '\0') {
      EXPECT_EQ(log.qsos.size(), 1u) << c.line;
      EXPECT_TRUE(log.leftOut.empty()) << c.line;
      continue;
    }
    EXPECT_TRUE(log.qsos.empty()) << c.line;
    ASSERT_EQ(log.leftOut.size(), 1u) << c.line;
    EXPECT_EQ(log.leftOut[0].number, static_cast<int>(Head().size()) + 1);
    EXPECT_EQ(log.leftOut[0].text, c.line);
    EXPECT_NE(log.leftOut[0].reason.find(c.reason), std::string::npos)
        << c.line << ": " << log.leftOut[0].reason;
  }
}

// The call of a hand-edited line is written upper case; a line without a date token of its own
// takes the one of the line before, as the read-back does.
TEST(ExportedLogTest, ALineWithoutADateTakesTheDateOfTheLineBefore) {
  std::vector<std::string> lines = Head();
  lines.push_back(Line("JAN.01.2003", "144", "CW", "12:00:00", "q2aaa", "000001", "000002", "1"));
  lines.push_back("02.01.2003   144  CW  12:01:00  Q2BBB      000 002   000 003   1");
  ExportedLog log = ReadExportedLog(lines);
  ASSERT_EQ(log.qsos.size(), 2u);
  EXPECT_EQ(log.qsos[0].call.str(), "Q2AAA");
  EXPECT_EQ(log.qsos[1].day, 1);
  EXPECT_EQ(log.qsos[1].call.str(), "Q2BBB");
}

// ---- The files ----

class ExportLogTest : public SimProgramTest {
 protected:
  ExportLogTest() { s.setup.ownCall = "Q1ABC/P"; }
  ExportReport Export() {
    return ExportLog(sim.files(), s.setup, {ExportFormat::kCabrillo, ExportFormat::kAdif},
                     {2003, 1, 1}, {1, 2, 3, 0});
  }
};

TEST_F(ExportLogTest, BothFilesStandBesideTheLogWhichStaysAsItWas) {
  WriteBytes("Q1ABC-P.log", Joined(FixtureLog()));
  ExportReport report = Export();
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(report.qsoCount, Fixture().size());
  ASSERT_EQ(report.files.size(), 2u);
  EXPECT_EQ(report.files[0].name, "Q1ABC-P.cbr");
  EXPECT_EQ(report.files[1].name, "Q1ABC-P.adi");
  EXPECT_TRUE(report.files[0].status.ok() && report.files[1].status.ok());
  EXPECT_EQ(FileBytes("Q1ABC-P.log"), Joined(FixtureLog()));
  EXPECT_EQ(FileLines("Q1ABC-P.cbr").size(), Fixture().size() + 16);
  EXPECT_EQ(ReadAdi(FileBytes("Q1ABC-P.adi")).records.size(), Fixture().size());
  // The file ends its lines with CR LF.
  EXPECT_TRUE(FileBytes("Q1ABC-P.cbr").ends_with("END-OF-LOG:\r\n"));
  ExportMessages text = ExportReportMessages(report, "/contest");
  EXPECT_EQ(text.written, "cwlog: 8 QSOs of Q1ABC-P.log written to Q1ABC-P.cbr and Q1ABC-P.adi.");
  ASSERT_EQ(text.problems.size(), 2u);
  EXPECT_NE(text.problems[0].find("1 line of Q1ABC-P.log left out"), std::string::npos);
  EXPECT_EQ(text.problems[1], "  line 25: the band is not one of the eight: " + kUnknownBandLine);
}

// The own call comes from the log head, else from the station file, else from the setup.
TEST_F(ExportLogTest, TheOwnCallComesFromTheHeadTheStationFileOrTheSetup) {
  std::vector<std::string> headless = {"<START-OF-LOG>", Fixture()[0].logLine};
  WriteBytes("Q1ABC-P.log", Joined(headless));
  Export();
  EXPECT_EQ(FileLines("Q1ABC-P.cbr")[2], "CALLSIGN: Q1ABC/P");
  WriteBytes("Q1ABC-P.INI", CrLf({"Q1ABC/QRP  7 1 1 1 5", "000001"}));
  Export();
  EXPECT_EQ(FileLines("Q1ABC-P.cbr")[2], "CALLSIGN: Q1ABC/QRP");
  WriteBytes("Q1ABC-P.log", Joined(FixtureLog()));
  Export();
  EXPECT_EQ(FileLines("Q1ABC-P.cbr")[2], "CALLSIGN: Q1ABC/P");
}

TEST_F(ExportLogTest, AMissingLogWritesNothingAndSaysSo) {
  ExportReport report = Export();
  EXPECT_TRUE(report.readStatus.notFound());
  EXPECT_TRUE(report.files.empty());
  EXPECT_FALSE(sim.files().Exists("Q1ABC-P.cbr"));
  ExportMessages text = ExportReportMessages(report, "/contest");
  EXPECT_EQ(text.written, "");
  EXPECT_EQ(text.problems,
            std::vector<std::string>{
                "cwlog: Q1ABC-P.log is not found in /contest: there is nothing to export."});
}

// A directory that cannot be written (read-only, or a read-only file system): the old export
// stays whole, the log untouched, and the message names the file and the reason.
TEST_F(ExportLogTest, ADirectoryThatCannotBeWrittenLeavesTheOldExportWhole) {
  WriteBytes("Q1ABC-P.log", Joined(FixtureLog()));
  WriteBytes("Q1ABC-P.cbr", "the export before\r\n");
  sim.FailFileOperations(FileOp::kRewrite, "Q1ABC-P.cbr", EROFS);
  ExportReport report = Export();
  EXPECT_FALSE(report.ok());
  EXPECT_EQ(report.files[0].status.error, EROFS);
  EXPECT_TRUE(report.files[1].status.ok());
  EXPECT_EQ(FileBytes("Q1ABC-P.cbr"), "the export before\r\n");
  ExportMessages text = ExportReportMessages(report, "/contest");
  EXPECT_EQ(text.written, "cwlog: 8 QSOs of Q1ABC-P.log written to Q1ABC-P.adi.");
  EXPECT_EQ(text.problems[0],
            "cwlog: cannot write Q1ABC-P.cbr in /contest: Read-only file system; Q1ABC-P.log is "
            "unchanged.");
}

}  // namespace
}  // namespace cwlog
