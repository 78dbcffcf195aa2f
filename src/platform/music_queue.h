// The background note queue of the one-voice speaker, driven by music-macro-language text.
// playMusic and the counts are used from the program thread; the speaker is pulled by the
// audio sink on the audio thread. They share only lock-free rings and atomics.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/mml_parser.h"
#include "platform/ports.h"
#include "platform/speaker.h"

namespace rhythmate {

class MusicQueue {
 public:
  // The queue holds at least this many waiting notes; more is a programming error.
  static constexpr int kCapacity = static_cast<int>(Speaker::kRingSize);

  // Parses the text (a programming error raises ProgramError) and appends its notes.
  void playMusic(std::string_view mml);
  // Notes and pauses waiting that have not begun; 0 while the last one sounds.
  int queuedNotes() const;
  // The handler becomes due when a note begins while the count is n (falls from n to n-1).
  // n is 1..32. Arming again replaces the threshold and handler; an event already due stays
  // due and runs the new handler at the next enable (only queueLowOff drops it).
  void armQueueLow(int n, std::function<void()> handler);
  void queueLowOn();
  void queueLowOff();
  void queueLowHold();
  // Silences the speaker at once and empties the queue.
  void stopSound();
  // Program thread, at check points: runs a due low-queue handler (one at a time).
  void runDueEvents();
  // Notes wait but nothing sounds yet: the first of them begins a new run at once.
  bool waitingToSound() const { return queuedNotes() > 0 && speaker_.silent(); }
  // Nothing waits and nothing sounds: the speaker is at rest.
  bool idle() const { return queuedNotes() == 0 && speaker_.silent(); }
  // Program thread, at check points: the next note start for the trace.
  bool takeNoteStart(NoteOnset& onset) { return speaker_.takeNoteStart(onset); }

  // The audio side: the sink pulls samples at this rate.
  SampleSource& speaker() { return speaker_; }
  void setSampleRate(unsigned rate) { speaker_.setSampleRate(rate); }
  unsigned sampleRate() const { return speaker_.sampleRate(); }
  // Woken from the audio thread whenever a note begins.
  void setWaker(Waiter* waiter) { speaker_.setWaker(waiter); }
  // The sink that pulls the speaker, told when notes are queued (null: none).
  void setSink(AudioSink* sink) { speaker_.setSink(sink); }
  // 0..1: the level of the clicks.
  void setVolume(double volume) { speaker_.setVolume(volume); }
  // Tempo, octave and modes in force for the next text.
  const MusicState& musicState() const { return state_; }

 private:
  MusicState state_;
  std::vector<MusicNote> parsed_;
  Speaker speaker_;
  std::function<void()> handler_;
  bool handlerRunning_ = false;
};

}  // namespace rhythmate
