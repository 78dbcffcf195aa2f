#include "platform/speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/music_queue.h"

namespace rhythmate {
namespace {

float peakOf(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

TEST(SpeakerVolume, ScalesEveryClickFromSilenceToTheFullLevel) {
  const struct {
    double volume;
    float peak;
  } cases[] = {{1.0, Speaker::kAmplitude},
               {0.5, Speaker::kAmplitude * 0.5f},
               {0.0, 0.0f},
               {1.5, Speaker::kAmplitude},
               {-1.0, 0.0f}};
  for (const auto& c : cases) {
    MusicQueue queue;
    queue.setSampleRate(48000);
    queue.setVolume(c.volume);
    queue.playMusic("MBT120O1C64");
    std::vector<float> out(2000);
    queue.speaker().render(out.data(), out.size());
    EXPECT_FLOAT_EQ(peakOf(out), c.peak) << "volume " << c.volume;
  }
}

class AudioSinkSpy : public AudioSink {
 public:
  bool open() override { return true; }
  unsigned sampleRate() const override { return 48000; }
  void start(SampleSource&) override {}
  void stop() override {}
  bool failed() const override { return false; }
  std::string name() const override { return "spy"; }
  void notesQueued() override { ++told; }
  int told = 0;
};

TEST(SpeakerSink, IsToldOncePerTextQueued) {
  MusicQueue queue;
  AudioSinkSpy sink;
  queue.setSink(&sink);
  queue.playMusic("MBT120C64C64C64");
  EXPECT_EQ(sink.told, 1);
  queue.playMusic("MB");  // no note
  EXPECT_EQ(sink.told, 1);
  queue.setSink(nullptr);
  queue.playMusic("C64");
  EXPECT_EQ(sink.told, 1);
}

TEST(SpeakerHeld, FramesRenderedHeldBeginNoNoteButLetTheSoundingOneEnd) {
  MusicQueue queue;
  queue.setSampleRate(48000);
  // 1/64 at tempo 240: 750 frames, sounding 7/8 of it in normal mode.
  queue.playMusic("MBT240O1C64");
  std::vector<float> out(100);
  queue.speaker().render(out.data(), out.size());
  queue.playMusic("C64");
  // The second note was queued "later" than these frames: it may not start in them, even
  // past the first note's end.
  std::vector<float> held(1000);
  queue.speaker().renderHeld(held.data(), held.size());
  EXPECT_GT(peakOf(std::vector<float>(held.begin(), held.begin() + 500)), 0.0f);
  EXPECT_EQ(peakOf(std::vector<float>(held.begin() + 650, held.end())), 0.0f);
  EXPECT_EQ(queue.queuedNotes(), 1);
  // Rendered normally, it begins at once: a new run, from the next frame.
  queue.speaker().render(out.data(), out.size());
  EXPECT_EQ(queue.queuedNotes(), 0);
  NoteOnset onset, last;
  while (queue.takeNoteStart(onset)) last = onset;
  EXPECT_EQ(last, (NoteOnset{1, 1100}));
}

// A sink that goes back to its short buffer at rest must not take a beat's last pause, with
// the next beat not yet queued, for the end of the run.
TEST(SpeakerRest, OnlyOnceTheLastPauseHasEndedAndNothingWaits) {
  MusicQueue queue;
  queue.setSampleRate(48000);
  SampleSource& speaker = queue.speaker();
  EXPECT_TRUE(speaker.atRest());
  // 1/64 at tempo 240 lasts 750 frames: a note, then a pause of as long.
  queue.playMusic("MBT240O1C64P64");
  EXPECT_FALSE(speaker.atRest());
  std::vector<float> out(800);
  speaker.render(out.data(), out.size());
  // In the pause, with nothing after it: no onset waits and nothing sounds, yet the run goes on.
  EXPECT_EQ(speaker.framesToNextOnset(), SampleSource::kNoOnset);
  EXPECT_EQ(speaker.framesSounding(), 0u);
  EXPECT_FALSE(speaker.atRest());
  speaker.render(out.data(), out.size());
  EXPECT_TRUE(speaker.atRest());
  queue.playMusic("C64");
  EXPECT_FALSE(speaker.atRest());
  speaker.render(out.data(), 10);
  queue.stopSound();
  speaker.render(out.data(), 10);
  EXPECT_TRUE(speaker.atRest());
}

}  // namespace
}  // namespace rhythmate
