#include "training/station_list.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "core/entry_fields.h"
#include "core/program.h"
#include "core/worked_call_index.h"
#include "platform/cp866.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

constexpr std::size_t kEntryWidth = 10;
// Calls that agree in this many characters are one station for the list and the check.
constexpr std::size_t kCompareWidth = 8;

// A line of Stns.lst as the call it holds: a control character (a Tab before a note, say) is a
// blank, which ends the call, and letters are capitals, as the call field takes them.
std::string StationListCall(std::string line) {
  for (char& c : line) {
    if (static_cast<uint8_t>(c) < 32 || c == 127) c = ' ';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return line;
}

char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A blank or a control character ends a call of a Super Check Partial line.
bool IsCallEnd(char c) { return static_cast<uint8_t>(c) <= ' ' || c == 127; }

// The version line of a Super Check Partial file: "VER" and the date as eight figures.
bool IsVersion(std::string_view token) {
  if (token.size() != 11) return false;
  std::string head(token.substr(0, 3));
  for (char& c : head) c = Capital(c);
  if (head != "VER") return false;
  return std::all_of(token.begin() + 3, token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A line of a known-calls file as the screen's code page has it: a line that holds a character
// beyond ASCII and is valid UTF-8 is converted, any other stays as it is.
bool IsAscii(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return static_cast<uint8_t>(c) < 128; });
}

std::string AsCp866(std::string_view line) {
  if (IsAscii(line)) return std::string(line);
  std::optional<std::string> converted = Utf8ToCp866(line);
  return converted ? *converted : std::string(line);
}

// A missing list, or one this user may not read, is passed over without a word.
bool Skipped(FileStatus status) {
  return status.notFound() || status.error == EACCES || status.error == EPERM;
}

// A list file: the files object of its directory, its name there, and how the notice names it.
struct ListFile {
  Files* files;
  std::string name;
  std::string shownName;
  std::unique_ptr<Files> own;  // the directory of a file the command line named

  ListFile(Files& in, std::string fileName) : files(&in), name(fileName), shownName(fileName) {}
  ListFile(std::unique_ptr<Files> directory, std::string fileName, std::string shown)
      : files(directory.get()),
        name(std::move(fileName)),
        shownName(std::move(shown)),
        own(std::move(directory)) {}
  // The file as it is now; none when there is nothing to read under its name.
  std::optional<FileIdentity> Identity() const {
    FileIdentity identity;
    if (!files->Identify(name, &identity, Links::kFollow).ok()) return std::nullopt;
    return identity;
  }
};

// The file the command line names, anywhere: read through the files of its own directory.
ListFile NamedFile(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return ListFile(std::make_unique<Files>(directory), name, path);
}

void ShowReading(Program& program) {
  Console& console = program.console();
  console.Window(17, 7, 60, 7);
  console.Write("Reading stations data...");
}

// Cuts or fills to exactly `width`: at 8, "DL1ABC/QRP" becomes "DL1ABC/Q" and "DL1ABC" gets two
// blanks.
std::string PadTo(std::string_view text, std::size_t width) {
  std::string padded(text.substr(0, std::min(text.size(), width)));
  padded.resize(width, ' ');
  return padded;
}

// One matching QSO as the panel shows it: band, mode, time and both exchanges.
std::string CheckCallLine(const QsoRecord& record) {
  std::string_view r = record;
  // Columns count from 1. A column past the end gives an empty field, where a bare substr could
  // throw.
  auto field = [r](std::size_t column, std::size_t width) {
    return std::string(column - 1 < r.size() ? r.substr(column - 1, width) : std::string_view());
  };
  return field(7, 3) + " " + field(10, 2) + " " + field(12, 2) + ":" + field(14, 2) + " " +
         field(28, 6) + " " + field(34, 6);
}

}  // namespace

std::optional<ShortString<10>> SuperCheckPartialCall(std::string_view line) {
  if (line.empty() || line[0] == '#') return std::nullopt;
  std::size_t end = 0;
  while (end < line.size() && !IsCallEnd(line[end])) ++end;
  if (end == 0) return std::nullopt;
  if (IsVersion(line.substr(0, end))) return std::nullopt;
  // A call database holds tens of thousands of lines: each call is made on the stack.
  std::array<char, kEntryWidth> call;
  std::size_t length = std::min(end, kEntryWidth);
  std::transform(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(length), call.begin(),
                 Capital);
  return PadCall(std::string_view(call.data(), length));
}

void LoadStationList(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  Files& files = machine.files();
  std::optional<std::string> named = machine.KnownCallsArgument();
  ListFile stationList{files, std::string(kStationListFile)};
  ListFile superCheckPartial =
      named ? NamedFile(*named) : ListFile{files, std::string(kSuperCheckPartialFile)};
  std::optional<FileIdentity> stationListNow = stationList.Identity();
  std::optional<FileIdentity> superCheckPartialNow = superCheckPartial.Identity();
  KnownCallLists& known = s.knownCalls;
  bool readBefore = known.stationList || known.superCheckPartial;
  if (readBefore && stationListNow == known.stationList &&
      superCheckPartialNow == known.superCheckPartial) {
    return;
  }

  std::vector<ShortString<10>> calls;
  known = {};
  bool shown = false;
  auto showReading = [&program, &shown] {
    if (!shown) ShowReading(program);
    shown = true;
  };
  std::vector<std::string> lines;
  // A list kept for several contests may be a link to it.
  FileStatus status = files.ReadLines(stationList.name, &lines, Links::kFollow);
  if (!Skipped(status)) {
    if (!status.ok()) FailFileOperation(machine, "read", kStationListFile, status);
    showReading();
    LinesToCp866(lines);
    calls.reserve(lines.size());
    for (const std::string& line : lines) {
      calls.emplace_back(PadTo(StationListCall(line), kEntryWidth));
    }
    lines = {};
    known.stationList = stationListNow;
    known.namesRead.push_back(std::string(kStationListFile));
  }
  if (superCheckPartialNow) {
    showReading();
    status = superCheckPartial.files->ReadEachLine(
        superCheckPartial.name,
        [&calls](std::string_view line) {
          std::optional<ShortString<10>> call =
              IsAscii(line) ? SuperCheckPartialCall(line) : SuperCheckPartialCall(AsCp866(line));
          if (call) calls.push_back(*call);
          return true;
        },
        Links::kFollow);
  } else {
    status = {ENOENT};
  }
  if (named && !status.ok()) {
    known.problem = "Known calls not read: " + *named + ": " + status.Reason();
  } else if (!Skipped(status)) {
    if (!status.ok()) FailFileOperation(machine, "read", kSuperCheckPartialFile, status);
    known.superCheckPartial = superCheckPartialNow;
    known.namesRead.push_back(superCheckPartial.shownName);
  }
  if (!known.namesRead.empty()) {
    s.workedCalls.AddKnownCalls(calls);
    known.callsLoaded = s.workedCalls.indexCount();
  }
  if (shown) {
    program.console().Window(17, 7, 60, 7);
    program.console().ClrScr();
  }
}

std::string KnownCallsNotice(Program& program) {
  const KnownCallLists& known = program.state.knownCalls;
  if (!known.problem.empty()) return known.problem;
  if (known.namesRead.empty()) return {};
  std::string names;
  for (const std::string& name : known.namesRead) names += (names.empty() ? "" : " and ") + name;
  int count = known.callsLoaded;
  return std::to_string(count) + (count == 1 ? " known call" : " known calls") + " from " + names;
}

void CheckCall(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  Console& console = program.console();
  std::string key = PadTo(s.entry.callEntry, kCompareWidth);
  if (s.loop.helpShown) {
    s.loop.helpShown = false;
    TextWindow(machine, 55, 1, 80, 1, kBlue, kLightGrey);
    console.GotoXY(66 - 55 + 1, 1);
    console.Write("Alt+H = HELP");
  }
  TextWindow(machine, 53, 2, 80, 18, kLightGrey, kWhite);
  console.Write(s.entry.callEntry);
  console.WriteLn(":");
  bool headerShown = false;
  const QsoLog& qsos = s.log.qsos;
  for (int i = 1; i <= qsos.qsoCount(); ++i) {
    const QsoRecord& record = qsos.record(i);
    if (std::string_view(record).substr(std::min<std::size_t>(17, record.size()), kCompareWidth) !=
        key) {
      continue;
    }
    if (!headerShown) {
      console.WriteLn("Mc  MD  UT   Sent   Rcvd");
      headerShown = true;
    }
    console.WriteLn(CheckCallLine(record));
  }
  s.entry.callChanged = false;
  console.TextColor(kBlack);
  console.TextBackground(kLightGrey);
  RestoreEntryCursor(program);
}

}  // namespace cwlog
