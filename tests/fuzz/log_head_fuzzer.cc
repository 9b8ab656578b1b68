// The head check of an existing log, on any file: it never fails or waits, finds the log, and
// what it reads is what the head that this start writes gives the next start again, the head's
// own lines (the equipment, antennae and comments texts among them) as they stood; that head
// written again is the same head.
#include <string>
#include <vector>

#include "core/program.h"
#include "fuzz/fuzz_support.h"
#include "log/contest_log.h"

namespace cwlog::fuzz {
namespace {

// The head check of `log` for station Q1ABC; returns the head the start would then write.
std::vector<std::string> CheckHead(const std::string& log, ProgramState* state) {
  SimMachine sim;
  WriteFile(sim, "Q1ABC.log", log);
  Program program(sim);
  program.state.setup.ownCall = "Q1ABC";
  try {
    CheckLogHead(program);
  } catch (const ProgramExit& exit) {
    Check(false, "the head check of a log that is there ends the program", exit.message);
  } catch (const SimScriptEnded&) {
    Check(false, "the head check of a log that is there waits for a key");
  }
  Check(program.state.log.logExists, "the log is found");
  *state = program.state;
  return LogHeadLines(program);
}

std::vector<std::string> Identity(const ProgramState& s) {
  std::vector<std::string> fields = {s.setup.ownCall.str(),        s.station.contestName.str(),
                                     s.station.operatorName.str(), s.station.team.str(),
                                     s.station.email.str(),        s.station.equipment.str(),
                                     s.station.antennae.str(),     s.station.comments.str()};
  for (const auto& line : s.station.addressLines) fields.push_back(line.str());
  return fields;
}

}  // namespace
}  // namespace cwlog::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cwlog;
  using namespace cwlog::fuzz;
  if (size > 20000) return 0;
  ProgramState first, second;
  std::vector<std::string> head = CheckHead(AsText(data, size), &first);
  std::string written;
  for (const std::string& line : head) written += line + "\r\n";
  std::vector<std::string> again = CheckHead(written, &second);
  Check(Identity(second) == Identity(first), "the written head reads back as what was read",
        written);
  Check(again == head, "the written head is written again as itself", written);
  return 0;
}
