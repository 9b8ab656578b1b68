// The sound of a pile-up, measured; figures are printed, nothing is asserted.
// - The mixer alone: the CPU time it takes to mix a second of sound in periods of 1.25 ms, as a
//   share of a core, for the sidetone alone, the band (noise and static) alone, and nine stations
//   keyed about half the time with QSB (three fluttering) over the band.
// - The audio thread on the sound card (the null device unless another is named) while
//   PileUpLoad plays one station alone, then nine stations with the noise and static, for SECONDS
//   each: its CPU from the kernel's schedstat, how often the sound ran dry (Tone::Underruns), and
//   how much of the machine's CPU time the host took meanwhile (steal, on a virtual machine).
// Usage: pileup_bench [SECONDS [DEVICE]] (default: 60 s on "null").
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pileup_load.h"
#include "platform/band_mixer.h"

namespace {

using cwlog::BandMixer;
using cwlog::BandSound;
using cwlog::StationVoice;

constexpr unsigned kRate = 48000;
constexpr std::size_t kPeriod = 60;

int64_t ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// CPU per second of sound when mixing `seconds` of it, in periods.
double MixerShare(int stations, bool band, bool sidetone, int seconds) {
  BandMixer mixer(kRate);
  if (band) {
    BandSound sound;
    sound.noiseLevel = 5;
    sound.qrn = true;
    mixer.SetBand(sound);
  }
  if (sidetone) mixer.SetSidetone(544);
  std::vector<int16_t> out(kPeriod);
  std::size_t periods = static_cast<std::size_t>(seconds) * kRate / kPeriod;
  int64_t start = ThreadCpuNs();
  for (std::size_t p = 0; p < periods; ++p) {
    // Each station keyed down and up every 48 periods (60 ms), each at its own moment.
    for (int s = 0; s < stations; ++s) {
      std::size_t phase = (p + static_cast<std::size_t>(s) * 7) % 96;
      float fade = s < 3 ? 3.0f + 10 * s : 0.1f + 0.05f * s;
      if (phase == 0) mixer.StationOn(s + 1, {300u + 55u * s, -1.5f * s, fade});
      if (phase == 48) mixer.StationOff(s + 1);
    }
    mixer.Fill(out.data(), out.size());
  }
  return (ThreadCpuNs() - start) / 1e9 / seconds;
}

std::set<std::string> Tasks() {
  std::set<std::string> tasks;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    tasks.insert(task.path().filename().string());
  }
  return tasks;
}

// Nanoseconds the task has run, from /proc/self/task/TID/schedstat.
int64_t TaskCpuNs(const std::string& tid) {
  std::ifstream schedstat("/proc/self/task/" + tid + "/schedstat");
  int64_t ns = 0;
  schedstat >> ns;
  return ns;
}

std::string TaskName(const std::string& tid) {
  std::ifstream comm("/proc/self/task/" + tid + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The CPU time of the whole machine and the part of it the host took (steal), from /proc/stat,
// in clock ticks.
struct MachineTime {
  int64_t total = 0, steal = 0;
};
MachineTime ReadMachineTime() {
  std::ifstream stat("/proc/stat");
  std::string cpu;
  stat >> cpu;
  MachineTime time;
  for (int field = 0; field < 10; ++field) {
    int64_t ticks = 0;
    stat >> ticks;
    time.total += ticks;
    if (field == 7) time.steal = ticks;
  }
  return time;
}

void AudioThread(int seconds, const std::string& device, int stations, bool band) {
  std::set<std::string> before = Tasks();
  cwlog::bench::PileUpLoad load(device, stations, band);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the device is open
  std::string audio;
  for (const std::string& tid : Tasks()) {
    if (!before.count(tid) && TaskName(tid) != cwlog::bench::PileUpLoad::kKeyingThreadName) {
      audio = tid;
    }
  }
  if (audio.empty()) {
    std::printf("  no audio thread found\n");
    return;
  }
  uint64_t underrunsBefore = load.tone().Underruns();
  int64_t cpuBefore = TaskCpuNs(audio);
  MachineTime machineBefore = ReadMachineTime();
  auto wallBefore = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  int64_t cpu = TaskCpuNs(audio) - cpuBefore;
  double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  MachineTime machine = ReadMachineTime();
  double steal = 100.0 * static_cast<double>(machine.steal - machineBefore.steal) /
                 static_cast<double>(std::max<int64_t>(1, machine.total - machineBefore.total));
  std::printf(
      "  %d station%s for %.0f s: %.2f %% of a core, %llu underruns (the host took %.2f %% "
      "of the machine's CPU time meanwhile)\n",
      stations, stations == 1 ? ", no band" : "s with QSB, noise, static", wall,
      100.0 * static_cast<double>(cpu) / 1e9 / wall,
      static_cast<unsigned long long>(load.tone().Underruns() - underrunsBefore), steal);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  std::string device = argc > 2 ? argv[2] : "null";
  std::printf("The mixer alone, CPU per second of sound (periods of %zu frames at %u Hz):\n",
              kPeriod, kRate);
  std::printf("  sidetone alone:                      %.3f %% of a core\n",
              100 * MixerShare(0, false, true, 20));
  std::printf("  noise and static:                    %.3f %% of a core\n",
              100 * MixerShare(0, true, false, 20));
  std::printf("  9 stations with QSB, noise, static:  %.3f %% of a core\n",
              100 * MixerShare(9, true, false, 20));
  std::printf("  24 stations with QSB, noise, static: %.3f %% of a core\n",
              100 * MixerShare(24, true, false, 20));
  std::printf("The audio thread on \"%s\":\n", device.c_str());
  AudioThread(seconds, device, 1, false);
  AudioThread(seconds, device, 9, true);
  return 0;
}
