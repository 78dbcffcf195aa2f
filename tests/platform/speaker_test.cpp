#include "platform/speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/music_queue.h"
#include "support/note_starts.h"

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

// What a render reports for a voice drawn over the speaker: every note start of the block on
// the frame the trace gets, what it plays, and the stops, without touching what the speaker
// itself renders or reports.
TEST(SpeakerBlockEvents, EachRenderReportsItsNoteStartsOnTheTracesFramesAndItsStops) {
  MusicQueue queue;
  queue.setSampleRate(48000);
  SampleSource& speaker = queue.speaker();
  // At 240 a 1/64 lasts 750 frames: an accent's four staccato notes, a pause, a plain note.
  queue.playMusic("MBMST240O1C64C64C64C64P64O0C64");
  std::vector<BlockEvent> events;
  std::vector<float> out(1000);
  std::vector<std::size_t> perRender;
  for (int i = 0; i < 6; ++i) {
    speaker.render(out.data(), out.size());
    const std::span<const BlockEvent> block = speaker.blockEvents();
    perRender.push_back(block.size());
    for (const BlockEvent& event : block) {
      EXPECT_GE(event.frame, 1000u * i);
      EXPECT_LT(event.frame, 1000u * (i + 1));
      events.push_back(event);
    }
  }
  const std::vector<NoteOnset> starts = takeNoteStarts(queue);
  ASSERT_EQ(events.size(), 6u);
  ASSERT_EQ(starts.size(), 6u);
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, BlockEvent::Kind::NoteStart);
    EXPECT_EQ(events[i].frame, starts[i].frame) << i;
    EXPECT_EQ(events[i].length, 16) << i;
    EXPECT_EQ(events[i].newRun, i == 0) << i;
  }
  for (int i : {0, 1, 2, 3}) {
    EXPECT_EQ(events[i].octave, 1);
    EXPECT_NEAR(events[i].soundFrames, 562.5, 0.5);  // 3/4 of 750
  }
  EXPECT_EQ(events[4].soundFrames, 0u);  // the pause
  EXPECT_EQ(events[5].octave, 0);
  EXPECT_NEAR(events[5].soundFrames, 562.5, 0.5);
  EXPECT_EQ(perRender, (std::vector<std::size_t>{2, 1, 1, 2, 0, 0}));

  // A stop is reported on the frame the render applies it, before what begins after it.
  queue.playMusic("O0C64");
  speaker.render(out.data(), 10);
  queue.stopSound();
  queue.playMusic("O1C64");
  speaker.render(out.data(), 10);
  const std::span<const BlockEvent> stopped = speaker.blockEvents();
  ASSERT_EQ(stopped.size(), 2u);
  EXPECT_EQ(stopped[0].kind, BlockEvent::Kind::Stop);
  EXPECT_EQ(stopped[0].frame, 6010u);
  EXPECT_EQ(stopped[1].kind, BlockEvent::Kind::NoteStart);
  EXPECT_EQ(stopped[1].frame, 6010u);
  EXPECT_TRUE(stopped[1].newRun);
  EXPECT_EQ(stopped[1].octave, 1);
}

// However the sink cuts the stream into renders, the speaker's samples and note starts stay
// the same: the report is read beside them, never a part of them.
TEST(SpeakerBlockEvents, RendersOfAnySizeGiveTheSameSamplesAndStarts) {
  const auto play = [](std::size_t block) {
    MusicQueue queue;
    queue.setSampleRate(44100);
    queue.playMusic("MBMST200O1C64C64C64C64P64P8O0C64P64P64P64P16O0P64P64P64P64P1");
    std::vector<float> samples(60000);
    for (std::size_t done = 0; done < samples.size(); done += block) {
      queue.speaker().render(samples.data() + done, std::min(block, samples.size() - done));
    }
    return std::make_pair(samples, takeNoteStarts(queue));
  };
  const auto whole = play(60000);
  ASSERT_EQ(whole.second.size(), 16u);
  for (const std::size_t block : {1u, 17u, 480u, 4096u}) {
    const auto cut = play(block);
    EXPECT_EQ(cut.first, whole.first) << block;
    EXPECT_EQ(cut.second, whole.second) << block;
  }
}

// Pulls the speaker as a host on virtual time does: the moment's action runs on its frame
// (music queued, a stop); between the moments, blocks of 480 frames are rendered, or (when
// skipping) each stretch the speaker says is silent is passed over in one step.
struct Moment {
  std::uint64_t frame;
  std::function<void(MusicQueue&)> action;
};

struct Pulled {
  std::vector<float> samples;
  std::vector<BlockEvent> events;
  std::vector<NoteOnset> starts;
  std::uint64_t skipped = 0;
};

Pulled pull(const std::vector<Moment>& moments, std::uint64_t total, bool skipping) {
  MusicQueue queue;
  queue.setSampleRate(44100);
  SampleSource& speaker = queue.speaker();
  Pulled pulled;
  std::size_t next = 0;
  while (pulled.samples.size() < total) {
    const std::uint64_t at = pulled.samples.size();
    while (next < moments.size() && moments[next].frame == at) moments[next++].action(queue);
    const std::uint64_t until = next < moments.size() ? moments[next].frame : total;
    const std::uint64_t silent = skipping ? speaker.framesSilent() : 0;
    if (silent > 0) {
      const std::uint64_t n = std::min(silent, until - at);
      speaker.skip(n);
      pulled.samples.resize(at + n, 0.0f);
      pulled.skipped += n;
    } else {
      const std::uint64_t n = std::min<std::uint64_t>(480, until - at);
      pulled.samples.resize(at + n, 1.0f);  // not silence: every frame is written
      speaker.render(pulled.samples.data() + at, n);
    }
    for (const BlockEvent& event : speaker.blockEvents()) pulled.events.push_back(event);
  }
  pulled.starts = takeNoteStarts(queue);
  return pulled;
}

// At 200 a 1/64 lasts 827 frames at 44.1 kHz.
TEST(SpeakerSkip, SilencePassedOverGivesTheSameStartsEventsAndSamplesAsRendered) {
  const auto play = [](const char* mml) { return [mml](MusicQueue& q) { q.playMusic(mml); }; };
  const auto stop = [](MusicQueue& q) { q.stopSound(); };
  const std::vector<Moment> moments = {
      // An accent, a plain beat with its rests; then, the queue dry, a beat with a whole rest
      // and an extra whole rest queued while it runs, ending in an accent a stop cuts in its
      // tone; a beat queued after the stop, and a stop in its pause with nothing after it.
      {0, play("MBMST200O1C64C64C64C64P64P8O0C64P64P64P64P16")},
      {20000, play("O0C64P64P64P64P1")},
      {60000, play("P1O1C64C64")},
      {129500, stop},
      {135000, play("O1C64P8")},
      {138000, stop},
  };
  const Pulled rendered = pull(moments, 150000, false);
  const Pulled skipped = pull(moments, 150000, true);
  ASSERT_EQ(rendered.starts.size(), 20u);
  EXPECT_EQ(skipped.starts, rendered.starts);
  EXPECT_TRUE(skipped.events == rendered.events);
  EXPECT_EQ(std::count_if(skipped.events.begin(), skipped.events.end(),
                          [](const BlockEvent& e) { return e.kind == BlockEvent::Kind::Stop; }),
            2);
  EXPECT_TRUE(skipped.samples == rendered.samples);
  EXPECT_GT(peakOf(rendered.samples), 0.0f);
  // Most of it is silence, and most of that is passed over.
  EXPECT_GT(skipped.skipped, 150000u * 3 / 4);
}

// A voice drawn over the speaker moves it on by skips through its tone, which it does not
// play: the tone left after such a skip is the one a render would have left.
TEST(SpeakerSkip, FramesSkippedInATonePlayOnInItsPhase) {
  const auto play = [](bool skipping) {
    MusicQueue queue;
    queue.setSampleRate(48000);
    queue.playMusic("MBT32O2C64");  // 5625 frames
    SampleSource& speaker = queue.speaker();
    std::vector<float> out(5625);
    speaker.render(out.data(), 100);
    if (skipping) {
      EXPECT_EQ(speaker.framesSilent(), 0u);  // it sounds
      speaker.skip(1234);
    } else {
      speaker.render(out.data() + 100, 1234);
    }
    speaker.render(out.data() + 1334, out.size() - 1334);
    return std::vector<float>(out.begin() + 1334, out.end());
  };
  const std::vector<float> rendered = play(false);
  EXPECT_GT(peakOf(rendered), 0.0f);
  EXPECT_TRUE(play(true) == rendered);
}

}  // namespace
}  // namespace rhythmate
