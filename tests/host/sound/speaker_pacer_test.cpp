#include "host/sound/speaker_pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/music_queue.h"

namespace rhythmate::host {
namespace {

constexpr unsigned kRate = 48000;
constexpr std::int64_t kMillisecond = 1000000;

// Keeps every frame the pacer renders, at its frame number.
class Recording : public SpeakerPacer::Output {
 public:
  bool accept(const float* samples, std::size_t frames, std::uint64_t firstFrame) override {
    EXPECT_EQ(firstFrame, samples_.size()) << "frames rendered out of order";
    samples_.insert(samples_.end(), samples, samples + frames);
    return true;
  }
  // One past the last frame that sounds.
  std::size_t soundEnd() const {
    std::size_t end = 0;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
      if (samples_[i] != 0.0f) end = i + 1;
    }
    return end;
  }
  std::size_t size() const { return samples_.size(); }

 private:
  std::vector<float> samples_;
};

std::vector<std::uint64_t> onsetFrames(MusicQueue& queue) {
  std::vector<std::uint64_t> frames;
  NoteOnset onset;
  while (queue.takeNoteStart(onset)) frames.push_back(onset.frame);
  return frames;
}

// Two staccato 1/64 notes at tempo 240 (750 frames each, the tone shorter) queued at the
// start, paced on virtual time.
TEST(SpeakerPacer, RenderingTheToneAheadNeverBeginsTheNextNoteEarly) {
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "rendered ahead" : "on the clock");
    MusicQueue queue;
    queue.setSampleRate(kRate);
    queue.playMusic("MBMST240C64C64");  // staccato: a rest after each tone
    SpeakerPacer pacer(kRate, ahead ? kRate / 10 : 0);
    Recording out;
    pacer.restart(0);
    ASSERT_TRUE(pacer.advance(queue.speaker(), out, kMillisecond, 0));  // 48 frames due
    if (ahead) {
      // The whole tone of the first note is out at once, and nothing after it.
      EXPECT_GT(out.size(), 48u);
      EXPECT_EQ(out.size(), out.soundEnd());
      EXPECT_LT(out.size(), 750u);
      EXPECT_EQ(queue.speaker().framesSounding(), 0u);
    } else {
      EXPECT_EQ(out.size(), 48u);
      EXPECT_GT(queue.speaker().framesSounding(), 0u);
    }
    EXPECT_EQ(queue.speaker().notesBegun(), 1u) << "ahead " << ahead;
    // Woken for the frame after the second onset, which begins exactly on its frame.
    EXPECT_EQ(pacer.wakeAt(), (751 * 1000000 + kRate - 1) / kRate * 1000);
    ASSERT_TRUE(pacer.advance(queue.speaker(), out, pacer.wakeAt(), -1));
    EXPECT_EQ(onsetFrames(queue), (std::vector<std::uint64_t>{0, 750})) << "ahead " << ahead;
  }
}

// The longest tone there is, a 1/64 note at tempo 32, sounds for 5625 frames: more than the
// 100 ms window, so it is rendered a window ahead of the clock, and the rest of it halfway
// through that window.
TEST(SpeakerPacer, ALongToneIsRenderedAWindowAheadAtATime) {
  MusicQueue queue;
  queue.setSampleRate(kRate);
  queue.playMusic("MBT32C64");
  constexpr std::uint64_t kWindow = kRate / 10;
  SpeakerPacer pacer(kRate, kWindow);
  Recording out;
  pacer.restart(0);
  ASSERT_TRUE(pacer.advance(queue.speaker(), out, kMillisecond, 0));
  EXPECT_EQ(pacer.rendered(), 48 + kWindow);
  EXPECT_EQ(pacer.wakeAt(),
            pacer.origin() + static_cast<std::int64_t>((48 + kWindow / 2) * 1000000000 / kRate));
  ASSERT_TRUE(pacer.advance(queue.speaker(), out, pacer.wakeAt(), -1));
  EXPECT_EQ(pacer.rendered(), 5625u);
  EXPECT_EQ(out.soundEnd(), 5625u);
}

TEST(SpeakerPacer, NotesQueuedWhileItSleptBeginWhenTheyWereQueued) {
  MusicQueue queue;
  queue.setSampleRate(kRate);
  SpeakerPacer pacer(kRate, kRate / 10);
  Recording out;
  pacer.restart(0);
  ASSERT_TRUE(pacer.advance(queue.speaker(), out, 0, -1));
  EXPECT_EQ(pacer.wakeAt(), 1000 * kMillisecond);  // nothing waits: a second's sleep
  queue.playMusic("MBT240C64");
  // Queued at 100 ms, the sleep noticed at 300 ms: the note begins at frame 4800.
  ASSERT_TRUE(pacer.advance(queue.speaker(), out, 300 * kMillisecond, 100 * kMillisecond));
  EXPECT_EQ(onsetFrames(queue), (std::vector<std::uint64_t>{4800}));
}

TEST(SpeakerPacer, AWakeFarLaterThanPlannedPacesOnFromThen) {
  MusicQueue queue;
  queue.setSampleRate(kRate);
  SpeakerPacer pacer(kRate, 0);
  Recording out;
  pacer.restart(0);
  ASSERT_TRUE(pacer.advance(queue.speaker(), out, 0, -1));
  // The program was stopped for ten seconds: the stopped time is not rendered.
  const std::int64_t woke = pacer.wakeAt() + 10000 * kMillisecond;
  ASSERT_TRUE(pacer.advance(queue.speaker(), out, woke, -1));
  EXPECT_EQ(out.size(), 48000u);
  EXPECT_EQ(pacer.origin(), 10000 * kMillisecond);
}

}  // namespace
}  // namespace rhythmate::host
