// The one-voice speaker behind the note queue: a sample-exact synthesizer that the audio
// sink pulls on its own thread. The program thread pushes notes into a lock-free ring and
// reads the counts; the audio thread begins each note at the frame nearest its exact start
// time, reports the start through atomics and a second ring (and, to the audio thread, each
// render's note starts and stops, for a voice drawn over it), and never blocks, locks or
// allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/mml_parser.h"
#include "platform/note_timeline.h"
#include "platform/ports.h"

namespace rhythmate {

// Low-queue event state (the program's ON PLAY handling).
enum class QueueLowState { Off, On, Hold };

class Speaker : public SampleSource {
 public:
  static constexpr std::uint64_t kRingSize = 256;
  static constexpr std::uint64_t kOnsetRingSize = 1024;
  static constexpr float kAmplitude = 0.3f;
  // Events one render reports at most; later ones of the same render go unreported. A note
  // or pause lasts at least a 1/64 note, 14.7 ms at the fastest tempo, so a render of at most
  // kReportedFrames frames holds fewer at any rate from 8 kHz.
  static constexpr std::size_t kBlockEventsSize = 64;
  static constexpr std::size_t kReportedFrames = 4096;

  // --- program thread ---
  // Before the sink starts pulling.
  void setSampleRate(unsigned rate);
  unsigned sampleRate() const { return rate_; }
  // Woken whenever a note begins, so the program notices at once.
  void setWaker(Waiter* waiter) { waker_ = waiter; }
  // Told after notes are queued (the sink pulling the speaker; null: none).
  void setSink(AudioSink* sink) { sink_ = sink; }
  // 0..1: scales every click; 1 is the full level.
  void setVolume(double volume);

  std::uint64_t freeSlots() const;
  // The caller has checked freeSlots().
  void push(const MusicNote& note);
  // After a push of one or more notes: tells the sink.
  void notifyQueued();
  // Notes and pauses not yet begun.
  int waiting() const;
  // Silences the speaker and discards every note queued so far. The audio thread applies it
  // before it renders anything more; waiting() is 0 at once.
  void stop();
  // Note starts for the trace, oldest first. False when none is left.
  bool takeNoteStart(NoteOnset& onset);
  // True while nothing sounds (nothing queued yet, or the queue ran dry or was stopped):
  // a note queued now starts a new run at the next frame the sink renders.
  bool silent() const { return silent_.load(std::memory_order_acquire); }

  // The low-queue event: due when a note begins while n notes wait.
  void armLow(int n);
  void setLowState(QueueLowState state);
  QueueLowState lowState() const { return lowState_.load(std::memory_order_relaxed); }
  // True (once) when the event has become due since it was last switched off.
  bool takeDueLow();

  // --- audio thread ---
  void render(float* out, std::size_t frames) override;
  void renderHeld(float* out, std::size_t frames) override;
  std::uint64_t framesToNextOnset() const override;
  std::uint64_t framesSounding() const override;
  bool atRest() const override;
  std::uint64_t framesRendered() const override { return position_; }
  std::uint64_t notesBegun() const override { return begunCount_.load(std::memory_order_relaxed); }
  std::span<const BlockEvent> blockEvents() const override {
    return {blockEvents_.data(), blockEventCount_};
  }
  std::uint64_t framesSilent() const override;
  void skip(std::size_t frames) override;

 private:
  void applyStop();
  bool beginNext();
  // Renders frames into out, or (out null) only moves on by them.
  void play(float* out, std::size_t frames);
  void synthesize(float* out, std::size_t frames);
  // Moves the tone on by frames as synthesize would, without its samples.
  void passTone(std::size_t frames);
  void report(const BlockEvent& event);
  // A note sounds and no stop up to stopTail has cut it.
  bool currentLives(std::uint64_t stopTail) const;

  unsigned rate_ = 48000;
  Waiter* waker_ = nullptr;
  AudioSink* sink_ = nullptr;
  std::atomic<float> amplitude_{kAmplitude};

  // The note ring: slots written by the program thread below tail_, read by the audio thread
  // from head_. Positions count up for ever; the slot is position % kRingSize.
  std::array<MusicNote, kRingSize> ring_{};
  std::atomic<std::uint64_t> tail_{0};
  std::atomic<std::uint64_t> head_{0};      // published by the audio thread
  std::atomic<std::uint64_t> stopTail_{0};  // notes below it were stopped
  std::atomic<std::uint64_t> begunCount_{0};

  // Note starts handed to the program thread.
  std::array<NoteOnset, kOnsetRingSize> onsets_{};
  std::atomic<std::uint64_t> onsetsWritten_{0};
  std::atomic<std::uint64_t> onsetsRead_{0};  // advanced by the program thread

  // Low-queue event. Switching off starts a new generation, so an event that the audio
  // thread marks for an older generation is dropped.
  std::atomic<int> lowCount_{0};
  std::atomic<QueueLowState> lowState_{QueueLowState::Off};
  std::atomic<std::uint64_t> lowGeneration_{1};
  std::atomic<std::uint64_t> lowDue_{0};  // generation that is due, 0 for none

  // Audio thread only.
  NoteTimeline timeline_;
  std::uint64_t position_ = 0;  // frames rendered
  std::uint64_t readPosition_ = 0;
  std::uint64_t appliedStop_ = 0;
  bool playing_ = false;
  bool held_ = false;               // no note begins while set
  std::atomic<bool> silent_{true};  // playing_ as the program thread may read it
  MusicNote current_{};
  std::uint64_t currentPosition_ = 0;  // ring position of the current note
  std::uint64_t runStart_ = 0;
  std::uint64_t onset_ = 0, soundEnd_ = 0, end_ = 0;
  double phase_ = 0, phaseStep_ = 0;
  std::uint64_t fadeFrames_ = 48;
  // What the render in progress (or the last one) began or cut.
  std::array<BlockEvent, kBlockEventsSize> blockEvents_{};
  std::size_t blockEventCount_ = 0;
};

}  // namespace rhythmate
