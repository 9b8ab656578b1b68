// The reader of the known calls in the Super Check Partial format (MASTER.SCP), on any file: it
// never fails; every call it takes is in capitals, without a blank or a control character, no
// comment and no version line; the index it leaves is in order with one entry per station, every
// entry never worked; and loading the lists again, as the setup does, changes nothing.
#include <string>
#include <vector>

#include "core/program.h"
#include "fuzz/fuzz_support.h"
#include "training/station_list.h"

namespace cwlog::fuzz {
namespace {

bool IsVersion(const std::string& call) {
  if (call.size() != 11 || call.compare(0, 3, "VER") != 0) return false;
  for (std::size_t i = 3; i < call.size(); ++i) {
    if (call[i] < '0' || call[i] > '9') return false;
  }
  return true;
}

void CheckCall(const std::string& line, const ShortString<10>& padded) {
  std::string call = padded.str();
  Check(call.size() == 10, "a call of 10 characters", call);
  std::string text = call.substr(0, call.find(' '));
  Check(!text.empty(), "a call is not blank", line);
  Check(call.find_first_not_of(' ', text.size()) == std::string::npos, "only blanks after the call",
        call);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    Check(byte > ' ' && byte != 127, "no blank or control character in a call", line);
    Check(c < 'a' || c > 'z', "a call in capitals", line);
  }
  Check(text[0] != '#', "a comment is no call", line);
  Check(!IsVersion(text), "the version line is no call", line);
}

std::vector<std::string> Entries(const WorkedCallIndex& index) {
  std::vector<std::string> entries;
  index.ForEach([&entries](std::string_view call, uint16_t minute) {
    Check(minute == kNeverWorked, "never worked", std::string(call));
    entries.emplace_back(call);
  });
  return entries;
}

}  // namespace
}  // namespace cwlog::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cwlog;
  using namespace cwlog::fuzz;
  if (size > 60000) return 0;
  const std::string text = AsText(data, size);
  SimMachine sim;
  WriteFile(sim, "MASTER.SCP", text);
  for (const std::string& line : Lines(sim, "MASTER.SCP")) {
    if (std::optional<ShortString<10>> call = SuperCheckPartialCall(line)) CheckCall(line, *call);
  }
  Program program(sim);
  try {
    LoadStationList(program);
  } catch (const ProgramExit& exit) {
    Check(false, "loading a list of known calls that is there ends the program", exit.message);
  }
  std::vector<std::string> once = Entries(program.state.workedCalls);
  for (std::size_t i = 1; i < once.size(); ++i) {
    Check(once[i - 1] < once[i], "in order", once[i - 1] + " / " + once[i]);
    Check(once[i - 1].compare(0, 8, once[i], 0, 8) != 0, "one entry per station",
          once[i - 1] + " / " + once[i]);
  }
  LoadStationList(program);
  Check(Entries(program.state.workedCalls) == once, "loading the lists again changes nothing");
  return 0;
}
