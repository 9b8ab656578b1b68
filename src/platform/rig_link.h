// The radio through Hamlib, read in a thread of its own: a radio, or a rigctld on the network,
// can take hundreds of milliseconds to answer, and nothing the operator types or keys may wait for
// it. The thread opens the radio, reads its frequency and mode a few times a second and carries
// out the settings handed to it; the program takes the newest reading when it likes, which never
// waits. A radio that cannot be opened, or stops answering, is tried again every few seconds.
//
// Hamlib (libhamlib.so.4) is loaded only once a radio is asked for, so that a station without one
// starts as lean as ever; a Hamlib that cannot be loaded is a radio that cannot be reached, told
// as such. Hamlib's own messages are kept off the terminal, and the thread runs at normal priority
// even when the keyer has real-time scheduling, so that a radio's traffic never competes with
// the Morse edges.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cwlog {

// Hamlib's model number of its network client of rigctld.
inline constexpr int kRigctldModel = 2;

// Which radio, and how it is reached.
struct RigConnection {
  int model = 0;  // Hamlib's model number
  // The serial device of the radio, or HOST:PORT of a rigctld; empty for the model's default.
  std::string pathname;
  int serialSpeed = 0;  // baud; 0 for the model's default
};

// What the thread last read from the radio.
struct RigReading {
  bool connected = false;
  int64_t frequencyHz = 0;  // 0 when not connected
  std::string mode;         // Hamlib's name of the mode ("CW", "USB", "FM", ...)
  // While not connected: why, in a few words ("cannot connect", "no answer from the radio").
  std::string problem;
  bool operator==(const RigReading&) const = default;
};

// A setting for the radio; a frequency of 0 or an empty mode leaves that part as it is.
struct RigTuning {
  int64_t frequencyHz = 0;
  std::string mode;
  bool operator==(const RigTuning&) const = default;
};

// A model Hamlib knows, for the list of models.
struct RigModel {
  int model = 0;
  std::string manufacturer, name;
};

class RigLink {
 public:
  // Starts the thread: it reads the radio every `readIntervalNs` and tries to open it again
  // `retryIntervalNs` after a failure.
  RigLink(RigConnection connection, int64_t readIntervalNs, int64_t retryIntervalNs);
  // Stops the thread and closes the radio; waits at most for the answer under way.
  ~RigLink();
  RigLink(const RigLink&) = delete;
  RigLink& operator=(const RigLink&) = delete;

  // The newest reading since the last call, or none. A reading is handed over only once every
  // tuning handed to the thread before it has been carried out, so that the radio's answer from
  // before a band change never undoes it.
  std::optional<RigReading> Take();
  // Hands a setting to the thread; returns at once.
  void Tune(const RigTuning& tuning);

  // Every model Hamlib knows, by model number; none, with `error` saying why, when Hamlib cannot
  // be loaded.
  static std::vector<RigModel> Models(std::string* error);

 private:
  void Run();
  // Waits up to `ns` for a tuning or the stop; false once the thread is to stop.
  bool Sleep(int64_t ns);
  void Publish(RigReading reading, uint64_t tuningsDone);

  const RigConnection connection_;
  const int64_t readIntervalNs_, retryIntervalNs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::deque<RigTuning> tunings_;
  uint64_t tuningsHandedOver_ = 0;
  std::optional<RigReading> newest_;
  std::thread thread_;
};

}  // namespace cwlog
