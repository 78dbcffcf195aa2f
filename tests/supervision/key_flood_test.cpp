// Key floods during a run, in whole sessions on the simulated host: thousands of keys pasted
// at once, a stream of keys faster than the program takes them, and a key held down for a
// minute. The beat must go on exactly as without them, nothing may pile up, and the
// overflow warning and the release request come and go as the keyboard guard says.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frame/main_loop.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

constexpr const char* kTilt = "T I L T keyboard buffer overflow T I L T";
constexpr const char* kRelease = " Yeah, yeah, ENOUGH!  Release that key! ";
// Letters that are no command: each is a false key.
constexpr std::string_view kFalseKeys = "cdefghijklmnopquvwxyz";
// Each main-loop pass costs this much virtual time, as on a modest processor.
constexpr double kPassCost = 0.0003;
constexpr double kRunStart = 1.0;

// A 4/4 bar at tempo 120 started at kRunStart; what happens in every pass is watched.
class FloodSession : public Session {
 public:
  FloodSession() {
    sim.setPassCost(kPassCost);
    enter("4 4 4 4");
    runUntil(kRunStart);
    tap(' ', 0);
  }

  // Runs passes until the time, noting the largest counts and what row 25 showed.
  void watchUntil(double until, const std::function<void()>& eachPass = {}) {
    while (sim.now() < until) {
      mainLoopPass(ctx);
      maxWaiting = std::max(maxWaiting, pc.keyboard().waiting());
      maxQueued = std::max(maxQueued, pc.music().queuedNotes());
      maxCollected = std::max(maxCollected, ctx.guard.collectedCount);
      const std::string line = messageLine();
      if (line == kTilt) {
        if (tiltFrom < 0) tiltFrom = sim.now();
        tiltUntil = sim.now();
        tiltBlinking = tiltBlinking && blinkAt(0, 25, 1);
      }
      if (line == kRelease && releaseFrom < 0) releaseFrom = sim.now();
      if (eachPass) eachPass();
    }
  }
  std::string messageLine() const { return textAt(0, 25, 1, 40); }
  std::string heldMark() const { return textAt(0, 1, 40, 1); }
  std::vector<std::uint64_t> onsetFrames() const {
    std::vector<std::uint64_t> frames;
    for (const NoteOnset& onset : sim.onsets()) frames.push_back(onset.frame);
    return frames;
  }

  int maxWaiting = 0;
  int maxQueued = 0;
  int maxCollected = 0;
  double tiltFrom = -1;
  double tiltUntil = -1;
  bool tiltBlinking = true;
  double releaseFrom = -1;
};

// The same run without any key: where every note must begin.
std::vector<std::uint64_t> quietOnsets(double until, int* maxQueued = nullptr) {
  FloodSession quiet;
  quiet.watchUntil(until);
  if (maxQueued != nullptr) *maxQueued = quiet.maxQueued;
  return quiet.onsetFrames();
}

void expectSameBeat(const FloodSession& s, const std::vector<std::uint64_t>& quiet) {
  const std::vector<std::uint64_t> onsets = s.onsetFrames();
  ASSERT_EQ(onsets.size(), quiet.size());
  for (std::size_t i = 0; i < onsets.size(); ++i) {
    ASSERT_EQ(onsets[i], quiet[i]) << "note " << i << " moved";
  }
  EXPECT_EQ(s.ctx.engine.runState, RunState::Run);
  EXPECT_EQ(s.ctx.tempo.tempo, 120);
}

TEST(KeyFlood, ThousandsOfKeysPastedAtOnce) {
  const double end = 12;
  int quietMaxQueued = 0;
  const std::vector<std::uint64_t> quiet = quietOnsets(end, &quietMaxQueued);

  FloodSession s;
  s.watchUntil(3);
  const int bellsBefore = s.sim.bells();
  // 3000 different false keys, then 3000 of one key, each batch arriving at one moment.
  for (int i = 0; i < 3000; ++i) {
    s.sim.scriptKey(3.2, host::SimulatedHost::keyFor(kFalseKeys[i % kFalseKeys.size()]));
  }
  for (int i = 0; i < 3000; ++i) s.sim.scriptKey(6.2, host::SimulatedHost::keyFor('x'));
  s.watchUntil(3.25);
  // The keyboard buffer took 15; the rest were refused with a beep, not kept.
  EXPECT_EQ(s.sim.bells() - bellsBefore, 3000 - 15);
  EXPECT_GE(s.tiltFrom, 3.2);
  EXPECT_TRUE(s.tiltBlinking);

  s.watchUntil(6);
  EXPECT_NE(s.messageLine(), kTilt) << "the warning went once the buffer had drained";
  EXPECT_LT(s.tiltUntil, 3.3);
  EXPECT_EQ(s.pc.keyboard().waiting(), 0);

  // Identical keys are drained in one pass as one key with its count: the warning is
  // cleared within that pass, and the one false key report takes the line.
  s.watchUntil(6.25);
  EXPECT_EQ(s.pc.keyboard().waiting(), 0);
  EXPECT_EQ(s.messageLine(), "************** False key! **************");
  s.watchUntil(end);
  EXPECT_EQ(s.sim.bells() - bellsBefore, 2 * (3000 - 15));
  EXPECT_LT(s.tiltUntil, 3.3);

  EXPECT_LE(s.maxWaiting, 15);
  EXPECT_LE(s.maxQueued, quietMaxQueued);
  EXPECT_LE(s.maxCollected, 15);
  expectSameBeat(s, quiet);
}

// Keys arriving faster than the program takes them, for over a second (a long paste read as
// it comes): the buffer stays full, the warning stays up, and it goes once the stream stops
// and the buffer drains.
TEST(KeyFlood, AStreamOfKeysFasterThanThePasses) {
  const double end = 8;
  int quietMaxQueued = 0;
  const std::vector<std::uint64_t> quiet = quietOnsets(end, &quietMaxQueued);

  FloodSession s;
  s.watchUntil(3);
  const int bellsBefore = s.sim.bells();
  int keys = 0;
  for (double at = 3.0; at < 4.2; at += 0.0001, ++keys) {
    s.sim.scriptKey(at, host::SimulatedHost::keyFor(kFalseKeys[keys % kFalseKeys.size()]));
  }
  bool tiltShownThroughout = true;
  s.watchUntil(4.2, [&] {
    if (s.sim.now() > 3.01 && s.messageLine() != kTilt) tiltShownThroughout = false;
  });
  EXPECT_TRUE(tiltShownThroughout);
  EXPECT_EQ(s.maxWaiting, 15);
  s.watchUntil(end);
  EXPECT_NE(s.messageLine(), kTilt);
  EXPECT_LT(s.tiltUntil, 4.25);
  // Most of the stream was refused at the buffer, one beep each.
  EXPECT_GT(s.sim.bells() - bellsBefore, keys / 2);

  EXPECT_LE(s.maxWaiting, 15);
  EXPECT_LE(s.maxQueued, quietMaxQueued);
  expectSameBeat(s, quiet);
}

// A false key held for a minute: typematic repeats every 1/30 s after half a second.
TEST(KeyFlood, AKeyHeldForAMinute) {
  const double press = 2;
  const double release = press + 60;
  const double end = release + 3;
  int quietMaxQueued = 0;
  const std::vector<std::uint64_t> quiet = quietOnsets(end, &quietMaxQueued);

  FloodSession s;
  s.watchUntil(press);
  s.sim.scriptKey(press, host::SimulatedHost::keyFor('x'));
  for (double at = press + 0.5; at < release; at += 1.0 / 30) {
    s.sim.scriptKey(at, host::SimulatedHost::keyFor('x'));
  }
  s.watchUntil(press + 0.6);
  EXPECT_EQ(s.heldMark(), "■") << "running on the Main page with live statistics";
  EXPECT_NE(s.ctx.guard.heldEpisode, 0);

  // The single press ended its own episode in the typematic delay; the held key's episode
  // began with the first repeat.
  const double firstRepeat = press + 0.5;
  s.watchUntil(firstRepeat + 14.95);
  EXPECT_LT(s.releaseFrom, 0) << "not before 15 seconds";
  s.watchUntil(firstRepeat + 15.1);
  EXPECT_GE(s.releaseFrom, firstRepeat + 15 - 0.004) << "to the clock's 1/256 s at noon";
  EXPECT_EQ(s.messageLine(), kRelease);
  EXPECT_EQ(s.presetAt(0, 25, 1), -2);

  // Nothing else takes the line while the key is held: not even its own false key reports.
  bool releaseKept = true;
  s.watchUntil(release, [&] {
    if (s.messageLine() != kRelease || s.heldMark() != "■") releaseKept = false;
  });
  EXPECT_TRUE(releaseKept);

  // Let go: the mark and the request go within about 0.11 s.
  s.watchUntil(release + 0.15);
  EXPECT_EQ(s.heldMark(), " ");
  EXPECT_EQ(s.ctx.guard.heldEpisode, 0);
  EXPECT_NE(s.messageLine(), kRelease);

  s.watchUntil(end);
  EXPECT_LT(s.tiltFrom, 0) << "a held key never fills the buffer";
  EXPECT_LE(s.maxWaiting, 2);
  EXPECT_LE(s.maxQueued, quietMaxQueued);
  expectSameBeat(s, quiet);
}

}  // namespace
}  // namespace rhythmate::testing
