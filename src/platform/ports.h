// The ports of the emulated PC: what it needs from a host (the real machine, or the
// simulated one of the tests). Each is a small interface that host/ implements.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace rhythmate {

// One keystroke as the PC keyboard delivered it: character code (0 for an extended key)
// and scan code.
struct KeyStroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
};

// What the display shows: the visible video page, as cells of (CP437 code, attribute byte).
// Attribute byte as on the PC: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
struct ScreenView {
  int columns = 40;  // 40 or 80
  int rows = 25;
  const std::uint16_t* cells = nullptr;  // rows * columns entries: code | attribute << 8
  int cursorRow = 1;                     // 1-based
  int cursorColumn = 1;
  bool cursorVisible = false;
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the screen; an implementation draws only what changed since the last call.
  virtual void present(const ScreenView& view) = 0;
  virtual void bell() = 0;
  // A one-line notice from the host itself (for example "no sound device"), shown once.
  virtual void hostNotice(std::string_view text) = 0;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Takes the next keystroke that has arrived, without waiting. False when none. May throw
  // UserInterrupt for a Ctrl+C the program cannot see (on the terminal-too-small notice).
  virtual bool poll(KeyStroke& key) = 0;
  // Seconds until poll must be asked again even when nothing new arrives (a lone ESC
  // waiting out its timeout); negative when nothing is due. Asked before each idle wait.
  virtual double secondsUntilDue() const { return -1; }
};

// Local wall time as the clock services need it.
struct LocalTime {
  double secondsSinceMidnight = 0;  // full resolution
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual LocalTime localTime() = 0;
  // Seconds on a steady clock (CLOCK_MONOTONIC on the real host), for traces.
  virtual double monotonicSeconds() = 0;
  // True once after the whole program was stopped and continued (job control): time went
  // on while nothing ran, not even the sound. Called at every check point.
  virtual bool takeResumedFromStop() { return false; }
  // Steady seconds the whole program has spent stopped so far: the emulated PC did not run
  // then, so its clock leaves them out of every duration.
  virtual double stoppedSeconds() { return 0; }
};

// A note or pause that began: its number since the speaker was made and its first frame.
struct NoteOnset {
  std::uint64_t index = 0;
  std::uint64_t frame = 0;
  bool operator==(const NoteOnset&) const = default;
};

// What one render of the speaker began or cut, on the frame it happened at, for a voice
// drawn over the speaker's own on the same grid: a note or pause that began, with what it
// plays, or a stop that silenced the sound.
struct BlockEvent {
  enum class Kind : std::uint8_t { NoteStart, Stop };
  Kind kind = Kind::NoteStart;
  std::uint64_t frame = 0;
  std::uint64_t soundFrames = 0;  // frames the note sounds; 0 for a pause or a silent note
  std::uint16_t length = 0;       // in 1/1024 of a whole note
  std::uint8_t octave = 0;
  bool newRun = false;  // the queue had run dry, or been stopped, before the note
  bool operator==(const BlockEvent&) const = default;
};

// What an audio sink pulls samples from. Called on the audio thread: render must not block,
// lock or allocate.
class SampleSource {
 public:
  static constexpr std::uint64_t kNoOnset = ~std::uint64_t{0};

  virtual ~SampleSource() = default;
  virtual void render(float* out, std::size_t frames) = 0;

  // For a host on virtual time, called on the rendering thread between renders: how many
  // frames lie before the next note or pause begins (0: it begins with the next frame
  // rendered; kNoOnset: nothing waits), and how many notes have begun so far.
  virtual std::uint64_t framesToNextOnset() const { return kNoOnset; }
  virtual std::uint64_t notesBegun() const { return 0; }
  // Called on the rendering thread between renders: frames of tone left in the note that
  // sounds now (0 in its silent rest, or while nothing sounds). No note begins in them, so a
  // sink may render them ahead of the clock.
  virtual std::uint64_t framesSounding() const { return 0; }
  // Called on the rendering thread between renders: nothing sounds, no pause runs and nothing
  // waits (a run of notes is over).
  virtual bool atRest() const { return framesToNextOnset() == kNoOnset && framesSounding() == 0; }
  // Called on the rendering thread: frames rendered so far (the frame of the next render).
  virtual std::uint64_t framesRendered() const { return 0; }
  // For a sink that slept while nothing was queued: renders frames that passed before the
  // latest notes were queued. The sounding note plays on; no note begins in them.
  virtual void renderHeld(float* out, std::size_t frames) { render(out, frames); }
  // Called on the rendering thread right after a render: what it began or cut, in order.
  // A source that reports nothing says so with no events.
  virtual std::span<const BlockEvent> blockEvents() const { return {}; }
  // For a host on virtual time, called on the rendering thread between renders: how many
  // frames from the next one on are certainly silent, with no note or pause beginning in
  // them (kNoOnset: all of them until more notes are queued). 0: the source cannot tell.
  virtual std::uint64_t framesSilent() const { return 0; }
  // Moves on by frames exactly as a render of them would (the same note starts, block
  // events and frames rendered) without making their samples: a host that knows them to
  // be silent passes over them in one step. By default they are rendered and thrown away,
  // in pieces of kSkipPieceFrames, the block events then being those of the last piece.
  static constexpr std::size_t kSkipPieceFrames = 4096;
  virtual void skip(std::size_t frames) {
    float scratch[kSkipPieceFrames];
    for (std::size_t done = 0; done < frames; done += kSkipPieceFrames) {
      render(scratch, std::min(frames - done, kSkipPieceFrames));
    }
  }
};

// What a sound server did to the stream that the notes cannot show: sound cut because its
// place had been read already, or the server's read place off its pace (a skip, an underrun,
// a stop). Told in the trace.
struct SoundEvent {
  enum class Kind { ClickCut, StreamJump };
  Kind kind = Kind::ClickCut;
  std::int64_t frame = 0;   // the speaker frame it happened at
  std::int64_t frames = 0;  // frames cut; frames the read place was off (positive: behind)
};

// Audio sink state machine:
//   closed --open()--> open (sampleRate() known) --start(source)--> running --stop()--> open
//   A running sink that cannot go on (a lost device, a file that cannot be written) turns
//   failed() true and renders nothing more; the owner then replaces it by a silent
//   clock-paced sink. A device sink that recovers by itself never fails: it tells what
//   changed through takeNotice().
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual bool open() = 0;  // false: no device; true again on a sink already open
  virtual unsigned sampleRate() const = 0;
  virtual void start(SampleSource& source) = 0;
  virtual void stop() = 0;
  virtual bool failed() const = 0;
  virtual std::string name() const = 0;
  // Seconds from a frame handed to the device until it is heard: the device's reported
  // output latency (0 for the silent, WAV and simulated sinks unless a test sets it).
  virtual double outputLatency() const { return 0; }
  // Called on the program thread for a note that began: the steady-clock seconds at which
  // the speaker's frame is heard, from the pace at which the sink renders it; negative when
  // the sink cannot tell (the program then counts the output latency from when it learns of
  // the note, which is later when the machine is busy).
  virtual double heardAt(std::uint64_t /*speakerFrame*/) const { return -1; }
  // Called on the program thread after notes were queued, so that a sink that sleeps while
  // nothing plays renders them at once.
  virtual void notesQueued() {}
  // A change of the sound the user is told about ("Sound: ...", "Sound device lost: ..."),
  // taken once; "" when none. Polled by the program thread at check points.
  virtual std::string takeNotice() { return {}; }
  // The oldest sound event not yet taken; false when none. Polled by the program thread.
  virtual bool takeSoundEvent(SoundEvent&) { return false; }
  // On while the program waits at a question with nothing to play: a sink may then let its
  // device sleep (a sound server with a long buffer), as long as readyToSound() says when
  // it can play again.
  virtual void standBy(bool /*on*/) {}
  // False while a note queued now would not begin at once (a sound server that has not
  // begun to read the stream): a run waits for it, so its first beat is shown when heard.
  virtual bool readyToSound() const { return true; }
  // Once failed(): why, as a sentence for the user ("" when the sink does not say).
  virtual std::string failure() const { return {}; }
  // For a sink without a thread of its own, paced by the program: seconds until pump() is
  // next needed (negative: never), so the program's idle wait ends then.
  virtual double secondsUntilDue() const { return -1; }
  // Called by the program thread at its check points: such a sink renders what is due.
  virtual void pump() {}
};

// Lets the program thread sleep until something happens.
class Waiter {
 public:
  virtual ~Waiter() = default;
  // Waits at most maxSeconds (the program's next deadline), returning early when a key
  // arrives or wake() is called (a note began). Returns the seconds it slept.
  virtual double wait(double maxSeconds) = 0;
  // May be called from the audio thread: must not block.
  virtual void wake() = 0;
  // Called by the program at the end of every main-loop pass (a simulated host charges the
  // cost of a pass here, or at the pass's first wait before it sleeps; real hosts do
  // nothing).
  virtual void onPass() {}
};

// One line per event: "<microseconds>\t<event>\t<fields>". Safe to call from the program
// thread; the audio thread hands its events over through the music queue.
class Trace {
 public:
  virtual ~Trace() = default;
  virtual void event(std::string_view name, std::string_view fields) = 0;
  // Called before the program sleeps: a trace that gathers its lines writes them out.
  virtual void flush() {}
};

// The answers a rhythm entry took: the rhythm line and the tempo line as typed (CP437 codes,
// as the line input collected them; the empty rhythm line already stands as the default bar),
// the accent answer, and the tempo the run is made ready with (32 to 255).
struct TakenAnswers {
  std::string_view rhythmCodes;
  std::string_view tempoCodes;
  bool accentsOn = true;
  int tempo = 120;
};

// Told each time a rhythm entry is over and the Main page shows the new rhythm, so that a
// host may keep the settings for the next start.
class EntryRecord {
 public:
  virtual ~EntryRecord() = default;
  virtual void entryTaken(const TakenAnswers& answers) = 0;
};

// The ports a host plugs into the PC.
struct HostPorts {
  std::unique_ptr<Display> display;
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<TimeSource> time;
  std::unique_ptr<AudioSink> audio;  // null: the silent sink
  std::unique_ptr<Waiter> waiter;
  std::unique_ptr<Trace> trace;  // may be null
  double volume = 1.0;           // 0..1: the level of the clicks, 1 the speaker's full level
  // Makes the clock-paced silent sink at a sample rate: used when there is no sound
  // device, and when the device is lost during a run.
  std::function<std::unique_ptr<AudioSink>(unsigned sampleRate)> makeSilentSink;
  // Told of each rhythm entry that is over; may be null.
  std::unique_ptr<EntryRecord> entryRecord;
};

}  // namespace rhythmate
