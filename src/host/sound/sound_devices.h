// The sound systems and their output devices, as the user names them: --list-devices prints
// them, --audio=SYSTEM:DEVICE picks one. Nothing the sound libraries say reaches the terminal.
#pragma once

#include <string>
#include <vector>

namespace rhythmate::host {

enum class SoundSystem { Jack, Pulse, Alsa };

// "JACK", "PulseAudio", "ALSA".
std::string systemName(SoundSystem system);

struct SoundDevice {
  SoundSystem system = SoundSystem::Pulse;
  std::string name;         // as --audio=SYSTEM:NAME takes it
  std::string description;  // as the system describes it ("Null Output"); may equal name
  bool isDefault = false;
};

// Every output device of every sound system that answers, JACK first, then PulseAudio (or
// PipeWire's PulseAudio server), then ALSA. Empty when there is no sound system at all.
std::vector<SoundDevice> listOutputDevices();
// The output devices of one system (empty when it does not answer).
std::vector<SoundDevice> listOutputDevices(SoundSystem system);

// One line per device: "SYSTEM<TAB>NAME<TAB>DESCRIPTION", "*" before the default's line and
// blank before the others; or a line saying that there is no sound system.
std::string formatDeviceList(const std::vector<SoundDevice>& devices);

// True when a JACK server runs (nothing is started to find out).
bool jackServerRuns();

// How a device is named in notices: "PulseAudio, Null Output".
std::string deviceTitle(SoundSystem system, const std::string& description);

// Makes the sound libraries quiet: their own error printers go nowhere.
void quietSoundLibraries();

// While one lives, standard error points to /dev/null: the sound libraries print from their
// own code paths while devices are probed and opened.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace rhythmate::host
