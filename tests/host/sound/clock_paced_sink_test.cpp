#include "host/sound/clock_paced_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "host/real_time_source.h"
#include "host/sound/silent_audio_sink.h"
#include "platform/music_queue.h"
#include "support/note_starts.h"

namespace rhythmate::host {
namespace {

// Frames the sink counts as due at a moment, from its first frame's moment.
std::uint64_t framesAt(std::int64_t at, std::int64_t origin) {
  return static_cast<std::uint64_t>(at - origin) / 1000 * 48000 / 1000000;
}

template <typename Condition>
bool eventually(Condition done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

TEST(ClockPacedSink, WithNothingQueuedTheThreadSleepsInsteadOfTicking) {
  MusicQueue queue;
  SilentAudioSink sink(48000);
  queue.setSink(&sink);
  sink.start(queue.speaker());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A fixed tick of a few milliseconds would have woken it dozens of times.
  EXPECT_LE(sink.wakeUps(), 1u);
  sink.stop();
}

TEST(ClockPacedSink, ANoteQueuedWhileItSleepsBeginsWhenItWasQueued) {
  MusicQueue queue;
  SilentAudioSink sink(48000);
  queue.setSink(&sink);
  const std::int64_t origin = monotonicNanoseconds();
  sink.startFrom(queue.speaker(), origin);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::int64_t before = monotonicNanoseconds();
  queue.playMusic("MBT120O1C64");
  const std::int64_t after = monotonicNanoseconds();
  ASSERT_TRUE(eventually([&] { return queue.queuedNotes() == 0; }));
  sink.stop();
  const std::vector<NoteOnset> starts = takeNoteStarts(queue);
  ASSERT_EQ(starts.size(), 1u);
  // Not at the frame where the thread last woke (near 0), but where the note was queued.
  EXPECT_GE(starts[0].frame, framesAt(before, origin));
  EXPECT_LE(starts[0].frame, framesAt(after, origin) + 1);
}

TEST(ClockPacedSink, StoppingRendersUpToTheFrameDueThen) {
  MusicQueue queue;
  SilentAudioSink sink(48000);
  const std::int64_t origin = monotonicNanoseconds();
  sink.startFrom(queue.speaker(), origin);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // asleep: nothing queued
  const std::int64_t before = monotonicNanoseconds();
  sink.stop();
  const std::int64_t after = monotonicNanoseconds();
  // A device that takes over goes on from the frame due at the hand-over.
  EXPECT_GE(sink.framesRendered(), framesAt(before, origin));
  EXPECT_LE(sink.framesRendered(), framesAt(after, origin));
}

TEST(ClockPacedSink, WhileNotesWaitItWakesOncePerNoteAndKeepsTheGrid) {
  MusicQueue queue;
  SilentAudioSink sink(48000);
  queue.setSink(&sink);
  sink.start(queue.speaker());
  // Ten 1/64 notes at tempo 240: 750 frames each.
  queue.playMusic("MBT240C64C64C64C64C64C64C64C64C64C64");
  ASSERT_TRUE(eventually([&] { return queue.queuedNotes() == 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  sink.stop();
  const std::vector<NoteOnset> starts = takeNoteStarts(queue);
  ASSERT_EQ(starts.size(), 10u);
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_EQ(starts[i].frame - starts[i - 1].frame, 750u);
  }
  // About one wake per note (and for the queuing), not one per millisecond tick.
  EXPECT_LE(sink.wakeUps(), 20u);
}

}  // namespace
}  // namespace rhythmate::host
