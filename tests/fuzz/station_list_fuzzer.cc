// The loader of the station list, on any file: it never fails, leaves the worked-call index in
// order with one entry per station (calls agreeing in their first 8 characters are one), every
// entry 10 characters and never worked, within its capacity; loading the list again, as the
// setup does, changes nothing.
#include <string>
#include <vector>

#include "core/program.h"
#include "fuzz/fuzz_support.h"
#include "training/station_list.h"

namespace cwlog::fuzz {
namespace {

std::vector<std::string> Entries(const WorkedCallIndex& index) {
  std::vector<std::string> entries;
  for (int i = 1; i <= index.indexCount; ++i) {
    entries.push_back(index.indexCalls[static_cast<std::size_t>(i)].str() + "@" +
                      std::to_string(index.indexTimes[static_cast<std::size_t>(i)]));
  }
  return entries;
}

void CheckIndex(const WorkedCallIndex& index) {
  Check(index.indexCount >= 0 && index.indexCount <= kMaxIndexEntries, "within the capacity");
  for (int i = 1; i <= index.indexCount; ++i) {
    const std::string call = index.indexCalls[static_cast<std::size_t>(i)].str();
    Check(call.size() == 10, "an entry of 10 characters", call);
    Check(index.indexTimes[static_cast<std::size_t>(i)] == kNeverWorked, "never worked", call);
    if (i == 1) continue;
    const std::string before = index.indexCalls[static_cast<std::size_t>(i - 1)].str();
    Check(before < call, "in order", before + " / " + call);
    Check(before.compare(0, 8, call, 0, 8) != 0, "one entry per station", before + " / " + call);
  }
}

}  // namespace
}  // namespace cwlog::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cwlog;
  using namespace cwlog::fuzz;
  if (size > 60000) return 0;
  SimMachine sim;
  WriteFile(sim, "Stns.lst", AsText(data, size));
  Program program(sim);
  program.state.log.qsoCapacity = 5000;
  try {
    LoadStationList(program);
  } catch (const ProgramExit& exit) {
    Check(false, "loading a station list that is there ends the program", exit.message);
  }
  CheckIndex(program.state.workedCalls);
  std::vector<std::string> once = Entries(program.state.workedCalls);
  LoadStationList(program);
  Check(Entries(program.state.workedCalls) == once, "loading the list again changes nothing");
  return 0;
}
