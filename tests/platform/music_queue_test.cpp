/*
 * Drives a MusicQueue by hand, with no sound device and no clock. A test queues music text, pulls
 * samples through the queue's speaker, then checks the waiting count, the recorded note starts or
 * the samples. Rendered frames are the only time there is: a note begins when its first frame is
 * rendered, so expected positions are exact frame numbers. Rendering makes a low-queue event due,
 * but its handler runs from runDueEvents, so a test must render past the note's start before it
 * calls that.
 */
#include "platform/music_queue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/note_onset_printer.h"
#include "platform/program_error.h"

namespace rhythmate {
namespace {

class MusicQueueTest : public ::testing::Test {
 protected:
  MusicQueueTest() { queue.setSampleRate(48000); }

  // Renders the next `frames` frames and returns them.
  std::vector<float> render(std::size_t frames) {
    // The buffer starts at 99, not zero, so a frame the speaker failed to write can't pass for
    // silence.
    std::vector<float> out(frames, 99.0f);
    queue.speaker().render(out.data(), frames);
    rendered += frames;
    return out;
  }
  // Renders until (exclusive) the given absolute frame.
  std::vector<float> renderTo(std::uint64_t frame) { return render(frame - rendered); }

  // Takes the starts out of the queue as it reads them, so a second call in one test returns just
  // the notes that began since the first.
  std::vector<NoteOnset> noteStarts() {
    std::vector<NoteOnset> starts;
    NoteOnset onset;
    while (queue.takeNoteStart(onset)) starts.push_back(onset);
    return starts;
  }

  MusicQueue queue;
  // The absolute position that renderTo counts from. Rendering straight through queue.speaker()
  // would leave it behind, and a target below it would wrap around, as the subtraction is
  // unsigned.
  std::uint64_t rendered = 0;
};

// Frame that lies the given number of length units after the start of a run, with 1024 units to a
// whole note, rounded to the nearest frame. A quarter note of 256 units at tempo 120 gives 15 *
// 48000 * 256 / (64 * 120) = 24000 frames, half a second.
std::uint64_t frameOf(double units, int tempo, unsigned rate = 48000) {
  return static_cast<std::uint64_t>(std::floor(15.0 * rate * units / (64.0 * tempo) + 0.5));
}

TEST_F(MusicQueueTest, CountFallsByOneAsEachNoteBeginsAndIsZeroWhileTheLastSounds) {
  // A 1/64 note at tempo 255 and 48 kHz: 15 * 48000 * 16 / (64 * 255) = 705.88 frames.
  queue.playMusic("MBMST255O1C64C64C64C64");
  EXPECT_EQ(queue.queuedNotes(), 4);
  const struct {
    std::uint64_t frames;  // rendered so far
    int waiting;
  } steps[] = {{1, 3}, {706, 3}, {707, 2}, {1412, 2}, {1413, 1}, {2118, 1}, {2119, 0}, {9000, 0}};
  // The steps sit on both sides of each later start: the second note's first frame is number 706,
  // so after 706 frames it has yet to begin, and after 707 it has.
  for (const auto& step : steps) {
    renderTo(step.frames);
    EXPECT_EQ(queue.queuedNotes(), step.waiting) << "after " << step.frames << " frames";
  }
  EXPECT_EQ(noteStarts(), (std::vector<NoteOnset>{{0, 0}, {1, 706}, {2, 1412}, {3, 2118}}));
}

TEST_F(MusicQueueTest, StaccatoSoundsThreeQuartersOfTheNoteAndPausesAreSilent) {
  queue.playMusic("MBMST255O0C64P64MBC64");
  const std::vector<float> out = render(3000);
  // Sounding 12/16 of 705.88 frames = 529.41: frames 0..528.
  const std::uint64_t soundEnd = frameOf(12, 255);
  ASSERT_EQ(soundEnd, 529u);
  for (std::uint64_t f = 0; f < soundEnd; ++f) ASSERT_NE(out[f], 0.0f) << f;
  for (std::uint64_t f = soundEnd; f < frameOf(32, 255); ++f) ASSERT_EQ(out[f], 0.0f) << f;
  EXPECT_NE(out[frameOf(32, 255)], 0.0f);
  EXPECT_EQ(out[frameOf(32, 255) - 1], 0.0f);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  EXPECT_FLOAT_EQ(peak, Speaker::kAmplitude);
}

TEST_F(MusicQueueTest, WithoutStaccatoTheNoteSoundsItsWholeLength) {
  queue.playMusic("T255O0C64");
  const std::vector<float> out = render(800);
  for (std::uint64_t f = 0; f < 706; ++f) ASSERT_NE(out[f], 0.0f) << f;
  for (std::uint64_t f = 706; f < 800; ++f) ASSERT_EQ(out[f], 0.0f) << f;
}

TEST_F(MusicQueueTest, ToneIsCAtTheOctavesPitch) {
  for (int octave : {0, 1}) {
    SCOPED_TRACE(octave);
    MusicQueue q;
    q.setSampleRate(48000);
    q.playMusic("T32O" + std::to_string(octave) + "C64");  // 5625 frames
    std::vector<float> out(5625);
    q.speaker().render(out.data(), out.size());
    // A square wave that starts high: count the falling edges.
    int falling = 0;
    std::size_t firstFall = 0;
    for (std::size_t f = 1; f < out.size(); ++f) {
      if (out[f - 1] > 0 && out[f] < 0 && ++falling == 1) firstFall = f;
    }
    const double hz = 65.406 * (1 << octave);
    // At octave 0 half a period is 48000 / 130.812 = 366.9 frames, and the note holds 7.66
    // periods. Whole frames and whole edges can't match such fractions, hence the tolerance of
    // one.
    EXPECT_NEAR(static_cast<double>(firstFall), 48000 / (2 * hz), 1.0);
    EXPECT_NEAR(falling, 5625 / (48000 / hz), 1.0);
  }
}

TEST_F(MusicQueueTest, DottedPausesHaveExactLengths) {
  // At tempo 120 a whole note is 2 s = 96000 frames; P2... is 15/16 of it.
  queue.playMusic("T120P2...C64P1....C64P8.C64");
  renderTo(300000);
  const std::vector<NoteOnset> starts = noteStarts();
  // Pauses record starts too, here at indexes 0, 2 and 4. P1.... is 1984 units, so 15 * 48000 *
  // 1984 / (64 * 120) = 186000 frames, and P8. is 192 units, 18000 frames.
  ASSERT_EQ(starts.size(), 6u);
  EXPECT_EQ(starts[1].frame, 90000u);
  EXPECT_EQ(starts[2].frame, 90000u + 1500);
  EXPECT_EQ(starts[3].frame, 90000u + 1500 + 186000);
  EXPECT_EQ(starts[5].frame, 90000u + 1500 + 186000 + 1500 + 18000);
}

TEST_F(MusicQueueTest, ANoteQueuedWhileTheLastSoundsStartsAtItsExactTime) {
  queue.playMusic("MBMST255O0C64");
  renderTo(600);  // in the silent quarter of the staccato note
  EXPECT_EQ(queue.queuedNotes(), 0);
  // The first note still owns its time up to frame 706, though its sound ended at 529, so the new
  // note joins the run there instead of starting at 600.
  queue.playMusic("C64");
  renderTo(5000);
  EXPECT_EQ(noteStarts(), (std::vector<NoteOnset>{{0, 0}, {1, frameOf(16, 255)}}));
}

TEST_F(MusicQueueTest, ANoteQueuedAfterTheQueueRanDryStartsANewRunWhereItIsRendered) {
  queue.playMusic("MBMST255O0C64");
  renderTo(2000);
  // The first run ended at 706. With nothing to follow on from, the next frame to be rendered,
  // 2000, becomes the origin from which the later start is counted.
  queue.playMusic("C64C64");
  renderTo(5000);
  EXPECT_EQ(noteStarts(),
            (std::vector<NoteOnset>{{0, 0}, {1, 2000}, {2, 2000 + frameOf(16, 255)}}));
}

TEST_F(MusicQueueTest, StopSoundSilencesAtOnceAndEmptiesTheQueue) {
  queue.playMusic("MBT32O0C64C64C64C64");
  renderTo(800);
  queue.stopSound();
  EXPECT_EQ(queue.queuedNotes(), 0);
  const std::vector<float> after = renderTo(30000);
  for (float s : after) ASSERT_EQ(s, 0.0f);
  // The three dropped notes leave no start and use up no index, which is why the next note is
  // number 1 below.
  EXPECT_EQ(noteStarts(), (std::vector<NoteOnset>{{0, 0}}));
  // The queue plays again from empty.
  queue.playMusic("C64");
  EXPECT_EQ(queue.queuedNotes(), 1);
  const std::vector<float> again = renderTo(30100);
  EXPECT_NE(again[0], 0.0f);
  EXPECT_EQ(noteStarts(), (std::vector<NoteOnset>{{1, 30000}}));
}

TEST_F(MusicQueueTest, StopSoundCutsTheLastNoteAndKeepsNotesQueuedAfterIt) {
  queue.playMusic("T32O0C64");
  renderTo(100);
  EXPECT_EQ(queue.queuedNotes(), 0);
  // No frame is rendered between the stop and the new text. The stop must still apply only to what
  // was queued before it, so the new note begins on the very next frame, 100.
  queue.stopSound();
  queue.playMusic("O1C64");
  EXPECT_EQ(queue.queuedNotes(), 1);
  renderTo(200);
  EXPECT_EQ(queue.queuedNotes(), 0);
  EXPECT_EQ(noteStarts(), (std::vector<NoteOnset>{{0, 0}, {1, 100}}));
}

TEST_F(MusicQueueTest, HoldsAtLeast32WaitingNotesAndAFullQueueIsAProgrammingError) {
  std::string many;
  for (int i = 0; i < MusicQueue::kCapacity; ++i) many += "P64";
  queue.playMusic("T32");
  for (int i = 0; i < 32; ++i) queue.playMusic("P64");
  EXPECT_EQ(queue.queuedNotes(), 32);
  // The text holds kCapacity pauses on top of the 32 waiting, so it can't fit; it is refused as a
  // whole and the count stays at 32.
  EXPECT_THROW(queue.playMusic(many), ProgramError);
  EXPECT_EQ(queue.queuedNotes(), 32);
  queue.stopSound();
  render(1);
  queue.playMusic(many);
  EXPECT_EQ(queue.queuedNotes(), MusicQueue::kCapacity);
  try {
    queue.playMusic("P64");
    ADD_FAILURE() << "accepted";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.place(), static_cast<int>(Place::NoteQueue));
  }
}

TEST_F(MusicQueueTest, ABadTextQueuesNothingAndKeepsTheState) {
  queue.playMusic("T100O1");
  EXPECT_THROW(queue.playMusic("T200C64Q"), ProgramError);
  EXPECT_EQ(queue.queuedNotes(), 0);
  EXPECT_EQ(queue.musicState().tempo, 100);
  EXPECT_EQ(queue.musicState().octave, 1);
}

TEST_F(MusicQueueTest, ArmQueueLowTakesOneTo32) {
  for (int n : {0, -1, 33}) {
    SCOPED_TRACE(n);
    try {
      queue.armQueueLow(n, [] {});
      ADD_FAILURE() << "accepted";
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::IllegalFunctionCall));
    }
  }
  EXPECT_NO_THROW(queue.armQueueLow(1, [] {}));
  EXPECT_NO_THROW(queue.armQueueLow(32, [] {}));
}

// The low-queue event for a run of four 1/64 notes (onsets 0, 706, 1412, 2118).
struct LowQueueCase {
  const char* name;
  int threshold;
  QueueLowState stateWhileNotesBegin;
  QueueLowState stateAfterwards;
  std::uint64_t expectedFrame;  // frames rendered when the handler ran; 0: never ran
};

TEST_F(MusicQueueTest, LowQueueHandlerRunsAtTheCheckPointAfterTheCountFallsFromN) {
  // The count falls from 4, 3, 2 and 1 at the four onsets in turn. A threshold of 2 is therefore
  // met at the third note, frame 1412, and seen after 1413 frames, while 5 is never met because
  // the count starts at 4.
  const LowQueueCase cases[] = {
      {"on, 4 waiting", 4, QueueLowState::On, QueueLowState::On, 1},
      {"on, 2 waiting", 2, QueueLowState::On, QueueLowState::On, 1413},
      {"on, 1 waiting", 1, QueueLowState::On, QueueLowState::On, 2119},
      {"never 5 waiting", 5, QueueLowState::On, QueueLowState::On, 0},
      {"held, then on", 2, QueueLowState::Hold, QueueLowState::On, 3000},
      {"held, stays held", 2, QueueLowState::Hold, QueueLowState::Hold, 0},
      {"off drops it", 2, QueueLowState::Off, QueueLowState::On, 0},
      {"held, then off", 2, QueueLowState::Hold, QueueLowState::Off, 0},
  };
  for (const LowQueueCase& c : cases) {
    SCOPED_TRACE(c.name);
    MusicQueue q;
    q.setSampleRate(48000);
    std::uint64_t frames = 0;
    std::vector<std::uint64_t> ranAt;
    q.armQueueLow(c.threshold, [&] { ranAt.push_back(frames); });
    switch (c.stateWhileNotesBegin) {
      case QueueLowState::On:
        q.queueLowOn();
        break;
      case QueueLowState::Hold:
        q.queueLowHold();
        break;
      case QueueLowState::Off:
        q.queueLowOff();
        break;
    }
    q.playMusic("MBMST255O1C64C64C64C64");
    std::vector<float> out(1);
    // One check point after every frame until the last note has begun.
    while (frames < 2200) {
      q.speaker().render(out.data(), 1);
      ++frames;
      q.runDueEvents();
    }
    // There are no check points in this stretch, so a held event that is released afterwards is
    // recorded at 3000.
    while (frames < 3000) {
      q.speaker().render(out.data(), 1);
      ++frames;
    }
    switch (c.stateAfterwards) {
      case QueueLowState::On:
        q.queueLowOn();
        break;
      case QueueLowState::Hold:
        q.queueLowHold();
        break;
      case QueueLowState::Off:
        q.queueLowOff();
        break;
    }
    // Two check points in a row: the second must not run the handler again for the same event.
    q.runDueEvents();
    q.runDueEvents();
    if (c.expectedFrame == 0) {
      EXPECT_TRUE(ranAt.empty());
    } else {
      EXPECT_EQ(ranAt, std::vector<std::uint64_t>{c.expectedFrame});
    }
  }
}

// The bar start's order: hold, arm the new threshold, enable. A note that began between the
// hold and the arming is not lost: the new handler runs for it at the enable.
TEST_F(MusicQueueTest, AnEventDueWhileHeldSurvivesArmingAgain) {
  int ran = 0;
  queue.armQueueLow(1, [&] { ++ran; });
  queue.queueLowHold();
  queue.playMusic("T255C64");
  render(10);
  queue.armQueueLow(1, [&] { ran += 10; });
  queue.runDueEvents();
  EXPECT_EQ(ran, 0);  // still held
  queue.queueLowOn();
  queue.runDueEvents();
  queue.runDueEvents();
  EXPECT_EQ(ran, 10);  // once, by the new handler
  // The new threshold in force: the second note begins with 2 waiting, the third with 1.
  queue.playMusic("C64C64");
  // The earlier note ends at frame 706, so these two begin at 706 and 1412, one on each side of
  // the check point at 1000.
  renderTo(1000);
  queue.runDueEvents();
  EXPECT_EQ(ran, 10);
  renderTo(2000);
  queue.runDueEvents();
  EXPECT_EQ(ran, 20);
  // Off drops a due event, whatever is armed afterwards.
  queue.queueLowHold();
  queue.playMusic("C64");
  renderTo(3000);
  queue.queueLowOff();
  queue.armQueueLow(1, [&] { ran += 100; });
  queue.queueLowOn();
  queue.runDueEvents();
  EXPECT_EQ(ran, 20);
}

TEST_F(MusicQueueTest, LowQueueHandlerRunsOneAtATime) {
  std::vector<std::string> log;
  int calls = 0;
  queue.armQueueLow(1, [&] {
    log.push_back("begin");
    if (++calls == 1) {
      // Queue a note and render until it begins, so the event is due again; the check
      // point inside the handler must not run the handler inside itself.
      queue.playMusic("C64");
      render(800);
      queue.runDueEvents();
    }
    log.push_back("end");
  });
  queue.queueLowOn();
  queue.playMusic("T255C64");
  render(10);
  queue.runDueEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
  // The event that came due inside the handler was kept, and runs at the first check point after
  // the handler returned.
  queue.runDueEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "end", "begin", "end"}));
}

TEST_F(MusicQueueTest, LowQueueHandlerThatThrowsDoesNotBlockLaterEvents) {
  int ran = 0;
  queue.armQueueLow(1, [&] {
    ++ran;
    throw ProgramError(ErrorNumber::Internal, Place::Unknown, "from the handler");
  });
  queue.queueLowOn();
  queue.playMusic("T255C64");
  render(10);
  // The error reaches the caller of runDueEvents. If the guard against nested runs stayed set
  // after it, the event of the second note, which begins at 706, would find the handler blocked.
  EXPECT_THROW(queue.runDueEvents(), ProgramError);
  queue.playMusic("C64");
  render(1000);
  EXPECT_THROW(queue.runDueEvents(), ProgramError);
  EXPECT_EQ(ran, 2);
}

class CountingWaiter : public Waiter {
 public:
  double wait(double) override { return 0; }
  void wake() override { ++wakes; }
  int wakes = 0;
};

TEST_F(MusicQueueTest, EveryNoteThatBeginsWakesTheProgram) {
  CountingWaiter waiter;
  queue.setWaker(&waiter);
  queue.playMusic("T255C64P64C64");
  render(1000);
  // The pause wakes the program too: its start at 706 is the second wake, and the last note's at
  // 1412 the third.
  EXPECT_EQ(waiter.wakes, 2);
  render(2000);
  EXPECT_EQ(waiter.wakes, 3);
}

TEST_F(MusicQueueTest, RendersAtTheSinksSampleRate) {
  MusicQueue q;
  q.setSampleRate(44100);
  q.playMusic("T255C64C64C64");
  std::vector<float> out(5000);
  q.speaker().render(out.data(), out.size());
  std::vector<NoteOnset> starts;
  NoteOnset onset;
  while (q.takeNoteStart(onset)) starts.push_back(onset);
  // Each start is rounded from the run's origin, not added to the rounded one before it: 648.53
  // gives 649 and 1297.06 gives 1297, where twice 649 would be 1298.
  EXPECT_EQ(starts, (std::vector<NoteOnset>{
                        {0, 0}, {1, frameOf(16, 255, 44100)}, {2, frameOf(32, 255, 44100)}}));
}

}  // namespace
}  // namespace rhythmate
