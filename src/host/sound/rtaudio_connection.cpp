/*
 * Wraps RtAudio in one of two implementations of the same methods, picked at compile time, with
 * the destructor and the two state queries shared at the end. A caller finds a device, passes its
 * id to openStream(), then starts and later closes the stream. Everything goes through audio_,
 * which may be null after a failed construction, so methods test it and answer with false, 0 or
 * nothing. The first branch judges by error codes, the second turns exceptions into the same
 * answers.
 */
#include "host/sound/rtaudio_connection.h"

#include <algorithm>
#include <atomic>
#include <utility>

// RtAudio 6 numbers its version in macros of their own; RtAudio 5 has only the text.
#if defined(RTAUDIO_VERSION_MAJOR) && RTAUDIO_VERSION_MAJOR >= 6
#define RHYTHMATE_RTAUDIO_6 1
#else
#define RHYTHMATE_RTAUDIO_6 0
#endif

namespace rhythmate::host {

// Asks RtAudio's static list, so it needs no connection and can be called before one is made.
bool rtAudioCompiled(RtAudio::Api api) {
  std::vector<RtAudio::Api> compiled;
  RtAudio::getCompiledApi(compiled);
  return std::find(compiled.begin(), compiled.end(), api) != compiled.end();
}

#if RHYTHMATE_RTAUDIO_6

// Every warning reaches the report: a stream's loop tells of a device that stopped taking
// samples by warnings alone. With a report installed RtAudio prints nothing.
RtAudioConnection::RtAudioConnection(RtAudio::Api api, RtAudioReport report) : report_(report) {
  // The callback is installed even when report is null: messages are then dropped here instead of
  // being printed by RtAudio. It captures the pointer itself, not the connection.
  audio_ = std::make_unique<RtAudio>(api, [report](RtAudioErrorType type, const std::string& text) {
    if (report != nullptr) report(type == RTAUDIO_WARNING, text);
  });
}

std::vector<RtAudioDevice> RtAudioConnection::outputDevices() {
  std::vector<RtAudioDevice> devices;
  if (!audio_) return devices;
  for (unsigned id : audio_->getDeviceIds()) {
    RtAudio::DeviceInfo info = audio_->getDeviceInfo(id);
    if (info.outputChannels > 0) devices.push_back({id, std::move(info)});
  }
  return devices;
}

std::optional<RtAudioDevice> RtAudioConnection::outputNamed(const std::string& name) {
  if (!audio_) return std::nullopt;
  for (unsigned id : audio_->getDeviceIds()) {
    RtAudio::DeviceInfo info = audio_->getDeviceInfo(id);
    if (info.outputChannels > 0 && info.name == name) return RtAudioDevice{id, std::move(info)};
  }
  return std::nullopt;
}

std::optional<RtAudioDevice> RtAudioConnection::defaultOutput() {
  if (!audio_) return std::nullopt;
  // Ids start above 0: 0 names no device.
  const unsigned id = audio_->getDefaultOutputDevice();
  if (id == 0) return std::nullopt;
  const std::vector<unsigned> ids = audio_->getDeviceIds();
  // The default is accepted only if it is also among the listed ids, so getDeviceInfo() is never
  // asked about an id outside that list.
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) return std::nullopt;
  return RtAudioDevice{id, audio_->getDeviceInfo(id)};
}

bool RtAudioConnection::openStream(RtAudio::StreamParameters& output, RtAudioFormat format,
                                   unsigned rate, unsigned& frames, RtAudioCallback callback,
                                   void* user, RtAudio::StreamOptions& options) {
  if (!audio_) return false;
  // The null second argument means no input, playback only. RtAudio writes the period it settled
  // on back through &frames, so the caller must compute its timing from frames after this returns.
  return audio_->openStream(&output, nullptr, format, rate, &frames, callback, user, &options) ==
             RTAUDIO_NO_ERROR &&
         audio_->isStreamOpen();
}

bool RtAudioConnection::startStream() {
  // Any code but RTAUDIO_NO_ERROR, a warning included, counts as not started.
  return audio_ && audio_->startStream() == RTAUDIO_NO_ERROR && audio_->isStreamRunning();
}

void RtAudioConnection::closeStream() {
  if (audio_ && audio_->isStreamOpen()) audio_->closeStream();
}

unsigned RtAudioConnection::streamSampleRate() {
  return audio_ ? audio_->getStreamSampleRate() : 0;
}

// RtAudioStream replaces a 0 with its own buffer estimate: a period of 240 frames times 2 periods
// at 48000 Hz gives 480 frames, 10 ms.
long RtAudioConnection::streamLatency() {
  return audio_ && audio_->isStreamOpen() ? audio_->getStreamLatency() : 0;
}

#else

namespace {

// RtAudio 5's error callback carries no user data: the report of the stream opened last.
std::atomic<RtAudioReport> streamReport{nullptr};

void forwardReport(RtAudioError::Type type, const std::string& text) {
  // Loaded once, so the pointer tested is the pointer called even if another thread stores a new
  // one in between.
  if (RtAudioReport report = streamReport.load()) {
    report(type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING, text);
  }
}

}  // namespace

// Until a stream opens, RtAudio throws what it would report; its warnings are not printed.
RtAudioConnection::RtAudioConnection(RtAudio::Api api, RtAudioReport report) : report_(report) {
  try {
    audio_ = std::make_unique<RtAudio>(api);
    audio_->showWarnings(false);
  } catch (const RtAudioError&) {
    // Leaves audio_ null, which is how connected() comes to answer false.
    audio_.reset();
  }
}

std::vector<RtAudioDevice> RtAudioConnection::outputDevices() {
  std::vector<RtAudioDevice> devices;
  if (!audio_) return devices;
  try {
    const unsigned count = audio_->getDeviceCount();
    for (unsigned id = 0; id < count; ++id) {
      RtAudio::DeviceInfo info = audio_->getDeviceInfo(id);
      if (info.probed && info.outputChannels > 0) devices.push_back({id, std::move(info)});
    }
  } catch (const RtAudioError&) {
    // A throw partway discards the devices already gathered: the list is complete or empty.
    return {};
  }
  return devices;
}

std::optional<RtAudioDevice> RtAudioConnection::outputNamed(const std::string& name) {
  if (!audio_) return std::nullopt;
  try {
    const unsigned count = audio_->getDeviceCount();
    for (unsigned id = 0; id < count; ++id) {
      RtAudio::DeviceInfo info = audio_->getDeviceInfo(id);
      if (info.probed && info.outputChannels > 0 && info.name == name) {
        return RtAudioDevice{id, std::move(info)};
      }
    }
  } catch (const RtAudioError&) {
  }
  return std::nullopt;
}

std::optional<RtAudioDevice> RtAudioConnection::defaultOutput() {
  if (!audio_) return std::nullopt;
  try {
    // Indices start at 0 here, so a returned 0 cannot mean "no device"; the count has to be
    // checked first.
    if (audio_->getDeviceCount() == 0) return std::nullopt;
    const unsigned id = audio_->getDefaultOutputDevice();
    RtAudio::DeviceInfo info = audio_->getDeviceInfo(id);
    if (!info.probed) return std::nullopt;
    return RtAudioDevice{id, std::move(info)};
  } catch (const RtAudioError&) {
    return std::nullopt;
  }
}

bool RtAudioConnection::openStream(RtAudio::StreamParameters& output, RtAudioFormat format,
                                   unsigned rate, unsigned& frames, RtAudioCallback callback,
                                   void* user, RtAudio::StreamOptions& options) {
  if (!audio_) return false;
  // Stored before the stream opens, so that forwardReport() already finds it when the first error
  // arrives.
  streamReport.store(report_);
  try {
    audio_->openStream(&output, nullptr, format, rate, &frames, callback, user, &options,
                       report_ != nullptr ? forwardReport : nullptr);
  } catch (const RtAudioError&) {
    return false;
  }
  return audio_->isStreamOpen();
}

bool RtAudioConnection::startStream() {
  if (!audio_) return false;
  try {
    audio_->startStream();
  } catch (const RtAudioError&) {
    return false;
  }
  // Once a stream has an error callback, RtAudio 5 hands errors to it instead of throwing, so
  // reaching this line does not prove the start worked; the running state does.
  return audio_->isStreamRunning();
}

// RtAudioStream's destructor reaches this, and an exception escaping a destructor would end the
// program.
void RtAudioConnection::closeStream() {
  try {
    if (audio_ && audio_->isStreamOpen()) audio_->closeStream();
  } catch (const RtAudioError&) {
  }
}

unsigned RtAudioConnection::streamSampleRate() {
  try {
    return audio_ ? audio_->getStreamSampleRate() : 0;
  } catch (const RtAudioError&) {
    return 0;
  }
}

long RtAudioConnection::streamLatency() {
  try {
    // With no stream open RtAudio 5 throws here, and the catch turns that into 0.
    return audio_ ? audio_->getStreamLatency() : 0;
  } catch (const RtAudioError&) {
    return 0;
  }
}

#endif

// Destroying audio_ also closes a stream still open, which is why RtAudioStream releases the
// connection of a hung device instead of destroying it.
RtAudioConnection::~RtAudioConnection() = default;

bool RtAudioConnection::isStreamOpen() const {
  return audio_ && audio_->isStreamOpen();
}

// Stays false between openStream() and startStream(), while isStreamOpen() is already true.
bool RtAudioConnection::isStreamRunning() const {
  return audio_ && audio_->isStreamRunning();
}

}  // namespace rhythmate::host
