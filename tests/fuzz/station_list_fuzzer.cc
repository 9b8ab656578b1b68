// The loader of the station list, on any file: it never fails, leaves the worked-call index in
// order with one entry per station (calls agreeing in their first 8 characters are one), every
// entry 10 characters and never worked; loading the list again, as the setup does, changes
// nothing.
#include <string>
#include <vector>

#include "core/program.h"
#include "fuzz/fuzz_support.h"
#include "training/station_list.h"

namespace cwlog::fuzz {
namespace {

std::vector<std::string> Entries(const WorkedCallIndex& index) {
  std::vector<std::string> entries;
  index.ForEach([&entries](std::string_view call, uint16_t minute) {
    entries.push_back(std::string(call) + "@" + std::to_string(minute));
  });
  return entries;
}

void CheckIndex(const WorkedCallIndex& index) {
  std::string before;
  int count = 0;
  index.ForEach([&](std::string_view text, uint16_t minute) {
    const std::string call(text);
    ++count;
    Check(call.size() == 10, "an entry of 10 characters", call);
    Check(minute == kNeverWorked, "never worked", call);
    if (count > 1) {
      Check(before < call, "in order", before + " / " + call);
      Check(before.compare(0, 8, call, 0, 8) != 0, "one entry per station", before + " / " + call);
    }
    before = call;
  });
  Check(count == index.indexCount(), "every entry counted");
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
