#include "platform/rig_link.h"

#include <dlfcn.h>
#include <hamlib/rig.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace cwlog {
namespace {

// Hamlib is loaded when a radio is first asked for, not linked: a station without a radio
// starts without it and its dependencies, as it always did. Its functions, by their names.
struct Hamlib {
  decltype(&rig_init) init;
  decltype(&rig_set_conf) setConf;
  decltype(&rig_get_conf) getConf;
  decltype(&rig_token_lookup) tokenLookup;
  decltype(&rig_open) open;
  decltype(&rig_close) close;
  decltype(&rig_cleanup) cleanup;
  decltype(&rig_get_freq) getFreq;
  decltype(&rig_get_mode) getMode;
  decltype(&rig_set_freq) setFreq;
  decltype(&rig_set_mode) setMode;
  decltype(&rig_strrmode) strrmode;
  decltype(&rig_parse_mode) parseMode;
  decltype(&rigerror) error;
  decltype(&rig_list_foreach) listForeach;
  decltype(&rig_load_all_backends) loadAllBackends;
  decltype(&rig_set_debug) setDebug;
  decltype(&rig_set_debug_callback) setDebugCallback;
};

// Hamlib writes its chatter to standard error, which is the operator's terminal.
int DiscardHamlibMessage(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) { return 0; }

template <typename F>
bool Find(void* library, const char* name, F* function) {
  *function = reinterpret_cast<F>(dlsym(library, name));
  return *function != nullptr;
}

// Hamlib, loaded once and quieted; null, with `error` saying why, when it cannot be loaded.
const Hamlib* LoadHamlib(std::string* error) {
  static std::once_flag once;
  static Hamlib hamlib;
  static bool loaded = false;
  static std::string why;
  std::call_once(once, [] {
    void* library = dlopen("libhamlib.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      why = std::string("cannot load Hamlib: ") + dlerror();
      return;
    }
    Hamlib& h = hamlib;
    loaded =
        Find(library, "rig_init", &h.init) && Find(library, "rig_set_conf", &h.setConf) &&
        Find(library, "rig_get_conf", &h.getConf) &&
        Find(library, "rig_token_lookup", &h.tokenLookup) && Find(library, "rig_open", &h.open) &&
        Find(library, "rig_close", &h.close) && Find(library, "rig_cleanup", &h.cleanup) &&
        Find(library, "rig_get_freq", &h.getFreq) && Find(library, "rig_get_mode", &h.getMode) &&
        Find(library, "rig_set_freq", &h.setFreq) && Find(library, "rig_set_mode", &h.setMode) &&
        Find(library, "rig_strrmode", &h.strrmode) &&
        Find(library, "rig_parse_mode", &h.parseMode) && Find(library, "rigerror", &h.error) &&
        Find(library, "rig_list_foreach", &h.listForeach) &&
        Find(library, "rig_load_all_backends", &h.loadAllBackends) &&
        Find(library, "rig_set_debug", &h.setDebug) &&
        Find(library, "rig_set_debug_callback", &h.setDebugCallback);
    if (!loaded) {
      why = "cannot load Hamlib: libhamlib.so.4 lacks a function cwlog uses";
      return;
    }
    h.setDebug(RIG_DEBUG_NONE);
    h.setDebugCallback(DiscardHamlibMessage, nullptr);
  });
  if (!loaded) *error = why;
  return loaded ? &hamlib : nullptr;
}

// The longest wait for one answer, and the retries of a question, that the radio is allowed: a
// model may come with more (the network client waits 10 s, five times over), which would keep the
// thread from noticing a radio that has gone, and the program's end waiting for it.
constexpr int kMaxTimeoutMs = 2000;
constexpr int kMaxRetries = 1;

// Hamlib's error code in a few words.
std::string ErrorWords(const Hamlib& h, int result) {
  switch (std::abs(result)) {
    case RIG_ETIMEOUT:
      return "no answer from the radio";
    case RIG_EIO:
      return "input/output error";
    case RIG_EPROTO:
      return "the radio's answer was not understood";
    case RIG_ECONF:
      return "invalid configuration";
    case RIG_ENIMPL:
    case RIG_ENAVAIL:
      return "not supported by this model";
    default: {
      // Hamlib's text of the error is followed by its recent debug messages.
      std::string text = h.error(result);
      return text.substr(0, text.find('\n'));
    }
  }
}

std::string Conf(const Hamlib& h, RIG* rig, const char* name) {
  char value[256] = {};
  h.getConf(rig, h.tokenLookup(rig, name), value);
  return value;
}

void SetConf(const Hamlib& h, RIG* rig, const char* name, const std::string& value) {
  h.setConf(rig, h.tokenLookup(rig, name), value.c_str());
}

// No more than `most` of the configuration value `name`.
void Cap(const Hamlib& h, RIG* rig, const char* name, int most) {
  std::string value = Conf(h, rig, name);
  if (value.empty() || std::atoi(value.c_str()) > most) SetConf(h, rig, name, std::to_string(most));
}

// The radio opened, or null with `problem` saying why not.
RIG* OpenRig(const Hamlib& h, const RigConnection& connection, std::string* problem) {
  RIG* rig = h.init(static_cast<rig_model_t>(connection.model));
  if (rig == nullptr) {
    *problem = "Hamlib knows no model " + std::to_string(connection.model);
    return nullptr;
  }
  if (!connection.pathname.empty()) SetConf(h, rig, "rig_pathname", connection.pathname);
  if (connection.serialSpeed > 0) {
    SetConf(h, rig, "serial_speed", std::to_string(connection.serialSpeed));
  }
  Cap(h, rig, "timeout", kMaxTimeoutMs);
  Cap(h, rig, "retry", kMaxRetries);
  // Hamlib says only "IO error" for a device it cannot open; the reason (no such device, no
  // permission) is what the operator needs.
  std::string path = Conf(h, rig, "rig_pathname");
  if (rig->caps->port_type == RIG_PORT_SERIAL && access(path.c_str(), R_OK | W_OK) != 0) {
    *problem = "cannot open " + path + ": " + std::strerror(errno);
    h.cleanup(rig);
    return nullptr;
  }
  int result = h.open(rig);
  if (result != RIG_OK) {
    *problem = rig->caps->port_type == RIG_PORT_NETWORK && std::abs(result) == RIG_EIO
                   ? "cannot connect to " + path
                   : ErrorWords(h, result);
    h.cleanup(rig);
    return nullptr;
  }
  return rig;
}

void CloseRig(const Hamlib& h, RIG* rig) {
  h.close(rig);
  h.cleanup(rig);
}

// Carries out one setting; false when the radio failed.
bool Apply(const Hamlib& h, RIG* rig, const RigTuning& tuning, std::string* problem) {
  int result = RIG_OK;
  if (tuning.frequencyHz > 0) {
    result = h.setFreq(rig, RIG_VFO_CURR, static_cast<freq_t>(tuning.frequencyHz));
  }
  if (result == RIG_OK && !tuning.mode.empty()) {
    result = h.setMode(rig, RIG_VFO_CURR, h.parseMode(tuning.mode.c_str()), RIG_PASSBAND_NOCHANGE);
  }
  if (result != RIG_OK) *problem = ErrorWords(h, result);
  // A radio that refuses a setting (a mode it does not have) still answers.
  int error = std::abs(result);
  return error == RIG_OK || error == RIG_ENAVAIL || error == RIG_ENIMPL || error == RIG_EINVAL;
}

// The radio's frequency and mode, or none with `problem` saying why.
std::optional<RigReading> Read(const Hamlib& h, RIG* rig, std::string* problem) {
  freq_t frequency = 0;
  rmode_t mode = RIG_MODE_NONE;
  pbwidth_t width = 0;
  int result = h.getFreq(rig, RIG_VFO_CURR, &frequency);
  if (result == RIG_OK) result = h.getMode(rig, RIG_VFO_CURR, &mode, &width);
  if (result != RIG_OK) {
    // On the network an input/output error is the connection closed by the other end.
    *problem = rig->caps->port_type == RIG_PORT_NETWORK && std::abs(result) == RIG_EIO
                   ? "lost the connection to " + Conf(h, rig, "rig_pathname")
                   : ErrorWords(h, result);
    return std::nullopt;
  }
  return RigReading{true, static_cast<int64_t>(frequency + 0.5), h.strrmode(mode), {}};
}

int CollectModel(const rig_caps* caps, rig_ptr_t data) {
  static_cast<std::vector<RigModel>*>(data)->push_back(
      {static_cast<int>(caps->rig_model), caps->mfg_name, caps->model_name});
  return 1;  // go on
}

}  // namespace

RigLink::RigLink(RigConnection connection, int64_t readIntervalNs, int64_t retryIntervalNs)
    : connection_(std::move(connection)),
      readIntervalNs_(readIntervalNs),
      retryIntervalNs_(retryIntervalNs),
      thread_([this] { Run(); }) {}

RigLink::~RigLink() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::optional<RigReading> RigLink::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(newest_, std::nullopt);
}

void RigLink::Tune(const RigTuning& tuning) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tunings_.push_back(tuning);
    ++tuningsHandedOver_;
  }
  wake_.notify_all();
}

bool RigLink::Sleep(int64_t ns) {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, std::chrono::nanoseconds(ns), [this] { return stop_ || !tunings_.empty(); });
  return !stop_;
}

void RigLink::Publish(RigReading reading, uint64_t tuningsDone) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (tuningsDone == tuningsHandedOver_) newest_ = std::move(reading);
}

void RigLink::Run() {
  // The keyer's real-time scheduling, which the thread would inherit, is not for the radio.
  sched_param normal{};
  pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
  std::string loadError;
  const Hamlib* hamlib = LoadHamlib(&loadError);
  uint64_t tuningsDone = 0;
  // Takes the settings handed over since the last look, counted as done.
  auto takeTunings = [&] {
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<RigTuning> taken;
    taken.swap(tunings_);
    tuningsDone = tuningsHandedOver_;
    return taken;
  };
  for (;;) {
    std::string problem = loadError;
    RIG* rig = hamlib ? OpenRig(*hamlib, connection_, &problem) : nullptr;
    bool answering = rig != nullptr;
    while (answering) {
      for (const RigTuning& tuning : takeTunings()) {
        if (!Apply(*hamlib, rig, tuning, &problem)) answering = false;
      }
      std::optional<RigReading> reading;
      if (answering) reading = Read(*hamlib, rig, &problem);
      if (!reading) break;
      Publish(std::move(*reading), tuningsDone);
      if (!Sleep(readIntervalNs_)) {
        CloseRig(*hamlib, rig);
        return;
      }
    }
    if (rig != nullptr) CloseRig(*hamlib, rig);
    // A radio that is not there takes no settings.
    takeTunings();
    Publish(RigReading{false, 0, {}, problem}, tuningsDone);
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::nanoseconds(retryIntervalNs_), [this] { return stop_; }))
      return;
  }
}

std::vector<RigModel> RigLink::Models(std::string* error) {
  const Hamlib* hamlib = LoadHamlib(error);
  if (hamlib == nullptr) return {};
  hamlib->loadAllBackends();
  std::vector<RigModel> models;
  hamlib->listForeach(CollectModel, &models);
  std::sort(models.begin(), models.end(),
            [](const RigModel& a, const RigModel& b) { return a.model < b.model; });
  return models;
}

}  // namespace cwlog
