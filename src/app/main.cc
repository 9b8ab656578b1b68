// cwlog's entry point: reads the command line, takes over the terminal through the Linux machine
// and runs the program until it ends. Every way out comes back here as a ProgramExit, so the
// terminal is restored (the machine is destroyed) before a message is printed.
#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/export_command.h"
#include "core/program.h"
#include "main_screen/main_loop.h"
#include "platform/key_test.h"
#include "platform/linux_machine.h"
#include "platform/rig_link.h"
#include "rig/radio.h"

namespace {

constexpr const char* kUsage =
    "Usage: cwlog [OPTION]... [STATION]\n"
    "A contest logger for Morse (CW) with a keyer and a training mode.\n"
    "\n"
    "STATION is the own call whose files (.INI, .log, .sum) in the current directory are used.\n"
    "Without it cwlog looks for station files (*.INI) there: the only one is used without\n"
    "asking; of several, the first eight are listed to choose from; with none, the setup\n"
    "dialog starts empty for a new station.\n"
    "\n"
    "The clock is UTC: the time shown and the date and time of every QSO are UTC, whatever\n"
    "time zone (TZ) the system is set to.\n"
    "\n"
    "Devices behind the keying ports (the key line is DTR or the printer control register,\n"
    "PTT is RTS):\n"
    "  --com1=DEVICE   default /dev/ttyS0 (a USB serial adapter: --com1=/dev/ttyUSB0)\n"
    "  --com2=DEVICE   default /dev/ttyS1\n"
    "  --com3=DEVICE   default /dev/ttyS2\n"
    "  --com4=DEVICE   default /dev/ttyS3\n"
    "  --lpt1=DEVICE   default /dev/parport0\n"
    "  --lpt2=DEVICE   default /dev/parport1\n"
    "\n"
    "  --audio-device=NAME  the ALSA playback device for the sidetone and the training\n"
    "                  callers, default \"default\"\n"
    "  --trace-keying=FILE  append a line to FILE for every keying event: a register\n"
    "                  write as \"MICROSECONDS VALUE\" (monotonic clock, two hex digits), the\n"
    "                  sidetone as \"MICROSECONDS tone HZ\" or \"MICROSECONDS tone off\", a\n"
    "                  training caller as \"MICROSECONDS caller HZ\" or \"... caller off\", a\n"
    "                  station of a pile-up as \"MICROSECONDS station N HZ\" or \"...\n"
    "                  station N off\" (N counts the stations of the run from 1); a COM or\n"
    "                  LPT port without a device is traced as if it had one\n"
    "  --pileup=N      train in a pile-up of activity N (1..9: about N/2 new callers\n"
    "                  after each CQ), with the band conditions of the setup dialog;\n"
    "                  0 trains with the single caller\n"
    "  --realtime      ask for real-time scheduling while Morse is keyed (PTT on to PTT\n"
    "                  off): steadier elements when every processor is busy; see the README\n"
    "                  for when it helps and when it does not\n"
    "  --no-realtime   normal scheduling throughout (the default)\n"
    "\n"
    "The radio (through Hamlib) and a keyer outside cwlog; each is kept in the station\n"
    "file once given, and NAME=none removes it:\n"
    "  --rig=MODEL     read the radio of Hamlib model MODEL (cwlog --list-rigs lists them):\n"
    "                  the band, mode and frequency follow it, and band and mode changes\n"
    "                  tune it\n"
    "  --rig=rigctld[:HOST[:PORT]]  the radio behind a running rigctld, default\n"
    "                  localhost:4532\n"
    "  --rig-device=DEVICE  the radio's serial device, e.g. /dev/ttyUSB1\n"
    "  --rig-speed=BAUD     its baud rate, default the model's\n"
    "  --rig-follow-only    follow the radio, never tune it\n"
    "  --list-rigs     list Hamlib's model numbers and exit\n"
    "  --winkey=DEVICE      key through a WinKeyer on DEVICE (the keying port WINKEY)\n"
    "  --cwdaemon=HOST[:PORT]  key through cwdaemon, default port 6789 (the keying port\n"
    "                  CWDAEMON)\n"
    "\n"
    "  --known-calls=FILE  the known calls offered while a call is typed, from FILE in the\n"
    "                  Super Check Partial format (Debian's hamradio-files package has one:\n"
    "                  /usr/share/hamradio-files/MASTER.SCP), in place of a MASTER.SCP in\n"
    "                  the current directory; the calls of Stns.lst join them\n"
    "\n"
    "  --export=cabrillo STATION  write STATION.cbr, the log as a Cabrillo 3.0 file, and exit\n"
    "  --export=adif STATION      write STATION.adi, the log as an ADIF 3.1 file, and exit\n"
    "      (no terminal needed; exit code 0 when every QSO is in the file, 3 when lines of\n"
    "      the log were left out, 1 when nothing could be written, 2 for a wrong option or\n"
    "      no STATION)\n"
    "  --keytest       show what the terminal sends for each key and what cwlog makes of it;\n"
    "                  Esc three times or Ctrl+C twice ends it\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "The manual page (man cwlog) tells more: the files, the keys, the exit codes.\n"
    "\n"
    "The terminal must be at least 80 columns by 25 rows; while it is smaller, cwlog asks for\n"
    "more room and ignores every key but Esc, so that a message being sent can still be\n"
    "stopped.\n";

// What the command line asks for besides the options of the machine.
struct Command {
  std::optional<cwlog::ExportFormat> exportFormat;
  bool keyTest = false;
  bool listRigs = false;
  cwlog::DeviceOptions devices;
};

// A device named on the command line, without blanks around it; false for one that holds a
// control character, which no device name has and a station file line could not keep.
bool TakeDeviceName(const char* option, const char* value, std::optional<std::string>* name) {
  std::string text(value);
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  text.erase(text.find_last_not_of(' ') + 1);
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
      std::fprintf(stderr, "cwlog: --%s holds a control character\n", option);
      return false;
    }
  }
  if (text.empty()) {
    std::fprintf(stderr, "cwlog: --%s needs a value (none removes it)\n", option);
    return false;
  }
  *name = text;
  return true;
}

// The radio the command line names must be one cwlog can reach.
bool CheckRig(const cwlog::DeviceOptions& devices) {
  if (!devices.rig || *devices.rig == "none") return true;
  cwlog::DeviceSettings settings;
  settings.rig = *devices.rig;
  settings.rigSpeed = devices.rigSpeed.value_or("");
  std::string error;
  if (cwlog::RigConnectionOf(settings, &error)) return true;
  std::fprintf(stderr, "cwlog: %s\n", error.c_str());
  return false;
}

int ListRigs() {
  std::string error;
  std::vector<cwlog::RigModel> models = cwlog::RigLink::Models(&error);
  if (models.empty()) {
    std::fprintf(stderr, "cwlog: %s\n", error.c_str());
    return 1;
  }
  for (const cwlog::RigModel& rig : models) {
    std::printf("%7d  %-20s %s\n", rig.model, rig.manufacturer.c_str(), rig.name.c_str());
  }
  return 0;
}

// Parses the command line into `options` and `command`. Returns -1 to go on, or the exit code to
// end with.
int ParseCommandLine(int argc, char** argv, cwlog::LinuxMachineOptions* options, Command* command) {
  enum {
    kHelp = 1000,
    kVersion,
    kRealtime,
    kNoRealtime,
    kAudioDevice,
    kTraceKeying,
    kExport,
    kKeyTest,
    kKnownCalls,
    kPileUp,
    kRig,
    kRigDevice,
    kRigSpeed,
    kRigFollowOnly,
    kListRigs,
    kWinkey,
    kCwdaemon,
  };
  static const option kOptions[] = {{"com1", required_argument, nullptr, 0},
                                    {"com2", required_argument, nullptr, 1},
                                    {"com3", required_argument, nullptr, 2},
                                    {"com4", required_argument, nullptr, 3},
                                    {"lpt1", required_argument, nullptr, 4},
                                    {"lpt2", required_argument, nullptr, 5},
                                    {"audio-device", required_argument, nullptr, kAudioDevice},
                                    {"trace-keying", required_argument, nullptr, kTraceKeying},
                                    {"realtime", no_argument, nullptr, kRealtime},
                                    {"no-realtime", no_argument, nullptr, kNoRealtime},
                                    {"pileup", required_argument, nullptr, kPileUp},
                                    {"export", required_argument, nullptr, kExport},
                                    {"keytest", no_argument, nullptr, kKeyTest},
                                    {"known-calls", required_argument, nullptr, kKnownCalls},
                                    {"rig", required_argument, nullptr, kRig},
                                    {"rig-device", required_argument, nullptr, kRigDevice},
                                    {"rig-speed", required_argument, nullptr, kRigSpeed},
                                    {"rig-follow-only", no_argument, nullptr, kRigFollowOnly},
                                    {"list-rigs", no_argument, nullptr, kListRigs},
                                    {"winkey", required_argument, nullptr, kWinkey},
                                    {"cwdaemon", required_argument, nullptr, kCwdaemon},
                                    {"help", no_argument, nullptr, kHelp},
                                    {"version", no_argument, nullptr, kVersion},
                                    {nullptr, 0, nullptr, 0}};
  cwlog::DeviceOptions& devices = command->devices;
  for (;;) {
    int choice = getopt_long(argc, argv, "", kOptions, nullptr);
    if (choice == -1) break;
    if (choice >= 0 && choice <= 5) {
      options->keyingDevicePaths.paths[static_cast<std::size_t>(choice)] = optarg;
    } else if (choice == kAudioDevice) {
      options->audioDevice = optarg;
    } else if (choice == kTraceKeying) {
      options->traceKeyingPath = optarg;
    } else if (choice == kRealtime) {
      options->realtimePriority = true;
    } else if (choice == kNoRealtime) {
      options->realtimePriority = false;
    } else if (choice == kPileUp) {
      std::string_view activity = optarg;
      if (activity.size() != 1 || activity[0] < '0' || activity[0] > '9') {
        std::fprintf(stderr, "cwlog: --pileup takes an activity of 0..9, not '%s'\n", optarg);
        return 2;
      }
      options->pileUpArgument = static_cast<uint8_t>(activity[0] - '0');
    } else if (choice == kExport) {
      command->exportFormat = cwlog::ExportFormatNamed(optarg);
      if (!command->exportFormat) {
        std::fprintf(stderr, "cwlog: --export takes cabrillo or adif, not '%s'\n", optarg);
        return cwlog::kExportUsage;
      }
    } else if (choice == kKeyTest) {
      command->keyTest = true;
    } else if (choice == kKnownCalls) {
      options->knownCallsPath = optarg;
    } else if (choice == kRig) {
      if (!TakeDeviceName("rig", optarg, &devices.rig)) return 2;
    } else if (choice == kRigDevice) {
      if (!TakeDeviceName("rig-device", optarg, &devices.rigDevice)) return 2;
    } else if (choice == kRigSpeed) {
      if (!TakeDeviceName("rig-speed", optarg, &devices.rigSpeed)) return 2;
    } else if (choice == kRigFollowOnly) {
      devices.rigFollowOnly = true;
    } else if (choice == kListRigs) {
      command->listRigs = true;
    } else if (choice == kWinkey) {
      if (!TakeDeviceName("winkey", optarg, &devices.winkey)) return 2;
      devices.keyerPort = cwlog::kPortWinkey;
    } else if (choice == kCwdaemon) {
      if (!TakeDeviceName("cwdaemon", optarg, &devices.cwdaemon)) return 2;
      devices.keyerPort = cwlog::kPortCwdaemon;
    } else if (choice == kHelp) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (choice == kVersion) {
      std::printf("cwlog %s\n", CWLOG_VERSION);
      return 0;
    } else {
      std::fputs("Try 'cwlog --help' for more information.\n", stderr);
      return 2;
    }
  }
  if (optind < argc) options->stationArgument = argv[optind];
  return CheckRig(devices) ? -1 : 2;
}

// The export of the command line: no terminal, only the files and the output.
int Export(cwlog::ExportFormat format, const std::optional<std::string>& station) {
  // A missing station becomes an empty name, which RunExportCommand refuses with kExportUsage, so
  // the case needs no message of its own here.
  cwlog::ExportCommandResult result = cwlog::RunExportCommand(format, station.value_or(""), ".");
  for (const std::string& line : result.out) std::printf("%s\n", line.c_str());
  for (const std::string& line : result.err) std::fprintf(stderr, "%s\n", line.c_str());
  return result.code;
}

}  // namespace

int main(int argc, char** argv) {
  cwlog::LinuxMachineOptions options;
  Command command;
  if (int code = ParseCommandLine(argc, argv, &options, &command); code >= 0) return code;
  if (command.listRigs) return ListRigs();
  if (command.exportFormat) return Export(*command.exportFormat, options.stationArgument);
  int code = 0;
  std::string message;
  try {
    if (command.keyTest) {
      options.sound = false;
      options.realtimePriority = false;
      cwlog::LinuxMachine machine(options);
      cwlog::RunKeyTest(machine);
    } else {
      cwlog::LinuxMachine machine(options);
      cwlog::Program program(machine);
      program.deviceOptions = command.devices;
      cwlog::RunProgram(program);
    }
  } catch (const cwlog::ProgramExit& exit) {
    code = exit.code;
    message = exit.message;
  } catch (const std::bad_alloc&) {
    code = 1;
    message =
        "cwlog: the memory ran out, and cwlog cannot go on. The log holds every QSO logged "
        "before.";
  } catch (const std::exception& error) {
    code = 1;
    message = std::string("cwlog: internal error: ") + error.what();
  }
  // A run that ends well may have something to say too (what the quit exported).
  if (!message.empty()) std::fprintf(code == 0 ? stdout : stderr, "%s\n", message.c_str());
  return code;
}
