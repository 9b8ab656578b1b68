#include "training/station_list.h"

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <string>
#include <vector>

#include "core/entry_fields.h"
#include "core/program.h"
#include "log/worked_calls.h"
#include "platform/cp866.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

constexpr std::size_t kEntryWidth = 10;
// Calls that agree in this many characters are one station for the list and the check.
constexpr std::size_t kCompareWidth = 8;
// A line is loaded only while an entry's block and its bookkeeping still fit in memory.
constexpr std::size_t kMemoryPerLine = 24;

// A line of Stns.lst as the call it holds: a control character (a Tab before a note, say) is a
// blank, which ends the call, and letters are capitals, as the call field takes them.
std::string StationListCall(std::string line) {
  for (char& c : line) {
    if (static_cast<uint8_t>(c) < 32 || c == 127) c = ' ';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return line;
}

std::string PadTo(std::string_view text, std::size_t width) {
  std::string padded(text.substr(0, std::min(text.size(), width)));
  padded.resize(width, ' ');
  return padded;
}

// Of neighbours that agree in their first 8 characters only the later one stays, so reading the
// same list twice leaves the index as the first reading left it.
void MergeDuplicates(WorkedCallIndex& index) {
  int kept = 0;
  for (int i = 1; i <= index.indexCount; ++i) {
    auto at = static_cast<std::size_t>(i);
    bool sameAsNext = i < index.indexCount &&
                      index.indexCalls[at].str().compare(
                          0, kCompareWidth, index.indexCalls[at + 1].str(), 0, kCompareWidth) == 0;
    if (sameAsNext) continue;
    ++kept;
    index.indexCalls[static_cast<std::size_t>(kept)] = index.indexCalls[at];
    index.indexTimes[static_cast<std::size_t>(kept)] = index.indexTimes[at];
  }
  for (int i = kept + 1; i <= index.indexCount; ++i) {
    index.indexCalls[static_cast<std::size_t>(i)].clear();
    index.indexTimes[static_cast<std::size_t>(i)] = 0;
  }
  index.indexCount = kept;
}

// One matching QSO as the panel shows it: band, mode, time and both exchanges.
std::string CheckCallLine(const QsoRecord& record) {
  std::string_view r = record;
  auto field = [r](std::size_t column, std::size_t width) {
    return std::string(column - 1 < r.size() ? r.substr(column - 1, width) : std::string_view());
  };
  return field(7, 3) + " " + field(10, 2) + " " + field(12, 2) + ":" + field(14, 2) + " " +
         field(28, 6) + " " + field(34, 6);
}

}  // namespace

void SortIndex(WorkedCallIndex& index) {
  std::vector<int> order(static_cast<std::size_t>(index.indexCount));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&index](int a, int b) {
    return index.indexCalls[static_cast<std::size_t>(a)].str() <
           index.indexCalls[static_cast<std::size_t>(b)].str();
  });
  std::vector<ShortString<10>> calls(order.size());
  std::vector<uint16_t> times(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    calls[i] = index.indexCalls[static_cast<std::size_t>(order[i])];
    times[i] = index.indexTimes[static_cast<std::size_t>(order[i])];
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    index.indexCalls[i + 1] = calls[i];
    index.indexTimes[i + 1] = times[i];
  }
}

void LoadStationList(Program& program) {
  Machine& machine = program.machine;
  std::vector<std::string> lines;
  // A list kept for several contests may be a link to it.
  FileStatus status =
      machine.files().ReadLines(std::string(kStationListFile), &lines, Links::kFollow);
  if (status.notFound() || status.error == EACCES || status.error == EPERM) return;
  if (!status.ok()) FailFileOperation(machine, "read", kStationListFile, status);
  LinesToCp866(lines);

  Console& console = program.console();
  console.Window(17, 7, 60, 7);
  console.Write("Reading stations data...");
  WorkedCallIndex& index = program.state.workedCalls;
  for (const std::string& line : lines) {
    if (index.indexCount >= kMaxIndexEntries || machine.FreeMemory() < kMemoryPerLine) continue;
    ++index.indexCount;
    index.indexCalls[static_cast<std::size_t>(index.indexCount)] =
        PadTo(StationListCall(line), kEntryWidth);
    index.indexTimes[static_cast<std::size_t>(index.indexCount)] = kNeverWorked;
  }
  SortIndex(index);
  MergeDuplicates(index);
  ListIndexCalls(index);
  console.Window(17, 7, 60, 7);
  console.ClrScr();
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
  for (int i = 1; i <= s.log.qsoCount; ++i) {
    const QsoRecord& record = s.log.qsoRecords[static_cast<std::size_t>(i)];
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
