#include "host/sound/stream_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/sound/speaker_pacer.h"

namespace rhythmate::host {
namespace {

constexpr unsigned kRate = 48000;
constexpr std::int64_t kMillisecond = 1000000;
constexpr std::int64_t kSecond = 1000 * kMillisecond;
constexpr std::int64_t kLead = kRate / 200;   // 5 ms
constexpr std::int64_t kGuard = kRate / 400;  // 2.5 ms

// "1 1 1 1" at 255: a click of 40 frames every sixteenth, its onsets on the exact grid.
class ClickTrack : public SampleSource {
 public:
  static constexpr double kSpacing = kRate * 15.0 / 255.0;
  static constexpr std::uint64_t kClick = 40;

  static std::uint64_t onset(std::uint64_t k) {
    return static_cast<std::uint64_t>(std::llround(static_cast<double>(k) * kSpacing));
  }
  void render(float* out, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i, ++frame_) {
      while (onset(next_) + kClick <= frame_) ++next_;
      out[i] = frame_ >= onset(next_) ? 0.5f : 0.0f;
    }
  }
  std::uint64_t framesToNextOnset() const override {
    std::uint64_t k = next_;
    while (onset(k) < frame_) ++k;
    return onset(k) - frame_;
  }
  std::uint64_t framesSounding() const override {
    const std::uint64_t start = onset(next_);
    return frame_ >= start && frame_ < start + kClick ? start + kClick - frame_ : 0;
  }

 private:
  std::uint64_t frame_ = 0;
  std::uint64_t next_ = 0;
};

// A sound server's place heard: at its own rate (off the steady clock by `ppm`), skipping
// `skipFrames` ahead at `skipAt` (an underrun that the server filled with silence), or
// stopping at `pauseAt` for `pauseFor` and then playing on from where it stopped.
struct Server {
  double ppm = 0;
  std::int64_t skipAt = -1;
  std::int64_t skipFrames = 0;
  std::int64_t pauseAt = -1;
  std::int64_t pauseFor = 0;

  std::int64_t readPlace(std::int64_t now) const {
    std::int64_t played = now;
    if (pauseAt >= 0 && now >= pauseAt) played -= std::min(now - pauseAt, pauseFor);
    const double frames = static_cast<double>(played) * 1e-9 * kRate * (1 + ppm * 1e-6);
    return static_cast<std::int64_t>(frames) + (skipAt >= 0 && now >= skipAt ? skipFrames : 0);
  }
};

// Writes the speaker's clicks where the grid places them, as the stream does; keeps each
// click's place, and the clicks cut for coming too late.
class Stream : public SpeakerPacer::Output {
 public:
  Stream(StreamGrid& grid, const Server& server) : grid_(grid), server_(server) {}
  bool accept(const float* samples, std::size_t frames, std::uint64_t firstFrame) override {
    for (std::size_t i = 0; i < frames; ++i) {
      const bool sounds = samples[i] != 0.0f;
      if (sounds && !sounding_) {
        const std::uint64_t frame = firstFrame + i;
        const std::int64_t place = grid_.placeOf(frame);
        if (grid_.passed(place, now)) {
          cut.push_back(frame);
        } else if (place <= server_.readPlace(now)) {
          ++lost;  // written where the server has read already: never heard
        } else {
          places.push_back(place);
          frames_.push_back(frame);
        }
      }
      sounding_ = sounds;
    }
    return true;
  }

  std::int64_t now = 0;
  std::vector<std::int64_t> places;
  std::vector<std::uint64_t> cut;
  int lost = 0;
  const std::vector<std::uint64_t>& onsetFrames() const { return frames_; }

 private:
  StreamGrid& grid_;
  const Server& server_;
  bool sounding_ = false;
  std::vector<std::uint64_t> frames_;
};

struct Take {
  std::vector<std::int64_t> places;
  std::vector<std::uint64_t> onsetFrames;
  std::vector<std::uint64_t> cut;
  int lost = 0;
  std::uint64_t onsetsRendered = 0;  // the track's onsets in the frames rendered
  struct Jump {
    std::int64_t at;
    std::int64_t frames;
  };
  std::vector<Jump> jumps;
  double worstPaceMs = 0;  // after the first report: the frame due now against read + lead
};

// Plays `seconds` of the click track into a stream read by `server`: the pacer wakes when
// it asks (or later by `lateBy`), and the server reports the place heard once a second,
// each report off by up to `noise` frames.
Take play(const Server& server, double seconds, std::int64_t lateBy = 0, std::int64_t noise = 3) {
  StreamGrid grid(kRate, kLead, kGuard);
  SpeakerPacer pacer(kRate, kRate / 2);
  ClickTrack track;
  Stream stream(grid, server);
  Take take;
  std::int64_t now = 10 * kMillisecond;
  grid.report(server.readPlace(now), now, true);
  pacer.restart(now);
  grid.anchor(now, now);
  std::int64_t nextReport = now + kSecond;
  int reports = 0;
  const auto end = static_cast<std::int64_t>(seconds * 1e9);
  while (now < end) {
    stream.now = now;
    pacer.advance(track, stream, now, -1);
    if (now >= nextReport) {
      const std::int64_t off = (reports % 3 - 1) * noise;
      grid.report(server.readPlace(now) + off, now, true);
      ++reports;
      const StreamGrid::Steer steer = grid.steer(now, pacer.origin());
      if (steer.jump) take.jumps.push_back({now, steer.frames});
      pacer.shiftOrigin(steer.originShift);
      // As the stream does: a report that could not tell where the server plays is asked
      // again soon.
      nextReport = grid.unsettled() ? now + 20 * kMillisecond : nextReport + kSecond;
      if (reports > 1 && !steer.jump) {
        const auto due = static_cast<std::int64_t>(
            std::floor(static_cast<double>(now - pacer.origin()) * 1e-9 * kRate));
        const double pace =
            static_cast<double>(grid.placeOf(0) + due - (server.readPlace(now) + kLead)) / kRate *
            1000;
        take.worstPaceMs = std::max(take.worstPaceMs, std::abs(pace));
      }
      continue;
    }
    const std::int64_t wake = pacer.wakeAt() < 0 ? now : pacer.wakeAt();
    now = std::max(now + 1000, std::min(wake, nextReport)) + lateBy;
  }
  take.places = stream.places;
  take.onsetFrames = stream.onsetFrames();
  take.cut = stream.cut;
  take.lost = stream.lost;
  while (ClickTrack::onset(take.onsetsRendered) < pacer.rendered()) ++take.onsetsRendered;
  return take;
}

// Every click written lies exactly on the grid: its place counted from the first click is
// the track's own onset frame counted from the first.
void expectOnTheGrid(const Take& take) {
  ASSERT_FALSE(take.places.empty());
  for (std::size_t i = 0; i < take.places.size(); ++i) {
    ASSERT_EQ(take.places[i] - take.places[0],
              static_cast<std::int64_t>(take.onsetFrames[i] - take.onsetFrames[0]))
        << "click " << i;
  }
}

TEST(StreamGrid, ADriftingSinkNeverMovesAClickAndThePacingFollowsIt) {
  // Ten minutes at 255 against a sink 300 ppm fast or slow (a null sink at 44.1 kHz runs
  // about 170 ppm fast): placing the clicks by the reports would move them a millisecond at
  // a time to follow such a drift.
  for (const double ppm : {-300.0, 0.0, 300.0}) {
    SCOPED_TRACE(ppm);
    const Take take = play(Server{ppm}, 600);
    expectOnTheGrid(take);
    EXPECT_TRUE(take.cut.empty());
    EXPECT_EQ(take.lost, 0);
    EXPECT_TRUE(take.jumps.empty());
    // Every sixteenth rendered is heard: 10 200 in ten minutes of the sink's own clock.
    EXPECT_EQ(take.places.size(), take.onsetsRendered);
    EXPECT_NEAR(static_cast<double>(take.onsetsRendered), 10200 * (1 + ppm * 1e-6), 2);
    // The notes begin for the program within half a millisecond of their place's lead: the
    // room between the write margin and the guard.
    EXPECT_LT(take.worstPaceMs, 0.5);
  }
}

TEST(StreamGrid, AServerThatSkipsAheadCutsWhatItSkippedAndKeepsTheGrid) {
  Server server;
  server.skipAt = 20 * kSecond + 300 * kMillisecond;
  server.skipFrames = kRate / 5;  // 200 ms of the stream read as silence at once
  const Take take = play(server, 40);
  expectOnTheGrid(take);
  ASSERT_EQ(take.jumps.size(), 1u);
  // The server is ahead: the frame due now lay 200 ms behind its read place.
  EXPECT_NEAR(static_cast<double>(take.jumps[0].frames), -static_cast<double>(kRate) / 5, 12);
  // Until the next report tells of the skip, clicks go where the server has read already;
  // from then on the sixteenths of the skipped stretch are cut, never heard late, and the
  // rest of the take is heard.
  EXPECT_GT(take.lost, 0);
  EXPECT_FALSE(take.cut.empty());
  EXPECT_EQ(take.places.size() + take.cut.size() + static_cast<std::size_t>(take.lost),
            take.onsetsRendered);
}

// A server that stops for three seconds (stopped, or hung) and then plays on from where it
// was: while it stands still the pacing keeps the steady clock, so the program's beat goes on
// (a device that stays stalled is replaced by the device sink); once it plays again the
// pacing follows it within a few quick reports, and every click stays on the grid.
TEST(StreamGrid, AServerThatStopsIsFollowedOnlyOnceItPlaysAgain) {
  Server server;
  server.pauseAt = 10 * kSecond + 500 * kMillisecond;
  server.pauseFor = 3 * kSecond;
  const Take take = play(server, 30);
  expectOnTheGrid(take);
  ASSERT_EQ(take.jumps.size(), 1u);
  EXPECT_NEAR(static_cast<double>(take.jumps[0].frames), 3.0 * kRate, 12);
  EXPECT_GE(take.jumps[0].at, server.pauseAt + server.pauseFor);
  EXPECT_LE(take.jumps[0].at, server.pauseAt + server.pauseFor + 100 * kMillisecond);
  EXPECT_TRUE(take.cut.empty());
  EXPECT_EQ(take.lost, 0);
}

TEST(StreamGrid, AWriteTooLateForItsPlaceIsCutNotShifted) {
  // The pacer wakes 4 ms after each note is due: with a 5 ms lead and the server taking
  // 2.5 ms ahead of its report, every click after the first (rendered at the start) is too
  // late for its place.
  const Take late = play(Server{}, 5, 4 * kMillisecond);
  EXPECT_EQ(late.places.size(), 1u);
  EXPECT_EQ(late.cut.size(), late.onsetsRendered - 1);
  EXPECT_EQ(late.lost, 0);
  // 1 ms late still fits.
  const Take inTime = play(Server{}, 5, kMillisecond);
  EXPECT_TRUE(inTime.cut.empty());
  EXPECT_EQ(inTime.lost, 0);
  expectOnTheGrid(inTime);
}

}  // namespace
}  // namespace rhythmate::host
