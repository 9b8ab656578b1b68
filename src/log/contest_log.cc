#include "log/contest_log.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "core/program.h"
#include "core/station_files.h"
#include "log/log_line.h"
#include "platform/pc_keys.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

inline constexpr std::string_view kEndOfHead = "<END-OF-HEAD>";

// The value of a head line: from the second character after its first ':' (the blank after the
// colon is skipped), or from its second character when it has no colon.
std::string HeadValue(const std::string& line) {
  std::size_t colon = line.find(':');
  std::size_t start = colon == std::string::npos ? 1 : colon + 2;
  return start < line.size() ? line.substr(start) : std::string();
}

// Waits for the operator to accept a missing log: Enter, Y or y go on, Alt+X ends the program,
// every other key is passed over.
void ConfirmMissingLog(Program& program) {
  Machine& machine = program.machine;
  for (;;) {
    keys::PcKey key = ReadPcKey(machine);
    if (key == keys::kEnter || key == keys::Char('Y') || key == keys::Char('y')) return;
    if (key == keys::kAltX) EndProgram(machine);
  }
}

// The labels of the head lines that name the contest and the station: the head writer makes these
// from the setup at every start, and the reader takes a line for one of them by its label.
constexpr std::string_view kIdentityLabels[] = {"Contest", "CONTEST", "Station", "STATION",
                                                "Name",    "NAME",    "Team",    "TEAM",
                                                "E-mail",  "E-MAIL",  "Address", "ADDRESS"};
// The three lines of the head the setup does not edit: the key word the reader takes each by, and
// its label.
constexpr std::pair<std::string_view, std::string_view> kOperatorLines[] = {
    {"Equipment", "Equipment:"}, {"Antennae", "Antennae :"}, {"Comments", "Comments :"}};

bool IsIdentityLine(const std::string& line) {
  for (std::string_view label : kIdentityLabels) {
    if (line.starts_with(label)) return true;
  }
  return false;
}

// A mark that a reader of the log goes by: the head's, or the one that begins or ends its body.
bool IsMark(const std::string& line) {
  std::string mark = line.substr(0, line.find_last_not_of(' ') + 1);
  mark.erase(0, std::min(mark.find_first_not_of(' '), mark.size()));
  return mark == "<START-OF-HEAD>" || mark == "<START-OF-LOG>" || mark == "<END-OF-LOG>";
}

// Whether `line` is one of the operator's lines from kOperatorLines[from] on.
bool IsOperatorLine(const std::string& line, std::size_t from) {
  for (std::size_t i = from; i < std::size(kOperatorLines); ++i) {
    if (line.starts_with(kOperatorLines[i].first)) return true;
  }
  return false;
}

// The head's own lines with each of the three operator's lines it lacks, put before the first of
// the later ones (or at the end), so that they keep the head writer's order: the label bare, or
// followed by the text the head reader took from elsewhere (a log whose head has no end mark).
std::vector<std::string> WithOperatorLines(std::vector<std::string> lines,
                                           const StationData& station) {
  const std::string_view texts[] = {station.equipment, station.antennae, station.comments};
  for (std::size_t i = 0; i < std::size(kOperatorLines); ++i) {
    auto isThis = [&](const std::string& line) {
      return line.starts_with(kOperatorLines[i].first);
    };
    if (std::any_of(lines.begin(), lines.end(), isThis)) continue;
    auto later = std::find_if(lines.begin(), lines.end(),
                              [&](const std::string& line) { return IsOperatorLine(line, i + 1); });
    std::string line(kOperatorLines[i].second);
    if (!texts[i].empty()) line += " " + std::string(texts[i]);
    lines.insert(later, line);
  }
  return lines;
}

// Takes the setup fields from one head line. A field is named by its label at the start of the
// line, where the head writer puts it; a key word further on belongs to a value (an address in
// "Station Road", a team called "... Contest Club") and names nothing. The shortest value taken
// for a field that the setup dialog edits is what the dialog requires before the field may be
// left (own call 3, name and team 2, an address line and the e-mail anything but empty),
// so that every head the dialog wrote is read back whole; a shorter value is passed over.
void ReadHeadLine(const std::string& line, StationData& station, ShortString<10>& ownCall,
                  uint8_t& fieldsFound, int& addressesRead) {
  std::string value = HeadValue(line);
  auto found = [&](std::string_view word, std::string_view upper, std::size_t minimum) {
    return (line.starts_with(word) || (!upper.empty() && line.starts_with(upper))) &&
           value.size() >= minimum;
  };
  if (found("Contest", "CONTEST", 3)) station.contestName = value;
  if (found("Station", "STATION", 3)) {
    ownCall = value;
    ++fieldsFound;
  }
  if (found("Name", "NAME", 2)) {
    station.operatorName = value;
    ++fieldsFound;
  }
  if (found("Team", "TEAM", 2)) {
    station.team = value;
    ++fieldsFound;
  }
  if (found("E-mail", "E-MAIL", 1)) station.email = value;
  if (found("Address", "ADDRESS", 1) && addressesRead < 3) {
    station.addressLines[static_cast<std::size_t>(addressesRead)] = value;
    if (addressesRead == 0) ++fieldsFound;
    ++addressesRead;
  }
  if (found("Equipment", "", 6)) station.equipment = value;
  if (found("Antennae", "", 6)) station.antennae = value;
  if (found("Comments", "", 3)) station.comments = value;
}

}  // namespace

// The mark inside a value (a team named with it) ends nothing, or the next start would lose the
// lines after it.
bool EndsHead(std::string_view line) {
  return line.substr(std::min(line.find_first_not_of(' '), line.size())).starts_with(kEndOfHead);
}

bool BelongsToHead(std::string_view line) {
  return !IsQsoLine(std::string(line.substr(0, kLogLineLength))) || EndsHead(line) ||
         EndsHead(line.substr(0, kHeadLineLength));
}

std::string FitField(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

void PadExchange(ShortString<6>& exchange) {
  // Where each character of an exchange of 1..5 characters goes among the six; zeros fill the
  // rest (read down a column: the table of the format).
  static constexpr std::array<std::array<int, 5>, 6> kPlaces = {
      {{}, {5}, {2, 5}, {2, 4, 5}, {1, 2, 4, 5}, {1, 2, 3, 4, 5}}};
  std::size_t length = exchange.size();
  if (length == 0 || length >= 6) return;  // empty or complete
  std::array<char, 6> padded;
  padded.fill('0');
  for (std::size_t i = 0; i < length; ++i) {
    padded[static_cast<std::size_t>(kPlaces[length][i])] = exchange[i];
  }
  exchange = std::string_view(padded.data(), padded.size());
}

namespace {

// Puts `text` cut or filled with blanks to `width` characters at `at`, then `gap` blanks; returns
// where the next field begins.
std::size_t PutField(QsoLineBuffer& line, std::size_t at, std::string_view text, std::size_t width,
                     std::size_t gap) {
  std::string_view kept = text.substr(0, width);
  std::copy(kept.begin(), kept.end(), line.begin() + static_cast<std::ptrdiff_t>(at));
  std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(at + kept.size()),
              width - kept.size() + gap, ' ');
  return at + width + gap;
}

// The first or the second group of three of an exchange, as much of it as there is.
std::string_view Group(std::string_view exchange, std::size_t first) {
  return first < exchange.size() ? exchange.substr(first, 3) : std::string_view();
}

}  // namespace

void FormatQsoLineInto(QsoLineBuffer& line, std::string_view date11, std::string_view band3,
                       std::string_view mode2, std::string_view time8, std::string_view call10,
                       std::string_view sent6, std::string_view received6,
                       std::string_view points1) {
  std::size_t at = PutField(line, 0, date11, 11, 2);
  at = PutField(line, at, band3, 3, 2);
  at = PutField(line, at, mode2, 2, 2);
  at = PutField(line, at, time8, 8, 2);
  at = PutField(line, at, call10, 10, 1);
  at = PutField(line, at, Group(sent6.substr(0, 6), 0), 3, 1);
  at = PutField(line, at, Group(sent6.substr(0, 6), 3), 3, 3);
  at = PutField(line, at, Group(received6.substr(0, 6), 0), 3, 1);
  at = PutField(line, at, Group(received6.substr(0, 6), 3), 3, 3);
  PutField(line, at, points1, 1, 0);
}

std::string FormatQsoLine(std::string_view date11, std::string_view band3, std::string_view mode2,
                          std::string_view time8, std::string_view call10, std::string_view sent6,
                          std::string_view received6, std::string_view points1) {
  QsoLineBuffer line;
  FormatQsoLineInto(line, date11, band3, mode2, time8, call10, sent6, received6, points1);
  return std::string(line.data(), kQsoLineColumns);
}

std::string QsoFrequencyField(int64_t hz) {
  if (hz <= 0) return {};
  int64_t hundreds = (hz + 50) / 100;  // the nearest 100 Hz
  std::string text = std::to_string(hundreds / 10) + "." + std::to_string(hundreds % 10);
  if (text.size() < kFrequencyFieldWidth) text.insert(0, kFrequencyFieldWidth - text.size(), ' ');
  return "  " + text;
}

std::optional<int64_t> ParseQsoFrequency(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view tenth = point == std::string_view::npos ? "" : text.substr(point + 1);
  auto digits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // Up to 9,999,999.9 kHz (the highest band of the program is 432 MHz), always with its decimal.
  if (whole.empty() || whole.size() > 7 || tenth.size() != 1 || !digits(whole) || !digits(tenth)) {
    return std::nullopt;
  }
  int64_t hz = std::stoll(std::string(whole)) * 1000 + (tenth[0] - '0') * 100;
  if (hz == 0) return std::nullopt;
  return hz;
}

std::vector<std::string> StationIdentityLines(const StationData& station,
                                              std::string_view ownCall) {
  std::vector<std::string> lines = {
      "Contest  : " + station.contestName.str(),
      "Station  : " + std::string(ownCall),
      "Name     : " + station.operatorName.str(),
      "Team     : " + station.team.str(),
  };
  for (const ShortString<60>& address : station.addressLines) {
    if (!address.empty()) lines.push_back("Address  : " + address.str());
  }
  lines.push_back("E-mail   : " + station.email.str());
  return lines;
}

std::vector<std::string> KeptHeadLines(const std::vector<std::string>& lines) {
  auto end = std::find_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return EndsHead(line); });
  if (end == lines.end()) return {};
  std::vector<std::string> kept;
  for (auto line = lines.begin(); line != end; ++line) {
    if (IsMark(*line) || IsIdentityLine(*line) || IsQsoLine(line->substr(0, kLogLineLength))) {
      continue;
    }
    kept.push_back(*line);
  }
  return kept;
}

std::vector<std::string> LogHeadLines(Program& program) {
  const std::string dashes(65, '-');
  std::vector<std::string> lines = {"<START-OF-HEAD>"};
  std::vector<std::string> identity =
      StationIdentityLines(program.state.station, program.state.setup.ownCall);
  lines.insert(lines.end(), identity.begin(), identity.end());
  std::vector<std::string> own =
      WithOperatorLines(program.state.station.keptHeadLines, program.state.station);
  lines.insert(lines.end(), own.begin(), own.end());
  lines.insert(lines.end(), {std::string(kEndOfHead), dashes,
                             "DATE        BAND MODE  UT       STATION    SENT      RCVD     PTS",
                             dashes, "<START-OF-LOG>"});
  return lines;
}

void WriteLogHead(Program& program) {
  std::string name = LogFileName(program.state.setup);
  FileStatus status =
      program.machine.files().RewriteFile(name, LogHeadLines(program), &program.state.log.logFile);
  if (!status.ok()) FailFileOperation(program.machine, "write", name, status);
}

void ReadLogHead(const std::vector<std::string>& lines, StationData& station,
                 ShortString<10>& ownCall, uint8_t& fieldsFound) {
  station.keptHeadLines = KeptHeadLines(lines);
  int addressesRead = 0;
  for (const std::string& whole : lines) {
    std::string line = whole.substr(0, kHeadLineLength);
    // A QSO line is the body's, wherever it stands: the read-back re-logs it, and no head keeps
    // it, so its text names no field either.
    if (!IsQsoLine(whole.substr(0, kLogLineLength))) {
      ReadHeadLine(line, station, ownCall, fieldsFound, addressesRead);
    }
    if (EndsHead(line)) break;
  }
}

bool RestoreLogFromBackup(Program& program) {
  Files& files = program.machine.files();
  std::string logName = LogFileName(program.state.setup);
  std::string backupName = BackupFileName(program.state.setup);
  if (files.KindOf(logName) != FileKind::kMissing || !files.Exists(backupName)) return false;
  FileStatus status = files.CopyFile(backupName, logName);
  if (!status.ok()) {
    FailFileOperation(program.machine, "restore " + logName + " from", backupName, status,
                      "Nothing has been written; " + backupName + " holds the last log.");
  }
  ShowNotice(program.machine,
             {logName + " was missing: it is restored from " + backupName + ", which is kept.",
              "Delete both files to begin a new log for this station."},
             true);
  return true;
}

void CheckLogHead(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  Files& files = machine.files();
  Console& console = program.console();
  std::string name = LogFileName(program.state.setup);
  RestoreLogFromBackup(program);
  switch (files.KindOf(name)) {
    case FileKind::kDirectory:
      EndProgramWithError(machine, "cwlog: " + name +
                                       " is a directory, not a log file; move it away or start "
                                       "with another call.");
    case FileKind::kOther:
      EndProgramWithError(machine, "cwlog: " + name +
                                       " is not a plain file (a device, a pipe or a socket); move "
                                       "it away or start with another call.");
    case FileKind::kLink:
      RefuseLinkedFile(machine, name);
    default:
      break;
  }
  // The row may still hold a field the dialog drew there; the question stands on a clean line.
  console.Window(16, 10, 60, 10);
  console.ClrScr();
  // The head alone is read: the QSO lines after it are the read-back's.
  std::vector<std::string> lines;
  FileStatus status = files.ReadEachLine(name, [&lines](std::string_view line) {
    if (BelongsToHead(line)) lines.emplace_back(line);
    return !EndsHead(line.substr(0, kHeadLineLength));
  });
  if (status.notFound()) {
    s.station.keptHeadLines.clear();
    console.Write(name + " is not found. OK?");
    ConfirmMissingLog(program);
  } else if (!status.ok()) {
    // A log that is there but cannot be read must not be taken for a new one.
    FailFileOperation(machine, "read", name, status, "The log is left as it was.");
  } else {
    s.log.logExists = true;
    console.Write("Checking " + s.setup.ownCall.str() + " log...");
    ReadLogHead(lines, s.station, s.setup.ownCall, s.log.headFieldsFound);
  }
  console.ClrScr();
}

}  // namespace cwlog
