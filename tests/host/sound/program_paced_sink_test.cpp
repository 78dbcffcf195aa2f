#include "host/sound/program_paced_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/music_queue.h"
#include "support/note_starts.h"

namespace rhythmate::host {
namespace {

// The program renders the speaker at its check points: a note queued begins there, never
// inside the call that queued it, and the wait is told when the next note is due.
TEST(ProgramPacedSink, NotesBeginAtTheCheckPointAndTheWaitEndsWhenTheNextIsDue) {
  MusicQueue queue;
  queue.setSampleRate(48000);
  ProgramPacedSink sink(48000);
  queue.setSink(&sink);
  EXPECT_LT(sink.secondsUntilDue(), 0.0);  // not started: never
  sink.start(queue.speaker());
  EXPECT_EQ(sink.secondsUntilDue(), 0.0);
  sink.pump();
  EXPECT_GT(sink.secondsUntilDue(), 0.5);  // nothing queued: a long sleep

  queue.playMusic("MBT240C64C64");  // 750 frames each
  EXPECT_EQ(queue.speaker().notesBegun(), 0u);
  EXPECT_EQ(sink.secondsUntilDue(), 0.0);
  sink.pump();
  EXPECT_EQ(queue.speaker().notesBegun(), 1u);
  const double toSecond = sink.secondsUntilDue();
  EXPECT_GT(toSecond, 0.0);
  EXPECT_LE(toSecond, 751.0 / 48000);

  sink.pump();  // not due yet: nothing begins
  EXPECT_EQ(queue.speaker().notesBegun(), 1u);
  std::this_thread::sleep_for(std::chrono::duration<double>(sink.secondsUntilDue()));
  sink.pump();
  EXPECT_EQ(queue.speaker().notesBegun(), 2u);
  sink.stop();
  const std::vector<NoteOnset> starts = takeNoteStarts(queue);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].frame - starts[0].frame, 750u);
}

}  // namespace
}  // namespace rhythmate::host
