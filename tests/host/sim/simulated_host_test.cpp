/*
 * Runs the note queue and the other ports on a virtual clock, so that an hour of music can be
 * checked frame by frame without an hour passing. A test queues music text or scripts keys, then
 * waits or advances; the clock moves on, the speaker is rendered up to the new time, and the note
 * starts come back as frame numbers. The long runs compare these with starts summed in exact
 * integers and rounded once, so an error that builds up from note to note would show.
 */
#include "host/sim/simulated_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "platform/music_queue.h"
#include "platform/note_onset_printer.h"

namespace rhythmate::host {
namespace {

// The note queue pulled by the simulated host, as the emulated PC wires it.
struct QueueOnHost {
  // The queue gets the host's rate and waker before the sound starts, so the first frame pulled
  // already finds both in place.
  explicit QueueOnHost(SimulatedHost& sim) : sim(sim) {
    queue.setSampleRate(sim.ports().audio->sampleRate());
    queue.setWaker(sim.ports().waiter.get());
    sim.ports().audio->start(queue.speaker());
  }
  // The body runs before the members are destroyed, so the sound stops while the queue it pulls
  // from still exists. The host has to outlive this object.
  ~QueueOnHost() { sim.ports().audio->stop(); }
  SimulatedHost& sim;
  MusicQueue queue;
};

// One item the metronome hands to the queue when it has run empty: one text, or the tempo
// and further whole rests of a long beat.
struct QueueItem {
  std::vector<std::string> texts;
  std::int64_t units;  // its length in 1/1024 of a whole note
  int tempo;
};

// The bar "1 2 3 -4 33" with accents: the click texts with their rests, then the chunk of
// one further whole rest of the last beat.
std::vector<QueueItem> barItems(int tempo) {
  // Every text with a click names its tempo and octave, so a beat can be played out of its bar. A
  // 1/64 is 16 units: the second text is four of them and a 1/16 of 64, in all 128. The whole bar
  // is 2752 units in 25 notes.
  const std::string t = "MBMST" + std::to_string(tempo);
  return {
      {{t + "O1C64C64C64C64"}, 64, tempo},
      {{t + "O0C64P64P64P64P16"}, 64 + 64, tempo},
      {{t + "O0C64P64P64P64P8"}, 64 + 128, tempo},
      {{t + "O1C64C64C64C64P8."}, 64 + 192, tempo},
      {{t + "O0C64P64P64P64P1"}, 64 + 1024, tempo},
      {{"T" + std::to_string(tempo), "P1"}, 1024, tempo},
  };
}

// The notes of each item, one length per note, to check every start.
std::vector<int> noteLengths(const QueueItem& item) {
  std::vector<int> lengths;
  for (const std::string& text : item.texts) {
    // A new state for each text is enough, because the notes here all spell out their own length.
    MusicState state;
    std::vector<MusicNote> notes;
    parseMusic(text, state, notes);
    for (const MusicNote& n : notes) lengths.push_back(n.length);
  }
  return lengths;
}

TEST(SimulatedHost, EveryNoteOfAnHourAtTempo255StartsAtItsExactFrame) {
  SimulatedHost sim;
  QueueOnHost q(sim);
  sim.setPassCost(0.0005);
  const std::vector<QueueItem> bar = barItems(255);
  std::vector<std::vector<int>> lengths;
  for (const QueueItem& item : bar) lengths.push_back(noteLengths(item));

  // Expected start of each note: its exact start in whole-note units, converted once.
  // A unit at tempo 255 lasts 15 * 48000 / (64 * 255) = 750/17 frames.
  std::vector<std::int64_t> expectedUnits;
  std::int64_t units = 0;
  std::size_t item = 0;
  std::vector<NoteOnset> fromRing;
  while (sim.now() < 3600.0) {
    // A note leaves the count when it starts, so zero means that the last one still sounds. Even a
    // 1/64 lasts about 14.7 ms at this tempo, far longer than a pass of 1.5 ms, so the next item
    // comes in time and leaves no gap.
    if (q.queue.queuedNotes() == 0) {
      for (const std::string& text : bar[item].texts) q.queue.playMusic(text);
      for (int length : lengths[item]) {
        expectedUnits.push_back(units);
        units += length;
      }
      item = (item + 1) % bar.size();
    }
    NoteOnset onset;
    while (q.queue.takeNoteStart(onset)) fromRing.push_back(onset);
    sim.ports().waiter->wait(0.001);
    sim.ports().waiter->onPass();
  }
  const std::vector<NoteOnset>& onsets = sim.onsets();
  ASSERT_GT(onsets.size(), 35000u);
  // The expected starts are noted when an item is queued, so they may be ahead of those rendered.
  ASSERT_LE(onsets.size(), expectedUnits.size());
  const std::uint64_t runStart = onsets[0].frame;
  EXPECT_EQ(runStart, 0u);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < onsets.size(); ++i) {
    const std::int64_t exactTimes34 = expectedUnits[i] * 1500;  // 34 times the frame offset
    // Adding half of 34 rounds to the nearest frame. The second note starts at 16 units: 24000 /
    // 34 is 705.88, and 24017 / 34 gives 706.
    const std::uint64_t expected = static_cast<std::uint64_t>((exactTimes34 + 17) / 34);
    EXPECT_EQ(onsets[i].index, i);
    if (onsets[i].frame - runStart != expected && ++wrong < 5) {
      ADD_FAILURE() << "note " << i << " at " << onsets[i].frame << ", expected " << expected;
    }
  }
  EXPECT_EQ(wrong, 0u);
  // The hour is 1423 bars of 2.53 s; the last start lies within the last bar.
  EXPECT_GT(onsets.back().frame, 48000u * 3597);
  // The trace ring saw the same starts.
  ASSERT_LE(fromRing.size(), onsets.size());
  // At most one start may be missing: the loop ends after a wait, and a note begun in that last
  // wait is not taken from the ring.
  EXPECT_GT(fromRing.size() + 2, onsets.size());
  for (std::size_t i = 0; i < fromRing.size(); ++i) {
    ASSERT_EQ(fromRing[i].index, onsets[i].index);
    ASSERT_EQ(fromRing[i].frame, onsets[i].frame);
  }
}

TEST(SimulatedHost, TempoChangesEveryBeatStillStartEveryNoteExactly) {
  SimulatedHost sim;
  QueueOnHost q(sim);
  const int tempi[] = {100, 101, 255, 32, 255, 101};
  // Exact sums over a common denominator: a unit at tempo T lasts 11250 / T frames.
  const std::int64_t common = 4120800;  // lcm(100, 101, 255, 32)
  std::vector<__int128> expectedTimesCommon;
  __int128 sum = 0;
  std::size_t beat = 0;
  while (sim.now() < 600.0) {
    if (q.queue.queuedNotes() == 0) {
      const int tempo = tempi[beat % 6];
      // Five beats against six tempi give 30 pairings before they repeat. The sixth item, a rest
      // without a click, is left out.
      const QueueItem item = barItems(tempo)[beat % 5];
      for (const std::string& text : item.texts) q.queue.playMusic(text);
      for (int length : noteLengths(item)) {
        expectedTimesCommon.push_back(sum);
        // Kept as frames times the common denominator, so nothing is rounded yet: 16 units at
        // tempo 100 are 1800 frames, stored as 1800 * 4120800.
        sum += static_cast<__int128>(11250) * length * (common / tempo);
      }
      ++beat;
    }
    NoteOnset onset;
    while (q.queue.takeNoteStart(onset)) {
    }
    sim.ports().waiter->wait(0.001);
  }
  const std::vector<NoteOnset>& onsets = sim.onsets();
  ASSERT_GT(onsets.size(), 1000u);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < onsets.size(); ++i) {
    const auto expected =
        static_cast<std::uint64_t>((2 * expectedTimesCommon[i] + common) / (2 * common));
    if (onsets[i].frame != expected && ++wrong < 5) {
      ADD_FAILURE() << "note " << i << " at " << onsets[i].frame << ", expected " << expected;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(SimulatedHost, WaitEndsAtTheNextKeyTheNextNoteStartOrTheLimit) {
  SimulatedHost sim;
  Waiter& waiter = *sim.ports().waiter;
  waiter.wait(0.5);
  EXPECT_DOUBLE_EQ(sim.now(), 0.5);  // nothing scripted, nothing queued: the whole limit
  // The time is a moment on the virtual clock, not a delay from now.
  sim.scriptKey(0.75, {'a', 30});
  waiter.wait(1.0);
  EXPECT_DOUBLE_EQ(sim.now(), 0.75);
  waiter.wait(1.0);  // the key has arrived and waits to be read
  EXPECT_DOUBLE_EQ(sim.now(), 0.75);
  KeyStroke key;
  ASSERT_TRUE(sim.ports().keys->poll(key));
  EXPECT_EQ(key.character, 'a');
  EXPECT_FALSE(sim.ports().keys->poll(key));

  QueueOnHost q(sim);
  q.queue.playMusic("T120C64C64");  // 1500 frames each
  const std::uint64_t first = sim.framesRendered();
  waiter.wait(1.0);
  // The wait ends once the frame that starts the note is rendered, hence one frame more. The
  // second note starts 1500 frames later, which makes 1501.
  EXPECT_EQ(sim.framesRendered(), first + 1);
  EXPECT_EQ(q.queue.queuedNotes(), 1);
  waiter.wait(1.0);
  EXPECT_EQ(sim.framesRendered(), first + 1501);
  EXPECT_EQ(q.queue.queuedNotes(), 0);
  EXPECT_EQ(sim.onsets(), (std::vector<NoteOnset>{{0, first}, {1, first + 1500}}));
  EXPECT_EQ(sim.wakes(), 2);
  const double before = sim.now();
  // The second note ends within this wait, but only a start would cut it short, so the whole limit
  // passes.
  waiter.wait(0.25);
  EXPECT_DOUBLE_EQ(sim.now(), before + 0.25);
}

TEST(SimulatedHost, AdvanceRendersTheSpeakerUpToTheNewFrame) {
  SimulatedHost sim(8000);
  QueueOnHost q(sim);
  q.queue.playMusic("T60O1C64P4");  // 1/64 of 4 s = 500 frames at 8 kHz, then 8000
  sim.advance(0.05);
  EXPECT_EQ(sim.framesRendered(), 400u);
  EXPECT_EQ(sim.audibleFrames(), 400u);
  EXPECT_EQ(q.queue.queuedNotes(), 1);
  sim.advance(1.0);
  EXPECT_EQ(sim.framesRendered(), 8400u);
  // The 1.05 s make 8400 frames, of which the pause's 7900 so far are silent.
  EXPECT_EQ(sim.audibleFrames(), 500u);
  EXPECT_EQ(sim.onsets(), (std::vector<NoteOnset>{{0, 0}, {1, 500}}));
}

TEST(SimulatedHost, PassCostIsChargedAtTheEndOfEachPass) {
  SimulatedHost sim;
  sim.setPassCost(0.004);
  for (int i = 0; i < 5; ++i) sim.ports().waiter->onPass();
  EXPECT_NEAR(sim.now(), 0.02, 1e-12);
}

TEST(SimulatedHost, ScriptedTextArrivesAsUsKeyboardKeys) {
  // A scan code names the key, not the character: q and Q share 16, '+' is the key of '=' and '*'
  // that of 8. Ctrl-C and Ctrl-P keep the codes of C and P.
  const struct {
    char c;
    int character, scan;
  } keys[] = {{'1', '1', 2},   {'0', '0', 11}, {'-', '-', 12}, {'q', 'q', 16}, {'Q', 'Q', 16},
              {'p', 'p', 25},  {'a', 'a', 30}, {'l', 'l', 38}, {'z', 'z', 44}, {'m', 'm', 50},
              {'R', 'R', 19},  {' ', ' ', 57}, {'\r', 13, 28}, {'\b', 8, 14},  {'\x1b', 27, 1},
              {'+', '+', 13},  {'*', '*', 9},  {'/', '/', 53}, {'.', '.', 52}, {'\x03', 3, 46},
              {'\x10', 16, 25}};
  for (const auto& k : keys) {
    SCOPED_TRACE(static_cast<int>(k.c));
    const KeyStroke key = SimulatedHost::keyFor(k.c);
    EXPECT_EQ(key.character, k.character);
    EXPECT_EQ(key.scan, k.scan);
  }
  SimulatedHost sim;
  sim.scriptText(1.0, "-4 4\r");
  KeyStroke key;
  EXPECT_FALSE(sim.ports().keys->poll(key));
  sim.advance(1.0);
  std::string typed;
  while (sim.ports().keys->poll(key)) typed += static_cast<char>(key.character);
  EXPECT_EQ(typed, "-4 4\r");
}

TEST(SimulatedHost, LocalTimeRunsOnAcrossMidnightAndTheYearEnd) {
  SimulatedHost sim(48000, LocalTime{86399.5, 2026, 12, 31, 23, 59, 59});
  LocalTime t = sim.ports().time->localTime();
  EXPECT_DOUBLE_EQ(t.secondsSinceMidnight, 86399.5);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.second, 59);
  sim.advance(0.75);
  t = sim.ports().time->localTime();
  EXPECT_NEAR(t.secondsSinceMidnight, 0.25, 1e-9);
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  // From 1 January, 58 days lead to 28 February, and 3723 s are 1 h 2 min 3 s.
  sim.advance(86400.0 * 58 + 3723.0);
  t = sim.ports().time->localTime();
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 28);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.minute, 2);
  EXPECT_EQ(t.second, 3);
  // This clock counts from the start of the run and does not turn back at midnight.
  EXPECT_NEAR(sim.ports().time->monotonicSeconds(), 0.75 + 86400.0 * 58 + 3723.0, 1e-6);
}

TEST(SimulatedHost, DisplayKeepsTheLastScreenBellsAndNotices) {
  SimulatedHost sim;
  std::vector<std::uint16_t> cells(25 * 40, 0x0720);
  cells[0] = 0x1F41;  // 'A', white on blue
  ScreenView view;
  view.columns = 40;
  view.cells = cells.data();
  view.cursorRow = 3;
  sim.ports().display->present(view);
  cells[0] = 0;  // the host keeps its own copy
  EXPECT_EQ(sim.presents(), 1);
  // Rows and columns count from 1, so (25, 40) is the last cell.
  EXPECT_EQ(sim.lastCell(1, 1), 0x1F41);
  EXPECT_EQ(sim.lastCell(25, 40), 0x0720);
  EXPECT_EQ(sim.lastView().cursorRow, 3);
  sim.ports().display->bell();
  sim.ports().display->bell();
  sim.ports().display->hostNotice("no sound");
  EXPECT_EQ(sim.bells(), 2);
  EXPECT_EQ(sim.hostNotices(), std::vector<std::string>{"no sound"});
}

TEST(SimulatedHost, ABrokenAudioDeviceRendersNothingMore) {
  SimulatedHost sim;
  QueueOnHost q(sim);
  q.queue.playMusic("T120C64C64");
  sim.advance(0.01);
  EXPECT_FALSE(sim.ports().audio->failed());
  sim.failAudio();
  EXPECT_TRUE(sim.ports().audio->failed());
  // At 0.01 s only 480 of the first note's 1500 frames were rendered. Time still passes after the
  // failure, but the second note stays queued.
  sim.advance(1.0);
  EXPECT_EQ(sim.onsets().size(), 1u);
  EXPECT_EQ(q.queue.queuedNotes(), 1);
}

TEST(SimulatedHost, TraceLinesCarryTheVirtualTimeInMicroseconds) {
  SimulatedHost sim;
  sim.advance(1.5);
  sim.ports().trace->event("beat-step", "3");
  EXPECT_EQ(sim.traceLines(), std::vector<std::string>{"1500000\tbeat-step\t3"});
}

}  // namespace
}  // namespace rhythmate::host
