/*
 * Lists the output devices of JACK, PulseAudio and ALSA and formats them as text. PulseAudio is
 * asked directly through its client library, with callbacks filling a PulseAnswers that lives on
 * askPulse's stack; JACK and ALSA go through RtAudio. listOutputDevices(system) picks the path,
 * and the overload without arguments joins the results in a fixed order. Before a JACK client or
 * an RtAudio connection is opened, the libraries' message hooks are replaced and standard error is
 * diverted until the scope ends.
 */
#include "host/sound/sound_devices.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/sound/rtaudio_connection.h"

#if RHYTHMATE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace rhythmate::host {
namespace {

#if RHYTHMATE_HAVE_ALSA
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

void quietJack(const char*) {}

// A PulseAudio server that does not answer within this time counts as absent.
constexpr auto kPulseAnswerLimit = std::chrono::seconds(2);

// What one round of questions to the PulseAudio server found.
struct PulseAnswers {
  bool answered = false;
  std::string defaultSink;
  std::vector<SoundDevice> sinks;
  int pending = 0;
};

// Runs with a null info when the request fails; the count still drops, so askPulse does not wait
// out its limit for a default that will not come.
void onServerInfo(pa_context*, const pa_server_info* info, void* user) {
  auto* answers = static_cast<PulseAnswers*>(user);
  if (info != nullptr && info->default_sink_name != nullptr) {
    answers->defaultSink = info->default_sink_name;
  }
  --answers->pending;
}

// Called once per sink with last at 0, then once more with last nonzero for the end of the list or
// an error; only that closing call counts the request as done. Two sinks make three calls and one
// decrement.
void onSinkInfo(pa_context*, const pa_sink_info* info, int last, void* user) {
  auto* answers = static_cast<PulseAnswers*>(user);
  if (last != 0) {
    --answers->pending;
    return;
  }
  if (info == nullptr || info->name == nullptr) return;
  SoundDevice device;
  device.system = SoundSystem::Pulse;
  device.name = info->name;
  device.description = info->description != nullptr ? info->description : info->name;
  answers->sinks.push_back(device);
}

// Asks the server for its sinks and its default sink, without starting a server.
PulseAnswers askPulse() {
  PulseAnswers answers;
  pa_mainloop* loop = pa_mainloop_new();
  if (loop == nullptr) return answers;
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "RHYTHMATE");
  if (context != nullptr &&
      pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    const auto deadline = std::chrono::steady_clock::now() + kPulseAnswerLimit;
    bool asked = false;
    while (std::chrono::steady_clock::now() < deadline) {
      // Does not block, so a silent server cannot hold the loop past the deadline.
      if (pa_mainloop_iterate(loop, 0, nullptr) < 0) break;
      const pa_context_state_t state = pa_context_get_state(context);
      if (!PA_CONTEXT_IS_GOOD(state)) break;
      if (state == PA_CONTEXT_READY && !asked) {
        asked = true;
        // Set before either request is made, one for each; the callbacks run only inside
        // pa_mainloop_iterate, so the count is ready for them.
        answers.pending = 2;
        pa_operation_unref(pa_context_get_server_info(context, onServerInfo, &answers));
        pa_operation_unref(pa_context_get_sink_info_list(context, onSinkInfo, &answers));
      }
      if (asked && answers.pending == 0) {
        answers.answered = true;
        break;
      }
      // Without this pause the non-blocking loop would spin a core until the answers come.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pa_context_disconnect(context);
  }
  // The context works through the loop's API, so it is released before the loop is freed.
  if (context != nullptr) pa_context_unref(context);
  pa_mainloop_free(loop);
  // The environment's sink is the default for a stream that names none, as libpulse has it.
  const char* chosen = std::getenv("PULSE_SINK");
  // An empty PULSE_SINK counts as unset. With PULSE_SINK=usb and a server default of hdmi, the
  // sink named usb is marked; if no sink has that name, none is.
  const std::string defaultName =
      chosen != nullptr && *chosen != '\0' ? chosen : answers.defaultSink;
  for (SoundDevice& sink : answers.sinks) sink.isDefault = sink.name == defaultName;
  return answers;
}

std::vector<SoundDevice> rtAudioDevices(SoundSystem system) {
  const RtAudio::Api api = system == SoundSystem::Jack ? RtAudio::UNIX_JACK : RtAudio::LINUX_ALSA;
  if (!rtAudioCompiled(api)) return {};
  quietSoundLibraries();
  // Declared before the connection, so it is destroyed after it: what the library prints while
  // closing is swallowed too.
  QuietStandardError quiet;
  RtAudioConnection audio(api, nullptr);
  std::vector<SoundDevice> devices;
  for (const RtAudioDevice& found : audio.outputDevices()) {
    SoundDevice device;
    device.system = system;
    device.name = found.info.name;
    // The same text twice, so formatDeviceList leaves out the third column.
    device.description = found.info.name;
    device.isDefault = found.info.isDefaultOutput;
    devices.push_back(device);
  }
  return devices;
}

}  // namespace

std::string systemName(SoundSystem system) {
  switch (system) {
    case SoundSystem::Jack:
      return "JACK";
    case SoundSystem::Pulse:
      return "PulseAudio";
    case SoundSystem::Alsa:
      return "ALSA";
  }
  return "?";
}

std::vector<SoundDevice> listOutputDevices(SoundSystem system) {
  if (system == SoundSystem::Pulse) return askPulse().sinks;
  if (system == SoundSystem::Jack && !jackServerRuns()) return {};
  return rtAudioDevices(system);
}

std::vector<SoundDevice> listOutputDevices() {
  std::vector<SoundDevice> all;
  for (SoundSystem system : {SoundSystem::Jack, SoundSystem::Pulse, SoundSystem::Alsa}) {
    const std::vector<SoundDevice> devices = listOutputDevices(system);
    all.insert(all.end(), devices.begin(), devices.end());
  }
  return all;
}

std::string formatDeviceList(const std::vector<SoundDevice>& devices) {
  if (devices.empty())
    return "No sound system found: no JACK server, no PulseAudio, no ALSA device.\n";
  std::string text;
  for (const SoundDevice& device : devices) {
    text += device.isDefault ? "* " : "  ";
    text += systemName(device.system);
    text += '\t';
    text += device.name;
    if (device.description != device.name) {
      text += '\t';
      text += device.description;
    }
    text += '\n';
  }
  return text;
}

bool jackServerRuns() {
  using Open = void* (*)(const char*, int, int*, ...);
  using Close = int (*)(void*);
  // libjack comes in through RtAudio; its symbols are looked up rather than linked.
  auto open = reinterpret_cast<Open>(dlsym(RTLD_DEFAULT, "jack_client_open"));
  auto close = reinterpret_cast<Close>(dlsym(RTLD_DEFAULT, "jack_client_close"));
  // The lookup finds nothing when libjack is not loaded into the process, which counts as no
  // server.
  if (open == nullptr || close == nullptr) return false;
  quietSoundLibraries();
  QuietStandardError quiet;
  constexpr int kNoStartServer = 0x01;
  int status = 0;
  void* client = open("RHYTHMATE-probe", kNoStartServer, &status);
  if (client == nullptr) return false;
  close(client);
  return true;
}

std::string deviceTitle(SoundSystem system, const std::string& description) {
  return description.empty() ? systemName(system) : systemName(system) + ", " + description;
}

void quietSoundLibraries() {
  // Once, from whichever thread opens a device first.
  [[maybe_unused]] static const bool done = [] {
#if RHYTHMATE_HAVE_ALSA
    snd_lib_error_set_handler(quietAlsa);
#endif
    using MessageHook = void (*)(void (*)(const char*));
    for (const char* hook : {"jack_set_error_function", "jack_set_info_function"}) {
      if (auto set = reinterpret_cast<MessageHook>(dlsym(RTLD_DEFAULT, hook))) set(quietJack);
    }
    return true;
  }();
}

QuietStandardError::QuietStandardError() {
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0) return;
  // The copy gets the lowest free descriptor from 3 up, so it never lands on a standard stream
  // that happened to be closed. If copying fails, saved_ is -1, standard error stays as it is and
  // the destructor does nothing.
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ >= 0) dup2(devNull, STDERR_FILENO);
  close(devNull);
}

QuietStandardError::~QuietStandardError() {
  if (saved_ < 0) return;
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

}  // namespace rhythmate::host
