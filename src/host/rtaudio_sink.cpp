#include "host/rtaudio_sink.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <rtaudio/RtAudio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "host/real_time_source.h"

#if RHYTHMATE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace rhythmate::host {

struct RtAudioSink::StreamState {
  std::atomic<SampleSource*> source{nullptr};
  std::atomic<bool> active{false};  // the sink is running and renders the source
  std::atomic<bool> failed{false};
  std::atomic<bool> stalled{false};          // the device stopped asking for samples
  std::atomic<bool> rendering{false};        // the audio thread is inside the source
  std::atomic<std::int64_t> lastRequest{0};  // CLOCK_MONOTONIC nanoseconds
  unsigned channels = 1;
};

namespace {

// The sink whose stream RtAudio reports errors for (its error callback has no user data).
std::atomic<RtAudioSink::StreamState*> reportingStream{nullptr};

void onStreamError(RtAudioError::Type type, const std::string& text) {
  RtAudioSink::StreamState* state = reportingStream.load();
  if (state == nullptr) return;
  if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) {
    // An underrun is a gap, not a lost device; warnings outside the stream's own loop are
    // about calls such as stopping a stream that already stopped.
    if (text.find("underrun") != std::string::npos) return;
    if (text.find("callbackEvent") == std::string::npos) return;
  }
  state->failed.store(true);
}

int renderCallback(void* output, void*, unsigned int frames, double, RtAudioStreamStatus,
                   void* user) {
  auto* state = static_cast<RtAudioSink::StreamState*>(user);
  auto* out = static_cast<float*>(output);
  state->lastRequest.store(monotonicNanoseconds());
  state->rendering.store(true);
  SampleSource* source = state->source.load();
  if (!state->active.load() || state->failed.load() || source == nullptr) {
    state->rendering.store(false);
    std::fill(out, out + static_cast<std::size_t>(frames) * state->channels, 0.0f);
    // A failed device is stopped at once, so its thread does not spin on write errors.
    return state->failed.load() ? 2 : 0;
  }
  source->render(out, frames);
  if (state->channels == 2) {
    // Mono to stereo in place, from the end so nothing is overwritten before it is read.
    for (std::size_t i = frames; i-- > 0;) {
      out[2 * i + 1] = out[i];
      out[2 * i] = out[i];
    }
  }
  state->rendering.store(false);
  return 0;
}

#if RHYTHMATE_HAVE_ALSA
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

void quietJack(const char*) {}

// The sound libraries print from their own code paths while devices are probed and opened;
// stderr points to /dev/null meanwhile.
class QuietStandardError {
 public:
  QuietStandardError() {
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0) dup2(devNull, STDERR_FILENO);
    close(devNull);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

void quietSoundLibraries() {
  static bool done = false;
  if (done) return;
  done = true;
#if RHYTHMATE_HAVE_ALSA
  snd_lib_error_set_handler(quietAlsa);
#endif
  // JACK is linked through RtAudio; its message hooks are looked up rather than linked.
  using MessageHook = void (*)(void (*)(const char*));
  for (const char* hook : {"jack_set_error_function", "jack_set_info_function"}) {
    if (auto set = reinterpret_cast<MessageHook>(dlsym(RTLD_DEFAULT, hook))) set(quietJack);
  }
}

unsigned chooseRate(const RtAudio::DeviceInfo& info) {
  const auto& rates = info.sampleRates;
  auto offered = [&](unsigned rate) {
    return rates.empty() || std::find(rates.begin(), rates.end(), rate) != rates.end();
  };
  if (info.preferredSampleRate != 0 && offered(info.preferredSampleRate)) {
    return info.preferredSampleRate;
  }
  for (unsigned rate : {48000u, 44100u}) {
    if (offered(rate)) return rate;
  }
  return rates.empty() ? 48000u : rates.back();
}

}  // namespace

RtAudioSink::RtAudioSink() : state_(std::make_unique<StreamState>()) {}

RtAudioSink::~RtAudioSink() {
  stop();
  if (reportingStream.load() == state_.get()) reportingStream.store(nullptr);
  if (state_->stalled.load()) {
    // A device that hung may still hold its thread inside the sound library; closing it
    // could hang the program too. Its stream and state are left behind on purpose: the
    // thread, should it wake, finds the state failed and touches nothing else.
    (void)audio_.release();
    (void)state_.release();
    return;
  }
  if (audio_) {
    QuietStandardError quiet;
    try {
      if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError&) {
    }
    audio_.reset();
  }
}

bool RtAudioSink::open() {
  if (audio_ && audio_->isStreamOpen()) return true;
  quietSoundLibraries();
  QuietStandardError quiet;

  std::vector<RtAudio::Api> compiled;
  RtAudio::getCompiledApi(compiled);
  for (RtAudio::Api api : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA, RtAudio::UNIX_JACK}) {
    if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) continue;
    try {
      auto audio = std::make_unique<RtAudio>(api);
      audio->showWarnings(false);
      if (audio->getDeviceCount() == 0) continue;
      const unsigned device = audio->getDefaultOutputDevice();
      const RtAudio::DeviceInfo info = audio->getDeviceInfo(device);
      if (!info.probed || info.outputChannels == 0) continue;

      const unsigned rate = chooseRate(info);
      for (unsigned channels : {1u, 2u}) {
        if (channels > info.outputChannels) break;
        RtAudio::StreamParameters parameters;
        parameters.deviceId = device;
        parameters.nChannels = channels;
        RtAudio::StreamOptions options;
        options.flags = RTAUDIO_ALSA_USE_DEFAULT;
        options.numberOfBuffers = 4;
        options.streamName = "RHYTHMATE";
        // Periods of 10 ms or less.
        unsigned frames = std::min(480u, rate / 100);
        state_->channels = channels;
        try {
          audio->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, rate, &frames, renderCallback,
                            state_.get(), &options, onStreamError);
        } catch (const RtAudioError&) {
          continue;
        }
        if (!audio->isStreamOpen()) continue;
        rate_ = audio->getStreamSampleRate();
        if (rate_ == 0) rate_ = rate;
        name_ = RtAudio::getApiDisplayName(api) + ": " + info.name;
        audio_ = std::move(audio);
        reportingStream.store(state_.get());
        return true;
      }
    } catch (const RtAudioError&) {
      continue;
    }
  }
  return false;
}

void RtAudioSink::start(SampleSource& source) {
  if (!audio_ || !audio_->isStreamOpen() || state_->active.load()) return;
  state_->source.store(&source);
  state_->lastRequest.store(monotonicNanoseconds());
  state_->active.store(true);
  QuietStandardError quiet;
  try {
    audio_->startStream();
  } catch (const RtAudioError&) {
    state_->failed.store(true);
  }
}

void RtAudioSink::stop() {
  if (!state_->active.exchange(false)) return;
  // The audio thread leaves the source within one period; after that it never enters it.
  for (int i = 0; i < 1000 && state_->rendering.load(); ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  state_->source.store(nullptr);
  if (state_->stalled.load()) return;  // a hung device is not waited for
  QuietStandardError quiet;
  try {
    if (audio_->isStreamRunning()) audio_->abortStream();
  } catch (const RtAudioError&) {
  }
}

bool RtAudioSink::failed() const {
  if (state_->failed.load()) return true;
  if (state_->active.load()) {
    const double silentFor =
        static_cast<double>(monotonicNanoseconds() - state_->lastRequest.load()) * 1e-9;
    if (silentFor > kStallSeconds) {
      state_->stalled.store(true);
      state_->failed.store(true);
      return true;
    }
  }
  return false;
}

}  // namespace rhythmate::host
