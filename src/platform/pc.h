// The emulated PC: text adapter, keyboard buffer, note queue and clock, on top of a host.
// Everything the program sees goes through this object.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/keyboard_buffer.h"
#include "platform/music_queue.h"
#include "platform/ports.h"
#include "platform/text_adapter.h"

namespace rhythmate {

// What an idle wait took: the seconds it slept, and the seconds the program was awake
// between the previous wait and this one (the work of a pass).
struct IdleSleep {
  double slept = 0;
  double awake = 0;
};

class Pc {
 public:
  // Starts the host's audio sink pulling the speaker (opening it first; a sink that cannot be
  // opened is replaced by the silent one, with a host notice).
  Pc(HostPorts& host, AdapterKind kind);
  // Stops the audio sink: it must not pull a speaker that is gone.
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  TextAdapter& text() { return text_; }
  const TextAdapter& text() const { return text_; }
  KeyboardBuffer& keyboard() { return keyboard_; }
  const KeyboardBuffer& keyboard() const { return keyboard_; }
  MusicQueue& music() { return music_; }
  const MusicQueue& music() const { return music_; }
  Clock& clock() { return clock_; }

  // A check point: after a stop of the program the sound sink is started again; keys that
  // arrived go into the keyboard buffer (a full buffer drops the key with a beep; while keys
  // are data they wait at the host instead), a due low-queue handler runs, a failed sound
  // device is replaced by the silent one, what the sink says about the sound becomes a host
  // notice, and a changed shown page is taken for the display (presented at the next idle
  // wait or pass end, and while sound plays through a device with an output latency, only
  // when that sound is heard).
  void checkPoint();
  // Called by the program when something it shows changes in `seconds` (a message expires,
  // the run timer's next visible digit): the next idle wait ends by then.
  void dueIn(double seconds);
  // An idle moment: presents the screen when it is due, then sleeps until the earliest
  // thing that is due (a key, a note that begins, a deadline given with dueIn, a screen
  // waiting to be presented, the key decoder's timeout); then a check point.
  IdleSleep idleWait();
  // One key read without waiting: "" when none, one character, or "\0" + scan code.
  std::string inkey();
  void beep();
  // Before a run starts: waits, at most kLongestSoundWait, until the sound sink would begin
  // a note at once (a sound server that has just been asked to play may first sleep), so
  // the run's first beat is shown when it is heard. Keys typed meanwhile go into the
  // keyboard buffer as at any check point.
  void awaitSound();
  static constexpr double kLongestSoundWait = 3.0;
  // The end of a main-loop pass: a changed screen goes to the display unless one was
  // presented since the last wait (one terminal flush at a time); then a simulated host
  // charges the cost of a pass.
  void endPass();
  // One trace line from the program (the beat engine's steps), when a trace is kept.
  void trace(std::string_view name, std::string_view fields);
  // A rhythm entry is over and its rhythm is on the Main page: told to the host's record.
  void entryTaken(const TakenAnswers& answers);

  // While one lives, keys are data (line input waits): the host keeps the keys that find no
  // room in the keyboard buffer, none is dropped.
  class KeysAsData {
   public:
    explicit KeysAsData(Pc& pc) : pc_(pc), before_(pc.keysAreData_) { pc_.keysAreData_ = true; }
    ~KeysAsData() { pc_.keysAreData_ = before_; }
    KeysAsData(const KeysAsData&) = delete;
    KeysAsData& operator=(const KeysAsData&) = delete;

   private:
    Pc& pc_;
    bool before_;
  };

  // While one lives, the program waits for the answer to a question: with nothing to play,
  // the sound sink stands by (its device may sleep), and awaitSound() later waits for it.
  class AwaitingAnswer {
   public:
    explicit AwaitingAnswer(Pc& pc) : pc_(pc), before_(pc.soundStandingBy_) {
      pc_.standBySound(true);
    }
    ~AwaitingAnswer() {
      if (!before_) pc_.standBySound(false);
    }
    AwaitingAnswer(const AwaitingAnswer&) = delete;
    AwaitingAnswer& operator=(const AwaitingAnswer&) = delete;

   private:
    Pc& pc_;
    bool before_;
  };

 private:
  void startSound();
  void replaceFailedSound();
  // Puts an open silent sink at this rate in place of the sound sink (not yet started).
  void useSilentSink(unsigned sampleRate);
  void drainNoteStarts();
  void traceSoundEvents();
  // One trace line of two numbers, in a string kept between passes (no allocation a note).
  template <typename First, typename Second>
  void traceNumbers(std::string_view name, First first, Second second);
  // A question waits (on) or is answered (off): the sink stands by only while no note is
  // queued or sounds.
  void standBySound(bool on);
  bool soundStandingBy_ = false;
  void takeArrivedKeys();
  void takeScreen();
  void presentDue();
  double now() const { return host_.time->monotonicSeconds(); }

  // Screens waiting to be presented: while sound plays through a device with an output
  // latency, each screen waits until the sound it shows is heard. Oldest first.
  struct HeldScreen {
    double due = 0;
    ScreenView view;
    int page = 0;
    std::uint64_t number = 0;  // of the screens taken since start: the trace pairs the two
    std::array<std::uint16_t, kMaxCells> cells{};
  };
  static constexpr int kHeldScreens = 16;
  std::uint64_t screensTaken_ = 0;
  std::array<HeldScreen, kHeldScreens> held_{};
  int heldFirst_ = 0;
  // The i-th held screen, oldest first.
  HeldScreen& heldAt(int i) {
    return held_[static_cast<std::size_t>((heldFirst_ + i) % kHeldScreens)];
  }
  int heldCount_ = 0;
  // When the latest note that began is heard: a screen taken before then may show it.
  double latestNoteHeardAt_ = -1;
  bool presentedSinceWait_ = false;  // one flush between two waits
  bool keysArrived_ = false;         // since the last idle wait's own check point
  double deadline_ = -1;             // monotonic seconds; negative: none given
  double awakeSince_ = -1;           // when the last idle wait ended

  HostPorts& host_;
  TextAdapter text_;
  KeyboardBuffer keyboard_;
  MusicQueue music_;
  Clock clock_;
  std::string traceFields_;
  bool keysAreData_ = false;
};

}  // namespace rhythmate
