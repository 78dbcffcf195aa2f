#include "host/terminal_host.h"

#include <stdexcept>

#include "host/file_trace.h"
#include "host/poll_waiter.h"
#include "host/real_time_source.h"
#include "host/rtaudio_sink.h"
#include "host/silent_audio_sink.h"
#include "host/terminal_display.h"
#include "host/terminal_keys.h"
#include "host/wav_audio_sink.h"

namespace rhythmate::host {

TerminalHost::TerminalHost(const HostOptions& options) {
  // Files first: a file that cannot be written is reported before the screen changes.
  std::unique_ptr<AudioSink> audio;
  switch (options.audio) {
    case AudioChoice::Auto:
    case AudioChoice::Pulse:
    case AudioChoice::Alsa:
    case AudioChoice::Jack:
      // Opened by the PC, which falls back to silence (and says so) without a device.
      audio = std::make_unique<RtAudioSink>();
      break;
    case AudioChoice::None:
      audio = std::make_unique<SilentAudioSink>();
      break;
    case AudioChoice::Wav: {
      auto wav = std::make_unique<WavAudioSink>(options.wavPath);
      if (!wav->open()) {
        throw std::runtime_error("rhythmate: cannot write the WAV file " + options.wavPath + ": " +
                                 wav->error());
      }
      audio = std::move(wav);
      break;
    }
  }
  if (!options.tracePath.empty()) {
    auto trace = std::make_unique<FileTrace>(options.tracePath);
    if (!trace->open()) {
      throw std::runtime_error("rhythmate: cannot write the trace " + options.tracePath + ": " +
                               trace->error());
    }
    host_.trace = std::move(trace);
  }

  session_ = std::make_unique<TerminalSession>();
  auto display = std::make_unique<TerminalDisplay>(*session_);
  auto keys = std::make_unique<TerminalKeys>(*display);
  // The keys are read only when the wait saw the terminal readable.
  host_.waiter = std::make_unique<PollWaiter>(
      session_->inputFd(), [terminalKeys = keys.get()] { terminalKeys->inputMayWait(); });
  host_.keys = std::move(keys);
  host_.display = std::move(display);
  host_.time = std::make_unique<RealTimeSource>();
  host_.audio = std::move(audio);
  host_.makeSilentSink = makeSilentAudioSink;
}

TerminalHost::~TerminalHost() {
  end();
}

void TerminalHost::end() {
  if (host_.audio) host_.audio->stop();
  if (session_) session_->end();
}

}  // namespace rhythmate::host
