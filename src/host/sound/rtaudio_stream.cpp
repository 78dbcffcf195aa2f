#include "host/sound/rtaudio_stream.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "host/real_time_source.h"
#include "host/signals.h"
#include "host/sound/rtaudio_connection.h"

namespace rhythmate::host {

// Who may touch the source: the program thread hands it to the audio thread and takes it
// back by swapping `owner`; the audio thread renders only while it holds it.
struct RtAudioStream::StreamState {
  enum Owner : int { kReleased, kGiven, kRendering };
  std::atomic<SampleSource*> source{nullptr};
  std::atomic<int> owner{kReleased};
  std::atomic<std::int64_t> lastRequest{0};  // CLOCK_MONOTONIC nanoseconds
  std::atomic<std::uint64_t> requests{0};
  std::atomic<pthread_t> callbackThread{};
  std::atomic<bool> hasCallbackThread{false};
  std::atomic<bool> broken{false};  // the stream reported an error: it renders nothing more
  // Audio thread: the speaker never runs ahead of the clock by more than the slack, even
  // when a server that was stopped asks for the missed time all at once.
  std::int64_t givenAt = 0;
  std::atomic<std::uint64_t> framesGiven{0};  // written by the audio thread only
  unsigned rate = 48000;
  unsigned channels = 1;
};

namespace {

// How far the speaker may run ahead of the clock on a device: its buffer and then some.
constexpr double kPaceSlackSeconds = 0.1;

// The streams that may report errors. RtAudio's error callback carries no stream, but it
// runs on the stream's own callback thread, which tells them apart. Slots are never freed
// while a stream lives; a hung stream's slot stays taken, as its state does.
constexpr std::size_t kReportingSlots = 64;
std::array<std::atomic<RtAudioStream::StreamState*>, kReportingSlots> reportingStreams{};

void registerStream(RtAudioStream::StreamState* state) {
  for (auto& slot : reportingStreams) {
    RtAudioStream::StreamState* empty = nullptr;
    if (slot.compare_exchange_strong(empty, state)) return;
  }
}

void unregisterStream(RtAudioStream::StreamState* state) {
  for (auto& slot : reportingStreams) {
    RtAudioStream::StreamState* mine = state;
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

// An error from a stream's own loop (a server that vanished: every write fails at once)
// breaks that stream, so its thread does not spin through the speaker; an underrun is only
// a gap.
void onStreamError(bool warning, const std::string& text) {
  if (text.find("underrun") != std::string::npos) return;
  if (warning && text.find("callbackEvent") == std::string::npos) return;
  const pthread_t self = pthread_self();
  for (auto& slot : reportingStreams) {
    RtAudioStream::StreamState* state = slot.load();
    if (state != nullptr && state->hasCallbackThread.load() &&
        pthread_equal(state->callbackThread.load(), self)) {
      state->broken.store(true);
    }
  }
}

int renderCallback(void* output, void*, unsigned int frames, double, RtAudioStreamStatus,
                   void* user) {
  auto* state = static_cast<RtAudioStream::StreamState*>(user);
  auto* out = static_cast<float*>(output);
  const std::int64_t now = monotonicNanoseconds();
  state->lastRequest.store(now, std::memory_order_relaxed);
  if (state->requests.fetch_add(1, std::memory_order_relaxed) == 0) {
    state->callbackThread.store(pthread_self());
    state->hasCallbackThread.store(true);
  }
  const auto silence = [&] {
    std::fill(out, out + static_cast<std::size_t>(frames) * state->channels, 0.0f);
  };
  // A broken stream is stopped at once.
  if (state->broken.load(std::memory_order_relaxed)) {
    silence();
    return 2;
  }
  int given = RtAudioStream::StreamState::kGiven;
  if (!state->owner.compare_exchange_strong(given, RtAudioStream::StreamState::kRendering,
                                            std::memory_order_acquire)) {
    silence();
    return 0;
  }
  const auto allowed = static_cast<std::uint64_t>(
      (static_cast<double>(now - state->givenAt) * 1e-9 + kPaceSlackSeconds) * state->rate);
  const std::uint64_t rendered = state->framesGiven.load(std::memory_order_relaxed);
  if (rendered + frames > allowed) {
    silence();
  } else {
    state->source.load(std::memory_order_relaxed)->render(out, frames);
    state->framesGiven.store(rendered + frames, std::memory_order_relaxed);
  }
  state->owner.store(RtAudioStream::StreamState::kGiven, std::memory_order_release);
  if (state->channels == 2) {
    // Mono to stereo in place, from the end so nothing is overwritten before it is read.
    for (std::size_t i = frames; i-- > 0;) {
      out[2 * i + 1] = out[i];
      out[2 * i] = out[i];
    }
  }
  return 0;
}

RtAudio::Api apiOf(SoundSystem system) {
  switch (system) {
    case SoundSystem::Jack:
      return RtAudio::UNIX_JACK;
    case SoundSystem::Alsa:
      return RtAudio::LINUX_ALSA;
    case SoundSystem::Pulse:
      break;  // a PulseStream's
  }
  return RtAudio::UNSPECIFIED;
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

RtAudioStream::RtAudioStream(SoundSystem system, std::string device, unsigned sampleRate)
    : system_(system),
      device_(std::move(device)),
      state_(std::make_unique<StreamState>()),
      rate_(sampleRate),
      name_(systemName(system)) {}

RtAudioStream::~RtAudioStream() {
  RtAudioStream::stop();
  if (!audio_) {
    unregisterStream(state_.get());
    return;
  }
  if (hung() && !state_->broken.load()) {
    // A device that hung may still hold its thread inside the sound library; closing it
    // could hang the program too. Its stream and state are left behind on purpose: the
    // thread, should it wake, finds the source released and renders silence.
    (void)audio_.release();
    (void)state_.release();
    return;
  }
  close(true);
}

void RtAudioStream::close(bool quietly) {
  if (audio_) {
    // Not while a hung server is waited for: stderr stays the program's own meanwhile.
    std::optional<QuietStandardError> quiet;
    if (quietly) quiet.emplace();
    audio_->closeStream();
    audio_.reset();
  }
  unregisterStream(state_.get());
}

void RtAudioStream::closeWaiting() {
  stop();
  close(false);
}

bool RtAudioStream::openStream(RtAudioConnection& audio, unsigned device, unsigned rate,
                               unsigned channels) {
  RtAudio::StreamParameters parameters;
  parameters.deviceId = device;
  parameters.nChannels = channels;
  RtAudio::StreamOptions options;
  options.flags = RTAUDIO_MINIMIZE_LATENCY;
  if (system_ == SoundSystem::Alsa && device_.empty()) options.flags |= RTAUDIO_ALSA_USE_DEFAULT;
  options.numberOfBuffers = kPeriods;
  options.streamName = "RHYTHMATE";
  unsigned frames = static_cast<unsigned>(rate * kPeriodSeconds);
  state_->channels = channels;
  if (!audio.openStream(parameters, RTAUDIO_FLOAT32, rate, frames, renderCallback, state_.get(),
                        options)) {
    return false;
  }
  rate_ = audio.streamSampleRate() != 0 ? audio.streamSampleRate() : rate;
  state_->rate = rate_;
  period_ = static_cast<double>(frames) / rate_;
  long latencyFrames = audio.streamLatency();
  // The stream's own figure where the system reports one, else the buffer it was given.
  if (latencyFrames <= 0) latencyFrames = static_cast<long>(frames) * kPeriods;
  latency_ = static_cast<double>(latencyFrames) / rate_;
  return true;
}

bool RtAudioStream::open() {
  if (audio_ && audio_->isStreamOpen()) return true;
  const RtAudio::Api api = apiOf(system_);
  if (!rtAudioCompiled(api)) return false;
  if (system_ == SoundSystem::Jack && !jackServerRuns()) return false;
  quietSoundLibraries();
  // The threads the sound library makes now inherit this mask: they never take a stop, a
  // continue or a resize meant for the program thread.
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  holdJobControlSignals();
  struct RestoreMask {
    const sigset_t& mask;
    ~RestoreMask() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restoreMask{before};
  std::string description;
  {
    QuietStandardError quiet;
    auto audio = std::make_unique<RtAudioConnection>(api, onStreamError);
    const std::optional<RtAudioDevice> chosen =
        device_.empty() ? audio->defaultOutput() : audio->outputNamed(device_);
    if (!chosen || chosen->info.outputChannels == 0) return false;
    const RtAudio::DeviceInfo& info = chosen->info;
    const unsigned rate = rate_ != 0 ? rate_ : chooseRate(info);
    bool opened = false;
    for (unsigned channels : {1u, 2u}) {
      if (channels > info.outputChannels) break;
      if ((opened = openStream(*audio, chosen->id, rate, channels))) break;
    }
    if (!opened) return false;
    state_->lastRequest.store(monotonicNanoseconds());
    registerStream(state_.get());
    if (!audio->startStream()) {
      audio->closeStream();
      return false;
    }
    audio_ = std::move(audio);
    description = info.name;
  }
  name_ = deviceTitle(system_, description);
  return true;
}

void RtAudioStream::start(SampleSource& source) {
  if (!audio_) return;
  state_->givenAt = monotonicNanoseconds();
  state_->framesGiven.store(0, std::memory_order_relaxed);
  state_->source.store(&source, std::memory_order_relaxed);
  state_->owner.store(StreamState::kGiven, std::memory_order_release);
}

void RtAudioStream::stop() {
  // Takes the source back; a render in progress ends within a period, it never blocks.
  while (true) {
    int given = StreamState::kGiven;
    if (state_->owner.compare_exchange_strong(given, StreamState::kReleased)) break;
    if (given == StreamState::kReleased) break;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  state_->source.store(nullptr, std::memory_order_relaxed);
}

bool RtAudioStream::failed() const {
  return audio_ && state_->broken.load();
}

bool RtAudioStream::hung() const {
  const double silentFor =
      static_cast<double>(monotonicNanoseconds() - RtAudioStream::lastRequestNanoseconds()) * 1e-9;
  return silentFor > kStallSeconds;
}

std::int64_t RtAudioStream::lastRequestNanoseconds() const {
  return state_->lastRequest.load(std::memory_order_relaxed);
}

double RtAudioStream::secondsRendered() const {
  return static_cast<double>(state_->framesGiven.load(std::memory_order_relaxed)) / rate_;
}

std::uint64_t RtAudioStream::requests() const {
  return state_->requests.load(std::memory_order_relaxed);
}

DeviceOpener rtAudioOpener(SoundSystem system, std::string device) {
  return
      [system, device = std::move(device)](unsigned sampleRate) -> std::unique_ptr<DeviceStream> {
        auto stream = std::make_unique<RtAudioStream>(system, device, sampleRate);
        if (!stream->open()) return nullptr;
        return stream;
      };
}

}  // namespace rhythmate::host
