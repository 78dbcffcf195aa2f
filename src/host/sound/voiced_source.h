// The speaker heard in another voice. The speaker still renders every block, so its note
// timeline, its note starts and the trace stay as they are; where the voice is not the
// speaker's own, the block is then replaced by the voice's clicks, each started on the very
// frame where the speaker began its note (ClickOnsets tells which notes start one).
//
// A click's tail that runs past the block goes on in the next one. A click that starts while
// the last one still sounds starts afresh in its place (the sounds are shorter than the
// shortest beat, a sixteenth at the fastest tempo, so the metronome's own clicks never meet).
// A stop of the speaker cuts the click too, with a millisecond's fade against a pop.
//
// Runs on the audio thread like the speaker: render never blocks, locks or allocates.
#pragma once

#include <cstdint>
#include <span>

#include "host/click_voice.h"
#include "host/sound/click_onsets.h"
#include "host/sound/voice_sounds.h"
#include "platform/ports.h"

namespace rhythmate::host {

class VoicedSource : public SampleSource {
 public:
  // volume: 0..1, as the speaker's.
  VoicedSource(ClickVoice voice, double volume) : voice_(voice), volume_(volume) {}

  // On the program thread, before a sink pulls it: the speaker it voices and the rate. The
  // sounds are made anew only when the rate changes; a click sounding goes on.
  void attach(SampleSource& speaker, unsigned sampleRate);
  ClickVoice voice() const { return voice_; }

  void render(float* out, std::size_t frames) override;
  void renderHeld(float* out, std::size_t frames) override;
  std::uint64_t framesToNextOnset() const override { return speaker_->framesToNextOnset(); }
  std::uint64_t notesBegun() const override { return speaker_->notesBegun(); }
  std::uint64_t framesSounding() const override;
  bool atRest() const override { return speaker_->atRest() && tailFrames() == 0; }
  std::uint64_t framesRendered() const override { return speaker_->framesRendered(); }
  std::span<const BlockEvent> blockEvents() const override { return speaker_->blockEvents(); }
  std::uint64_t framesSilent() const override;
  void skip(std::size_t frames) override;

 private:
  void renderVoiced(float* out, std::size_t frames, bool held);
  void apply(const BlockEvent& event);
  // The click's next frames into out (silence once it has ended).
  void play(float* out, std::size_t frames);
  // Frames of the click left to sound.
  std::uint64_t tailFrames() const;

  ClickVoice voice_;
  double volume_;
  SampleSource* speaker_ = nullptr;
  unsigned rate_ = 0;
  VoiceSounds sounds_;
  ClickOnsets onsets_;

  // Audio thread only: the click sounding, and a stop's fade of it.
  std::span<const float> click_;
  std::size_t at_ = 0;          // its next frame
  std::size_t fadeFrames_ = 0;  // of a stop's fade at most
  std::size_t fadeLength_ = 0;  // of the fade under way
  std::size_t fadeLeft_ = 0;    // 0: not fading
};

}  // namespace rhythmate::host
