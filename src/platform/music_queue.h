// The background note queue of the one-voice speaker, driven by music-macro-language text.
// playMusic and the counts are used from the program thread; the speaker is pulled by the
// audio sink on the audio thread. They share only lock-free rings and atomics.
#pragma once

#include <functional>
#include <string_view>

#include "platform/host/host.h"

namespace rhythmate {

// Low-queue event state (the program's ON PLAY handling).
enum class QueueLowState { Off, On, Hold };

class MusicQueue {
 public:
  // Parses the text (a programming error raises ProgramError) and appends its notes.
  void playMusic(std::string_view mml);
  // Notes and pauses waiting that have not begun; 0 while the last one sounds.
  int queuedNotes() const;
  // The handler becomes due when a note begins while the count is n (falls from n to n-1).
  void armQueueLow(int n, std::function<void()> handler);
  void queueLowOn();
  void queueLowOff();
  void queueLowHold();
  // Silences the speaker at once and empties the queue.
  void stopSound();
  // Program thread, at check points: runs a due low-queue handler (one at a time).
  void runDueEvents();

  // The audio side: the sink pulls samples at this rate.
  host::SampleSource& speaker();
  void setSampleRate(unsigned rate);
};

}  // namespace rhythmate
