#include "training/mistakes_list.h"

#include <cerrno>
#include <vector>

#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"

namespace cwlog {
namespace {

// Errors that keep the list from being opened at all, as opposed to a write that fails once it
// is open (a full disk, an I/O error).
bool CannotOpen(FileStatus status) {
  switch (status.error) {
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EACCES:
    case EPERM:
    case EROFS:
    case EINVAL:
      return true;
    default:
      return false;
  }
}

std::vector<std::string> MistakesListHead(std::string_view contestName, std::string_view ownCall) {
  return {"Contest: " + std::string(contestName),
          std::string(9, ' ') + std::string(ownCall) + " mistakes list", "",
          "BAND MODE UT STATION SENT RCVD  Mistakes:", ""};
}

// A list removed during the run is begun again with its head.
void AppendMistake(Program& program, const std::string& line) {
  std::string name = MistakesListName(program.state.setup);
  FileStatus status = program.machine.files().AppendLines(
      name, {line},
      MistakesListHead(program.state.station.contestName, program.state.setup.ownCall));
  if (!status.ok() && !CannotOpen(status)) {
    FailFileOperation(program.machine, "append to", name, status);
  }
}

// The part every mistake line begins with: band, mode, time, the call as typed, the exchanges
// sent and received.
std::string CommonPart(const ProgramState& s, std::string_view call, std::string_view exchange) {
  return std::string(kBandNames[static_cast<std::size_t>(s.setup.band)]) + " " +
         std::string(kModeNames[static_cast<std::size_t>(s.setup.mode)]) + " " +
         s.clock.hourText.str() + ":" + s.clock.minuteText.str() + " " + std::string(call) + " " +
         s.setup.sentExchange.str() + " " + std::string(exchange) + "   ";
}

}  // namespace

void OpenMistakesList(Program& program) {
  Files& files = program.machine.files();
  std::string name = MistakesListName(program.state.setup);
  // An existing list keeps its lines and its head; only a new one is given a head.
  if (files.Exists(name)) {
    files.ClearAttributes(name);
    return;
  }
  FileStatus status = files.AppendLines(
      name, {}, MistakesListHead(program.state.station.contestName, program.state.setup.ownCall));
  if (!status.ok()) FailFileOperation(program.machine, "create", name, status);
}

void WriteMistakeLines(Program& program) {
  const ProgramState& s = program.state;
  const TrainingStation& caller = s.qso.trainingCaller;
  // Before the first caller of the run there is nothing the copy could be wrong against.
  if (caller.expectedCall.empty()) return;
  std::string common = CommonPart(s, s.entry.callEntry, s.entry.exchangeEntry);
  if (caller.expectedCall.str() != s.entry.callEntry.str()) {
    AppendMistake(program, common + "Bad call: " + caller.expectedCall.str() + " is correct");
  }
  if (caller.expectedExchange.str() != s.entry.exchangeEntry.str()) {
    AppendMistake(program,
                  common + caller.expectedCall.str() + " sent " + caller.expectedExchange.str());
  }
}

void WritePileUpMistakeLine(Program& program, std::string_view call, std::string_view exchange,
                            PileUpMistake mistake, std::string_view callerCall,
                            std::string_view callerExchange) {
  std::string line = CommonPart(program.state, call, exchange);
  switch (mistake) {
    case PileUpMistake::kWrongCall:
      line += "Bad call: " + std::string(callerCall) + " is correct   (wrong call)";
      break;
    case PileUpMistake::kWrongNumber:
      line +=
          std::string(callerCall) + " sent " + std::string(callerExchange) + "   (wrong number)";
      break;
    case PileUpMistake::kNotInLog:
      line += "No caller logged this QSO   (not in log)";
      break;
    case PileUpMistake::kDupe:
      line += "Worked before   (dupe)";
      break;
  }
  AppendMistake(program, line);
}

}  // namespace cwlog
