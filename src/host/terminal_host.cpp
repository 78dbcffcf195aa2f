#include "host/terminal_host.h"

#include <stdexcept>

#include "host/file_trace.h"
#include "host/real_time_source.h"
#include "host/sound/device_sink.h"
#include "host/sound/flac_audio_sink.h"
#include "host/sound/program_paced_sink.h"
#include "host/sound/pulse_stream.h"
#include "host/sound/rtaudio_stream.h"
#include "host/sound/silent_audio_sink.h"
#include "host/sound/sound_devices.h"
#include "host/sound/voiced_sink.h"
#include "host/sound/wav_audio_sink.h"
#include "host/terminal/poll_waiter.h"
#include "host/terminal/terminal_display.h"
#include "host/terminal/terminal_keys.h"

namespace rhythmate::host {
namespace {

std::unique_ptr<AudioSink> openDevice(SoundSystem system, const std::string& device) {
  // PulseAudio is spoken to directly: its stream is fed in long pieces with the clicks
  // placed ahead of the read place, which RtAudio's blocking writes cannot do.
  DeviceOpener opener =
      system == SoundSystem::Pulse ? pulseOpener(device) : rtAudioOpener(system, device);
  std::unique_ptr<DeviceStream> first = opener(0);
  if (!first) return nullptr;
  return std::make_unique<DeviceSink>(std::move(first), std::move(opener));
}

}  // namespace

std::unique_ptr<AudioSink> TerminalHost::openSound(const HostOptions& options,
                                                   std::string& notice) {
  switch (options.audio) {
    case AudioChoice::Auto:
      // A running JACK server first (someone started it to be used), then the desktop's
      // sound server, then ALSA; else silence, said on the screen.
      for (SoundSystem system : {SoundSystem::Jack, SoundSystem::Pulse, SoundSystem::Alsa}) {
        if (auto sink = openDevice(system, {})) return sink;
      }
      notice = "No sound device: playing silently";
      return std::make_unique<ProgramPacedSink>();
    case AudioChoice::Pulse:
    case AudioChoice::Alsa:
    case AudioChoice::Jack: {
      const SoundSystem system = options.audio == AudioChoice::Pulse  ? SoundSystem::Pulse
                                 : options.audio == AudioChoice::Alsa ? SoundSystem::Alsa
                                                                      : SoundSystem::Jack;
      if (auto sink = openDevice(system, options.audioDevice)) return sink;
      std::string what = systemName(system);
      if (!options.audioDevice.empty()) what += " device " + options.audioDevice;
      throw std::runtime_error("rhythmate: cannot play through " + what + " (see --list-devices)");
    }
    case AudioChoice::None:
      return std::make_unique<ProgramPacedSink>();
    case AudioChoice::Wav: {
      if (isFlacPath(options.wavPath)) {
        auto flac = std::make_unique<FlacAudioSink>(options.wavPath, options.sampleRate);
        if (!flac->open()) {
          throw std::runtime_error("rhythmate: cannot write the FLAC file " + options.wavPath +
                                   ": " + flac->error());
        }
        flac->reportTo(faults_);
        return flac;
      }
      auto wav = std::make_unique<WavAudioSink>(options.wavPath, options.sampleRate);
      if (!wav->open()) {
        throw std::runtime_error("rhythmate: cannot write the WAV file " + options.wavPath + ": " +
                                 wav->error());
      }
      wav->reportTo(faults_);
      return wav;
    }
  }
  return std::make_unique<ProgramPacedSink>();
}

TerminalHost::TerminalHost(const HostOptions& options) {
  // Sound and files first: what cannot be used is reported before the screen changes.
  std::string notice;
  std::unique_ptr<AudioSink> audio = openSound(options, notice);
  FileTrace* trace = nullptr;
  if (!options.tracePath.empty()) {
    auto file = std::make_unique<FileTrace>(options.tracePath);
    if (!file->open()) {
      throw std::runtime_error("rhythmate: cannot write the trace " + options.tracePath + ": " +
                               file->error());
    }
    trace = file.get();
    host_.trace = std::move(file);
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
  host_.volume = options.volumePercent / 100.0;
  host_.audio = withClickVoice(std::move(audio), options.clickVoice, host_.volume);
  host_.makeSilentSink = makeSilentAudioSink;
  if (trace != nullptr) {
    trace->onFailure([this](const std::string& sentence) {
      faults_->record(stderrLine(sentence));
      host_.display->hostNotice(sentence);
    });
  }
  if (!notice.empty()) host_.display->hostNotice(notice);
}

TerminalHost::~TerminalHost() {
  end();
}

void TerminalHost::end() {
  if (host_.audio) host_.audio->stop();
  // A FLAC recording is put in place now, so that a failure is told with the others.
  if (auto* flac = dynamic_cast<FlacAudioSink*>(host_.audio.get())) flac->finish();
  // The trace's last lines, before the faults are told.
  if (host_.trace) host_.trace->flush();
  if (session_) session_->end();
}

}  // namespace rhythmate::host
