// The station file reader, on any file: it never fails, leaves every setting within the range the
// rest of the program indexes tables with, and the file written at the quit reads back as the
// same setup.
#include <string>
#include <vector>

#include "core/program.h"
#include "core/station_files.h"
#include "fuzz/fuzz_support.h"
#include "setup/station_file.h"

namespace cwlog::fuzz {
namespace {

void CheckRanges(const StationSetup& setup) {
  Check(setup.band >= 1 && setup.band <= 8, "band 1..8");
  Check(setup.mode >= 1 && setup.mode <= 3, "mode 1..3");
  Check(static_cast<int>(setup.runMode) >= 1 && static_cast<int>(setup.runMode) <= 3,
        "run mode 1..3");
  Check(setup.keyingPort >= 1 && setup.keyingPort <= 9, "keying port 1..9");
  Check(setup.dupesPeriod >= 1 && setup.dupesPeriod <= 180, "dupes period 1..180");
  Check(setup.cwSpeedIndex >= 1 && setup.cwSpeedIndex <= 22, "speed index 1..22");
  Check(setup.timingFactor >= 10 && setup.timingFactor <= 999, "timing factor 10..999");
  Check(setup.pttDelayMs <= 500, "PTT delay 0..500 ms");
  Check(setup.autoCqPauseSeconds >= 1 && setup.autoCqPauseSeconds <= 9, "AUTO-CQ pause 1..9 s");
  Check(setup.settingsFound <= 6, "at most six settings found");
  Check(setup.pileUpActivity <= 9 && setup.bandConditions.noiseLevel <= 9,
        "pile-up activity and noise 0..9");
  Check(setup.ownCall.str().find(' ') == std::string::npos, "no blank in the own call");
}

std::vector<std::string> Settings(const StationSetup& s) {
  return {s.ownCall.str(),
          std::to_string(s.band),
          std::to_string(s.mode),
          std::to_string(static_cast<int>(s.runMode)),
          std::to_string(s.keyingPort),
          std::to_string(s.dupesPeriod),
          s.sentExchange.str(),
          std::string{s.cutZero, s.cutOne, s.cutNine},
          std::to_string(s.cwSpeedIndex),
          std::to_string(s.pttDelayUnits),
          std::to_string(s.timingFactor),
          std::to_string(s.pttDelayMs),
          std::to_string(s.autoCqPauseSeconds),
          s.devices.rig,
          s.devices.rigDevice,
          s.devices.rigSpeed,
          s.devices.rigFollowOnly ? "follow only" : "",
          s.devices.winkey,
          s.devices.cwdaemon,
          std::to_string(s.pileUpActivity),
          std::to_string(s.bandConditions.noiseLevel),
          std::string{s.bandConditions.qsb, s.bandConditions.qrn, s.bandConditions.qrm,
                      s.bandConditions.lids}};
}

// The station chosen by the argument Q1ABC and its file read; keys for a notice it may show.
StationSetup Read(const std::string& name, const std::string& bytes, const std::string& call) {
  SimMachine sim;
  WriteFile(sim, name, bytes);
  sim.Type("  ");
  Program program(sim);
  program.state.setup.ownCall = call;
  try {
    ReadStationFile(program);
  } catch (const ProgramExit& exit) {
    Check(false, "reading a station file that is there ends the program", exit.message);
  }
  return program.state.setup;
}

}  // namespace
}  // namespace cwlog::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cwlog;
  using namespace cwlog::fuzz;
  if (size > 4096) return 0;
  StationSetup first = Read("Q1ABC.INI", AsText(data, size), "Q1ABC");
  CheckRanges(first);
  if (first.ownCall.empty() || !HasPlainFileNames(first)) return 0;
  std::string written;
  for (const std::string& line : StationFileLines(first)) written += line + "\r\n";
  StationSetup second = Read(StationFileName(first), written, first.ownCall.str());
  CheckRanges(second);
  Check(Settings(second) == Settings(first), "the written station file reads back as itself",
        written);
  return 0;
}
