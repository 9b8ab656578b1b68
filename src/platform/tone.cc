#include "platform/tone.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/tone_generator.h"

namespace cwlog {
namespace {

constexpr unsigned kSampleRate = 48000;
// The whole buffer; the library splits it into periods of about a quarter of it (1.25 ms), which
// is how often the audio thread looks at the key.
constexpr unsigned kBufferMicroseconds = 5000;
// Above the keyer's own real-time priority: a late period is an audible click, a late Morse
// element only a slightly long one.
constexpr int kAudioThreadPriority = 15;

// The library prints its errors (a missing card, an underrun) on stderr, which is the operator's
// screen; the program reports what matters through its notices instead.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class SilentTone final : public Tone {
 public:
  void On(unsigned) override {}
  void Off() override {}
};

class AlsaTone final : public Tone {
 public:
  AlsaTone(snd_pcm_t* pcm, snd_pcm_uframes_t periodFrames)
      : pcm_(pcm), generator_(kSampleRate), period_(periodFrames), thread_([this] { Run(); }) {}

  ~AlsaTone() override {
    running_.store(false);
    thread_.join();
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }

  void On(unsigned hz) override { hz_.store(hz, std::memory_order_relaxed); }
  void Off() override { hz_.store(0, std::memory_order_relaxed); }

 private:
  // The audio thread: one period at a time, each generated towards the key state of the moment.
  // It ends when the device fails for good; the tone is silent from then on.
  void Run() {
    sched_param param{};
    param.sched_priority = kAudioThreadPriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // best effort
    while (running_.load()) {
      generator_.On(hz_.load(std::memory_order_relaxed));
      generator_.Fill(period_.data(), period_.size());
      if (!WritePeriod()) return;
    }
  }

  // Blocks until the period is queued. An underrun (or a suspend) is recovered from and the rest
  // of the period written; false when the device cannot go on.
  bool WritePeriod() {
    const int16_t* data = period_.data();
    snd_pcm_uframes_t left = period_.size();
    while (left > 0) {
      snd_pcm_sframes_t written = snd_pcm_writei(pcm_, data, left);
      if (written < 0) {
        if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
        continue;
      }
      data += written;
      left -= static_cast<snd_pcm_uframes_t>(written);
    }
    return true;
  }

  snd_pcm_t* pcm_;
  ToneGenerator generator_;  // used by the audio thread only
  std::vector<int16_t> period_;
  std::atomic<unsigned> hz_{0};  // 0: key up
  std::atomic<bool> running_{true};
  std::thread thread_;  // last, so that it starts after everything it uses
};

// Opens and sets up the playback device; a negative error code when there is none.
int OpenPcm(const std::string& device, snd_pcm_t** pcm, snd_pcm_uframes_t* periodFrames) {
  int error = snd_pcm_open(pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (error < 0) return error;
  snd_pcm_uframes_t bufferFrames = 0;
  error = snd_pcm_set_params(*pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                             kSampleRate, 1, kBufferMicroseconds);
  if (error >= 0) error = snd_pcm_get_params(*pcm, &bufferFrames, periodFrames);
  if (error >= 0 && *periodFrames == 0) error = -EINVAL;
  if (error < 0) snd_pcm_close(*pcm);
  return error;
}

}  // namespace

std::unique_ptr<Tone> Tone::OpenDefault(std::string* notice) { return Open("default", notice); }

std::unique_ptr<Tone> Tone::Open(const std::string& device, std::string* notice) {
  snd_lib_error_set_handler(IgnoreAlsaError);
  snd_pcm_t* pcm = nullptr;
  snd_pcm_uframes_t periodFrames = 0;
  int error = OpenPcm(device, &pcm, &periodFrames);
  if (error < 0) {
    *notice = "No sound card: the sidetone is silent (" + device + ": " + snd_strerror(error) + ")";
    return std::make_unique<SilentTone>();
  }
  try {
    return std::make_unique<AlsaTone>(pcm, periodFrames);
  } catch (const std::system_error& failure) {  // no thread to be had
    snd_pcm_close(pcm);
    *notice = std::string("No audio thread: the sidetone is silent (") + failure.what() + ")";
    return std::make_unique<SilentTone>();
  }
}

}  // namespace cwlog
