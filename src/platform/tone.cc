#include "platform/tone.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/band_mixer.h"
#include "platform/deadline_clock.h"

namespace cwlog {
namespace {

constexpr unsigned kSampleRate = 48000;
// The whole buffer; the library splits it into periods of about a quarter of it (1.25 ms), which
// is how often the audio thread looks at the key while the sound runs.
constexpr unsigned kBufferMicroseconds = 5000;
// Above the keyer's own real-time priority: a late period is an audible click, a late Morse
// element only a slightly long one.
constexpr int kAudioThreadPriority = 15;
// How long the sound runs on, silent, after the last Prepare, On or Off: long enough to carry a
// message over the gaps between its words and an exchange over the operator's pause, short
// enough that an idle program soon has no audio wake-ups.
constexpr int64_t kLingerNs = kNsPerSecond;
// The audio thread's stack. It opens the device (the library's configuration parser, and a sound
// server's plugin, run there) and then fills one period at a time. Its deepest use measured, the
// thread's own TLS included, was 14 KiB opening and playing the null device (20 KiB under
// AddressSanitizer); the rest is room for plugins that could not be measured.
constexpr size_t kAudioStackBytes = 128 * 1024;

// The library prints its errors (a missing card, an underrun) on stderr, which is the operator's
// screen; the program reports what matters through its notices instead.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class SilentTone final : public Tone {
 public:
  explicit SilentTone(std::string notice) : notice_(std::move(notice)) {}
  void Prepare() override {}
  void On(unsigned) override {}
  void Off() override {}
  void StationOn(unsigned, const StationVoice&) override {}
  void StationOff(unsigned) override {}
  void SetBand(const BandSound&) override {}
  uint64_t Underruns() const override { return 0; }
  std::string TakeNotice(int64_t) override { return std::exchange(notice_, {}); }

 private:
  std::string notice_;
};

// Opens and sets up the playback device; a negative error code when there is none.
int OpenPcm(const std::string& device, snd_pcm_t** pcm, snd_pcm_uframes_t* bufferFrames,
            snd_pcm_uframes_t* periodFrames) {
  int error = snd_pcm_open(pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (error < 0) return error;
  error = snd_pcm_set_params(*pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                             kSampleRate, 1, kBufferMicroseconds);
  if (error >= 0) error = snd_pcm_get_params(*pcm, bufferFrames, periodFrames);
  if (error >= 0 && (*periodFrames == 0 || *bufferFrames == 0)) error = -EINVAL;
  if (error < 0) snd_pcm_close(*pcm);
  return error;
}

// A change for the mixer: a station's edge or the band.
struct MixerEvent {
  enum Kind : uint8_t { kStationOn, kStationOff, kBand } kind = kStationOff;
  unsigned station = 0;
  StationVoice voice;
  BandSound band;
};

// The events from the main thread to the audio thread: one writer, one reader, no lock. It holds
// far more than the edges of a period; only an audio thread that has ended lets it fill, and
// what does not fit then is never heard anyway.
class MixerEvents {
 public:
  bool Push(const MixerEvent& event) {
    std::size_t head = head_.load(std::memory_order_relaxed);
    std::size_t next = (head + 1) % kCapacity;
    if (next == tail_.load(std::memory_order_acquire)) return false;
    events_[head] = event;
    head_.store(next, std::memory_order_release);
    return true;
  }
  bool Pop(MixerEvent* event) {
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    *event = events_[tail];
    tail_.store((tail + 1) % kCapacity, std::memory_order_release);
    return true;
  }
  bool Empty() const {
    return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_acquire);
  }

 private:
  static constexpr std::size_t kCapacity = 1024;
  std::array<MixerEvent, kCapacity> events_{};
  std::atomic<std::size_t> head_{0}, tail_{0};
};

// The main thread only stores what it wants (the frequency, the time of its last call) and wakes
// the audio thread when that sleeps; the audio thread opens the device, then sleeps until it is
// wanted and plays until the sound has been silent and unused for kLingerNs.
class AlsaTone final : public Tone {
 public:
  // Starts the audio thread; throws std::system_error when there is none to be had.
  explicit AlsaTone(std::string device) : device_(std::move(device)), mixer_(kSampleRate) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kAudioStackBytes);
    // Signals are for the main thread, whose wait they end; the audio thread never sees one.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    int error = pthread_create(&thread_, &attributes, &AlsaTone::ThreadMain, this);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);
    if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
  }

  ~AlsaTone() override {
    {
      std::lock_guard lock(mutex_);
      closing_.store(true);
    }
    changed_.notify_all();
    pthread_join(thread_, nullptr);
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
  }

  void Prepare() override { Use(); }
  void On(unsigned hz) override {
    hz_.store(hz);
    Use();
  }
  void Off() override {
    hz_.store(0);
    Use();
  }
  void StationOn(unsigned station, const StationVoice& voice) override {
    Hand({MixerEvent::kStationOn, station, voice, {}});
  }
  void StationOff(unsigned station) override { Hand({MixerEvent::kStationOff, station, {}, {}}); }
  void SetBand(const BandSound& band) override {
    bandSounds_.store(!band.silent());
    Hand({MixerEvent::kBand, 0, {}, band});
  }
  uint64_t Underruns() const override { return underruns_.load(); }

  std::string TakeNotice(int64_t untilNs) override {
    std::unique_lock lock(mutex_);
    std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(untilNs)};
    changed_.wait_until(lock, until, [this] { return openingDone_; });
    return std::exchange(notice_, {});
  }

 private:
  static void* ThreadMain(void* self) {
    static_cast<AlsaTone*>(self)->Run();
    return nullptr;
  }

  // The audio thread. It ends when the device cannot be opened or fails for good; the tone is
  // silent from then on.
  void Run() {
    sched_param param{};
    param.sched_priority = kAudioThreadPriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // best effort
    if (!OpenDevice()) return;
    while (WaitUntilWanted()) {
      if (!Stream()) return;
    }
  }

  bool OpenDevice() {
    snd_pcm_t* pcm = nullptr;
    snd_pcm_uframes_t bufferFrames = 0, periodFrames = 0;
    int error = OpenPcm(device_, &pcm, &bufferFrames, &periodFrames);
    if (error >= 0) {
      pcm_ = pcm;
      bufferFrames_ = static_cast<snd_pcm_sframes_t>(bufferFrames);
      period_.resize(periodFrames);
      periodNs_ = static_cast<int64_t>(periodFrames) * kNsPerSecond / kSampleRate;
    }
    {
      std::lock_guard lock(mutex_);
      openingDone_ = true;
      if (error < 0) {
        notice_ =
            "No sound card: the sidetone is silent (" + device_ + ": " + snd_strerror(error) + ")";
      }
    }
    changed_.notify_all();
    return error >= 0;
  }

  void Hand(const MixerEvent& event) {
    events_.Push(event);
    Use();
  }

  // The events handed over since the last period, in their order.
  void TakeEvents() {
    MixerEvent event;
    while (events_.Pop(&event)) {
      switch (event.kind) {
        case MixerEvent::kStationOn:
          mixer_.StationOn(event.station, event.voice);
          break;
        case MixerEvent::kStationOff:
          mixer_.StationOff(event.station);
          break;
        case MixerEvent::kBand:
          mixer_.SetBand(event.band);
          break;
      }
    }
  }

  // Called by the main thread: the sound is wanted from now on for another kLingerNs.
  void Use() {
    lastUseNs_.store(DeadlineClock::NowNs());
    if (streaming_.load()) return;
    {
      std::lock_guard lock(mutex_);
      wanted_ = true;
    }
    changed_.notify_all();
  }

  // Sleeps until the sound is wanted; false when the tone is being closed.
  bool WaitUntilWanted() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return wanted_ || closing_.load(); });
    wanted_ = false;
    return !closing_.load();
  }

  // Plays one period at a time, each generated towards the key state of the moment, until the
  // sound has been silent and unused for kLingerNs; then stops the device. False when the device
  // cannot go on.
  bool Stream() {
    streaming_.store(true);
    pacedNs_ = 0;
    bool working = snd_pcm_prepare(pcm_) >= 0;
    while (working && !closing_.load()) {
      mixer_.SetSidetone(hz_.load());
      TakeEvents();
      mixer_.Fill(period_.data(), period_.size());
      working = WritePeriod();
      if (working && Finished()) break;
    }
    snd_pcm_drop(pcm_);
    return working;
  }

  bool Idle() const {
    return hz_.load() == 0 && !bandSounds_.load() && events_.Empty() && mixer_.Silent() &&
           DeadlineClock::NowNs() - lastUseNs_.load() > kLingerNs;
  }

  // Whether the stream may stop. Idleness is checked once more after the stream is marked as
  // stopped: a call of the main thread in between then either sees the mark and wakes the
  // thread again, or is seen here.
  bool Finished() {
    if (!Idle()) return false;
    streaming_.store(false);
    if (Idle()) return true;
    streaming_.store(true);
    return false;
  }

  // Blocks until the period is queued. An underrun (or a suspend) is recovered from and the rest
  // of the period written; false when the device cannot go on.
  bool WritePeriod() {
    const int16_t* data = period_.data();
    snd_pcm_uframes_t left = period_.size();
    while (left > 0) {
      snd_pcm_sframes_t written = snd_pcm_writei(pcm_, data, left);
      if (written < 0) {
        if (written == -EPIPE) underruns_.fetch_add(1);
        if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
        continue;
      }
      data += written;
      left -= static_cast<snd_pcm_uframes_t>(written);
    }
    // A device that takes samples faster than it plays them (the null device keeps its whole
    // buffer free) is paced by the clock instead, so that the thread does not spin: one period
    // after the other on absolute deadlines, as a sound card's own clock would take them. A
    // period written later than the rest of the buffer lasts is one such a card would have run
    // dry for; the pacing starts again from there.
    if (snd_pcm_avail_update(pcm_) >= bufferFrames_) {
      int64_t now = DeadlineClock::NowNs();
      int64_t bufferedNs = (bufferFrames_ - static_cast<int64_t>(period_.size())) * kNsPerSecond /
                           static_cast<int64_t>(kSampleRate);
      if (pacedNs_ != 0 && now - pacedNs_ > bufferedNs) underruns_.fetch_add(1);
      if (pacedNs_ == 0 || now - pacedNs_ > bufferedNs) pacedNs_ = now;
      pacedNs_ += periodNs_;
      DeadlineClock::SleepUntilNs(pacedNs_);
    }
    return true;
  }

  const std::string device_;
  // Set up by the audio thread before it plays; the destructor closes the device after the join.
  snd_pcm_t* pcm_ = nullptr;
  snd_pcm_sframes_t bufferFrames_ = 0;
  int64_t periodNs_ = 0;
  std::vector<int16_t> period_;
  BandMixer mixer_;      // used by the audio thread only
  int64_t pacedNs_ = 0;  // the deadline of the last paced period; 0 before the first

  std::atomic<unsigned> hz_{0};  // 0: key up
  std::atomic<bool> bandSounds_{false};
  MixerEvents events_;
  std::atomic<uint64_t> underruns_{0};
  std::atomic<int64_t> lastUseNs_{0};
  std::atomic<bool> streaming_{false};
  std::atomic<bool> closing_{false};

  std::mutex mutex_;
  std::condition_variable changed_;
  bool wanted_ = false;       // guarded by mutex_
  bool openingDone_ = false;  // guarded by mutex_
  std::string notice_;        // guarded by mutex_

  pthread_t thread_{};
};

}  // namespace

std::unique_ptr<Tone> Tone::Silent() { return std::make_unique<SilentTone>(std::string()); }

std::unique_ptr<Tone> Tone::Open(const std::string& device) {
  snd_lib_error_set_handler(IgnoreAlsaError);
  try {
    return std::make_unique<AlsaTone>(device);
  } catch (const std::system_error& failure) {  // no thread to be had
    return std::make_unique<SilentTone>(std::string("No audio thread: the sidetone is silent (") +
                                        failure.what() + ")");
  }
}

}  // namespace cwlog
