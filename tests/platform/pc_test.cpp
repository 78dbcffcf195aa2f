/*
 * Runs a Pc against a simulated host, so that keys, sound, display and clock follow a script and
 * outcomes can be checked exactly. Scripted keys reach the program, due handlers run and sink
 * failures are noticed when checkPoint is called, while idleWait moves the simulated time on to
 * the next deadline, key or note start. The shown page goes out at endPass. The PcSound tests put
 * their own audio sink into the host's ports before the Pc is built, to follow how one that can't
 * open or fails later gives way to the silent one.
 */
#include "platform/pc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/simulated_host.h"
#include "platform/scan_codes.h"
#include "support/bounded_wait.h"

namespace rhythmate {
namespace {

using host::SimulatedHost;

class PcTest : public ::testing::Test {
 protected:
  // Declared before pc, because pc is built from its ports and must be destroyed first.
  SimulatedHost sim;
  Pc pc{sim.ports(), AdapterKind::Pages40};
};

TEST_F(PcTest, KeysReachTheKeyboardBufferAtACheckPoint) {
  sim.scriptText(0.0, "a\r");
  sim.scriptKey(0.0, KeyStroke{0, scan::F1});
  EXPECT_EQ(pc.inkey(), "");
  pc.checkPoint();
  EXPECT_EQ(pc.keyboard().waiting(), 3);
  EXPECT_EQ(pc.inkey(), "a");
  EXPECT_EQ(pc.inkey(), "\r");
  // A key without a character arrives as two bytes, zero and the scan code; the list constructor
  // keeps the zero, at which a C string would end.
  EXPECT_EQ(pc.inkey(), std::string({'\0', static_cast<char>(59)}));
  EXPECT_EQ(pc.inkey(), "");
}

TEST_F(PcTest, AFullKeyboardBufferDropsTheKeyWithABell) {
  sim.scriptText(0.0, "abcdefghijklmnopq");  // 17 keys, 15 fit
  pc.checkPoint();
  EXPECT_EQ(pc.keyboard().waiting(), KeyboardBuffer::kMaxWaiting);
  EXPECT_EQ(sim.bells(), 2);
  std::string typed;
  for (std::string key = pc.inkey(); !key.empty(); key = pc.inkey()) typed += key;
  EXPECT_EQ(typed, "abcdefghijklmno");
}

TEST_F(PcTest, IdleWaitSleepsUntilTheEarliestDeadlineOrAKey) {
  pc.dueIn(0.5);
  pc.dueIn(0.25);  // the earliest counts
  EXPECT_NEAR(pc.idleWait().slept, 0.25, 1e-9);
  EXPECT_NEAR(sim.now(), 0.25, 1e-9);
  pc.idleWait();  // a deadline is good for one wait; with none the wait ends within a second
  EXPECT_NEAR(sim.now(), 1.25, 1e-9);
  sim.scriptKey(1.2514, KeyStroke{'x', 45});
  pc.dueIn(0.5);
  pc.idleWait();
  // The key ends the wait 0.0014 s in, well before the deadline at 1.75, and idleWait has already
  // put it in the buffer, so inkey needs no separate check point.
  EXPECT_NEAR(sim.now(), 1.2514, 1e-12);
  EXPECT_EQ(pc.inkey(), "x");
}

TEST_F(PcTest, IdleWaitWakesWhenANoteBegins) {
  pc.music().playMusic("MBT120C64C64");  // 1500 frames each
  pc.idleWait();
  EXPECT_EQ(pc.music().queuedNotes(), 1);
  const std::uint64_t first = sim.onsets().at(0).frame;
  ASSERT_TRUE(testing::stepUntil(
      "the last note to begin", 100, [&] { return pc.music().queuedNotes() == 0; },
      [&] { pc.idleWait(); }));
  // The last note starts 1500 frames after the first, and the wait must end as soon as that one
  // frame is rendered, hence 1501.
  EXPECT_EQ(sim.framesRendered(), first + 1501);
}

TEST_F(PcTest, ADueLowQueueHandlerRunsAtTheNextCheckPoint) {
  int ran = 0;
  pc.music().armQueueLow(2, [&] { ++ran; });
  pc.music().queueLowOn();
  pc.music().playMusic("MBMST255O1C64C64C64");
  // 0.02 s is 960 frames, past the second start at 706 and short of the third at 1412.
  sim.advance(0.02);  // the second note has begun: the count fell from 2 to 1
  EXPECT_EQ(ran, 0);
  pc.checkPoint();
  EXPECT_EQ(ran, 1);
  pc.checkPoint();
  EXPECT_EQ(ran, 1);
}

TEST_F(PcTest, NoteStartsAndScreenFlushesGoToTheTrace) {
  pc.endPass();  // the first screen
  const std::size_t before = sim.traceLines().size();
  pc.music().playMusic("MBT120C64C64");
  sim.advance(0.05);
  pc.checkPoint();
  // Both lines carry the time of the check point, 50000 microseconds, while the last field gives
  // the frame where the note really began: at tempo 120 a 1/64 note lasts 1500 frames.
  const std::vector<std::string> lines(sim.traceLines().begin() + before, sim.traceLines().end());
  EXPECT_EQ(lines,
            (std::vector<std::string>{"50000\tnote-start\t0\t0", "50000\tnote-start\t1\t1500"}));
  pc.text().write("A");
  pc.checkPoint();
  // Taken at the check point (the second screen since start), shown at the pass end: each
  // flush names the picture it shows.
  EXPECT_EQ(sim.traceLines().back(), "50000\tscreen-taken\t2");
  pc.endPass();
  EXPECT_EQ(sim.traceLines().back(), "50000\tscreen-flush\t0\t2");
}

TEST_F(PcTest, TheShownPageGoesToTheDisplayOnceAPassOnlyWhenItChanged) {
  pc.endPass();
  // The first pass shows the page though nothing was written; the passes after it need a change.
  const int first = sim.presents();
  EXPECT_EQ(first, 1);
  pc.endPass();
  EXPECT_EQ(sim.presents(), first);
  pc.text().locate(2, 3);
  pc.text().write("H");
  pc.checkPoint();
  pc.text().write("i");
  pc.checkPoint();
  EXPECT_EQ(sim.presents(), first);
  pc.endPass();  // one flush for the pass, with the latest picture
  EXPECT_EQ(sim.presents(), first + 1);
  EXPECT_EQ(sim.lastCell(2, 3) & 0xFF, 'H');
  EXPECT_EQ(sim.lastCell(2, 4) & 0xFF, 'i');
}

TEST_F(PcTest, ALostSoundDeviceIsReplacedByTheSilentOneWithOneNotice) {
  sim.failAudio();
  pc.checkPoint();
  ASSERT_EQ(sim.hostNotices().size(), 1u);
  EXPECT_NE(sim.hostNotices()[0].find("simulated"), std::string::npos);
  // Pc puts the new sink into the host's own ports, which is why the test can see it here.
  EXPECT_EQ(sim.ports().audio->name(), "none");
  EXPECT_FALSE(sim.ports().audio->failed());
  pc.checkPoint();
  pc.checkPoint();
  EXPECT_EQ(sim.hostNotices().size(), 1u);
}

TEST_F(PcTest, BeepRingsTheDisplayBell) {
  pc.beep();
  EXPECT_EQ(sim.bells(), 1);
}

class NoDevice : public AudioSink {
 public:
  bool open() override { return false; }
  unsigned sampleRate() const override { return 0; }
  void start(SampleSource&) override { ADD_FAILURE() << "started without a device"; }
  void stop() override {}
  bool failed() const override { return false; }
  std::string name() const override { return "card"; }
};

TEST(PcSound, ASinkThatCannotOpenIsReplacedByTheSilentOne) {
  SimulatedHost sim;
  // Must be in place before the Pc is built: the constructor itself opens the sink, replaces it
  // and gives the notice, with no check point needed.
  sim.ports().audio = std::make_unique<NoDevice>();
  Pc pc(sim.ports(), AdapterKind::Pages40);
  EXPECT_EQ(sim.ports().audio->name(), "none");
  // The 0 that NoDevice reports must not become the music queue's rate, since note lengths in
  // frames are worked out from it.
  EXPECT_EQ(pc.music().sampleRate(), 48000u);
  ASSERT_EQ(sim.hostNotices().size(), 1u);
  EXPECT_NE(sim.hostNotices()[0].find("card"), std::string::npos);
}

// A sink that tells of changes to its sound, and fails with a reason when the test says so.
class TalkingSink : public AudioSink {
 public:
  bool open() override { return true; }
  unsigned sampleRate() const override { return 44100; }
  void start(SampleSource&) override {}
  void stop() override {}
  bool failed() const override { return broken; }
  std::string name() const override { return "talking"; }
  std::string failure() const override { return reason; }
  // Hands over one notice at a time, oldest first, and removes it, so none is told twice; an empty
  // string means there are none left.
  std::string takeNotice() override {
    if (notices.empty()) return {};
    std::string first = notices.front();
    notices.erase(notices.begin());
    return first;
  }
  std::vector<std::string> notices;
  bool broken = false;
  std::string reason;
};

TEST(PcSound, WhatTheSinkTellsBecomesHostNoticesInOrderOnce) {
  SimulatedHost sim;
  auto sink = std::make_unique<TalkingSink>();
  // Kept because the move below hands the sink itself to the ports; the reference is good only
  // while they own it.
  TalkingSink& talking = *sink;
  talking.notices = {"Sound: talking", "Sound device lost: playing silently"};
  sim.ports().audio = std::move(sink);
  Pc pc(sim.ports(), AdapterKind::Pages40);
  pc.checkPoint();
  pc.checkPoint();
  EXPECT_EQ(sim.hostNotices(),
            (std::vector<std::string>{"Sound: talking", "Sound device lost: playing silently"}));
}

TEST(PcSound, ASinkThatFailsWithAReasonIsReplacedAndTheReasonShown) {
  SimulatedHost sim;
  auto sink = std::make_unique<TalkingSink>();
  TalkingSink& talking = *sink;
  sim.ports().audio = std::move(sink);
  Pc pc(sim.ports(), AdapterKind::Pages40);
  // The sink opened well and fails only now, so the check point has to do the replacing. After
  // that talking must not be used, as the ports hold another sink.
  talking.broken = true;
  talking.reason = "Cannot write the WAV file w.wav: No space left on device";
  pc.checkPoint();
  EXPECT_EQ(sim.ports().audio->name(), "none");
  EXPECT_EQ(sim.ports().audio->sampleRate(), 44100u);  // the grid goes on at the same rate
  EXPECT_EQ(sim.hostNotices(), std::vector<std::string>{"Cannot write the WAV file w.wav: No "
                                                        "space left on device; playing silently."});
}

}  // namespace
}  // namespace rhythmate
