// The simulated host of the tests: a virtual clock, keys scripted at virtual times, a
// display kept in memory, and the speaker rendered against virtual time (no threads).
// An hour of music runs in about a second, and every note start is recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"

namespace rhythmate::host {

// 12:00 on 23 December 2026.
inline constexpr LocalTime kDefaultStart{12 * 3600.0, 2026, 12, 23, 12, 0, 0};

class SimulatedHost {
 public:
  explicit SimulatedHost(unsigned sampleRate = 48000, LocalTime start = kDefaultStart);
  SimulatedHost(const SimulatedHost&) = delete;
  SimulatedHost& operator=(const SimulatedHost&) = delete;
  ~SimulatedHost();

  HostPorts& ports() { return host_; }

  double now() const { return now_; }  // virtual seconds since construction
  // Moves virtual time on; the speaker is rendered exactly up to the new frame.
  void advance(double seconds);
  // Every main-loop pass costs this much virtual time: spent at its first idle wait, before
  // it sleeps, or at its end when it does not wait.
  void setPassCost(double seconds) { passCost_ = seconds; }
  // The whole program is stopped for seconds (job control) and continued: virtual time
  // goes on, but nothing runs and nothing is rendered meanwhile.
  void stopProgram(double seconds);
  // Steps the system clock (the local time of day and date) by seconds, forward or back;
  // the steady clock and virtual time go on unmoved, as after a correction of the clock.
  void stepWallClock(double seconds) { wallStep_ += seconds; }

  // The key arrives when virtual time reaches `at`.
  void scriptKey(double at, KeyStroke key);
  // Printable ASCII as typed on a US keyboard, one key each; '\r' is Enter, '\b' Backspace,
  // '\x1b' ESC. Several keys at the same time arrive in order.
  void scriptText(double at, std::string_view text);
  // Runs the action once, on the program's thread, when virtual time reaches `at` (a test
  // looks at the screen in the middle of a wait, for example).
  void onTime(double at, std::function<void()> action);
  static KeyStroke keyFor(char c);

  // The audio device breaks: it renders nothing more and reports failed().
  void failAudio();
  // The simulated device sounds each frame this many seconds after it was rendered.
  void setOutputLatency(double seconds) { latency_ = seconds; }
  // The sink says it could not begin a note at once until this moment of virtual time (a
  // sound server that first sleeps); its samples are rendered all the same.
  void setSoundReadyAt(double seconds) { soundReadyAt_ = seconds; }

  // Hands every block the speaker renders to the tap, in order (a track writer keeps them).
  using SampleTap = std::function<void(const float* samples, std::size_t frames)>;
  void setSampleTap(SampleTap tap) { tap_ = std::move(tap); }
  // Told, in order among the blocks, each stretch of frames the source said were silent:
  // the host passes over them without rendering them. With a sample tap but no silence
  // tap, every frame is rendered and handed to the sample tap.
  using SilenceTap = std::function<void(std::uint64_t frames)>;
  void setSilenceTap(SilenceTap tap) { silenceTap_ = std::move(tap); }
  // Whether onsets() records the note starts (by default it does; a long render keeps none).
  void recordOnsets(bool record) { recordOnsets_ = record; }

  int bells() const { return bells_; }
  const std::vector<std::string>& hostNotices() const { return notices_; }
  int presents() const { return presents_; }
  const ScreenView& lastView() const { return lastView_; }
  // The cell at 1-based (row, column) of the last presented screen: code | attribute << 8.
  std::uint16_t lastCell(int row, int column) const;
  // Every note or pause start: {notes begun before it, frame since the host was made}.
  const std::vector<NoteOnset>& onsets() const { return onsets_; }
  std::uint64_t framesRendered() const { return rendered_; }
  // Rendered frames that were not silent.
  std::uint64_t audibleFrames() const { return audible_; }
  unsigned sampleRate() const { return rate_; }
  int wakes() const { return wakes_; }
  // Virtual time of each screen presented, in order.
  const std::vector<double>& presentTimes() const { return presentTimes_; }
  // Trace lines "<microseconds>\t<event>\t<fields>" on the virtual monotonic clock.
  const std::vector<std::string>& traceLines() const { return traceLines_; }

 private:
  class SimDisplay;
  class SimKeys;
  class SimTime;
  class SimAudio;
  class SimWaiter;
  class SimTrace;

  bool keyArrived() const;
  bool takeKey(KeyStroke& key);
  double wait(double maxSeconds);
  void onPass();
  void renderTo(std::uint64_t frame);
  std::uint64_t frameAt(double seconds) const;
  LocalTime localTime() const;

  unsigned rate_;
  LocalTime start_;
  double now_ = 0;
  double wallStep_ = 0;    // system clock steps so far
  double unrendered_ = 0;  // virtual seconds the sink did not pace (a stop, until restarted)
  double stopped_ = 0;     // virtual seconds the program was stopped
  bool resumed_ = false;   // a stop not yet reported
  std::multimap<double, std::function<void()>> actions_;
  void runDueActions();
  double passCost_ = 0;
  bool passCharged_ = false;  // the pass's cost was spent at its first wait
  std::uint64_t rendered_ = 0;
  std::uint64_t audible_ = 0;
  std::multimap<double, KeyStroke> keys_;
  int bells_ = 0;
  int presents_ = 0;
  int wakes_ = 0;
  std::vector<std::string> notices_;
  std::vector<std::uint16_t> lastCells_;
  ScreenView lastView_;
  std::vector<NoteOnset> onsets_;
  bool recordOnsets_ = true;
  SampleTap tap_;
  SilenceTap silenceTap_;
  std::vector<std::string> traceLines_;
  std::vector<double> presentTimes_;
  std::vector<float> block_;

  SampleSource* source_ = nullptr;  // while the simulated sink runs
  bool audioFailed_ = false;
  double latency_ = 0;
  double soundReadyAt_ = 0;
  SimAudio* audio_ = nullptr;  // null once the owner has replaced the sink
  HostPorts host_;
};

}  // namespace rhythmate::host
