#include "host/sound/stream_lead.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace rhythmate::host {
namespace {

constexpr std::int64_t kMillisecond = 1000000;
using State = StreamLead::State;

TEST(StreamLead, ARunsFirstNoteGoesQuicklyAndTheRestSteadily) {
  StreamLead lead(StreamLead::kQuickSinkSeconds);
  EXPECT_EQ(lead.state(), State::Quick);
  EXPECT_DOUBLE_EQ(lead.leadSinkSeconds() + lead.leastMarginSeconds(), 0.004);
  EXPECT_DOUBLE_EQ(lead.askedSinkSeconds(), StreamLead::kQuickSinkSeconds);

  EXPECT_TRUE(lead.noteWritten());
  EXPECT_EQ(lead.state(), State::Steady);
  EXPECT_DOUBLE_EQ(lead.askedSinkSeconds(), StreamLead::kSteadySinkSeconds);
  EXPECT_DOUBLE_EQ(lead.guardSinkSeconds(), StreamLead::kSteadySinkSeconds);
  EXPECT_DOUBLE_EQ(lead.leastMarginSeconds(), StreamLead::kSteadyMarginSeconds);
  // Every further note of the run leaves it as it is: nothing more is asked of the server.
  EXPECT_FALSE(lead.noteWritten());
  EXPECT_EQ(lead.state(), State::Steady);
}

TEST(StreamLead, ASinkThatTakesMoreThanAskedLengthensTheLeadToMatch) {
  StreamLead lead(0.005);  // a sink whose short buffer is longer than asked
  EXPECT_DOUBLE_EQ(lead.leadSinkSeconds(), 0.005);
  lead.noteWritten();
  lead.bufferTaken(0, 0.025);
  EXPECT_DOUBLE_EQ(lead.leadSinkSeconds(), 0.025);
  EXPECT_DOUBLE_EQ(lead.guardSinkSeconds(), 0.025);
  // Taken for less than asked it is never counted short.
  StreamLead other(StreamLead::kQuickSinkSeconds);
  other.noteWritten();
  other.bufferTaken(0, 0.001);
  EXPECT_DOUBLE_EQ(other.leadSinkSeconds(), StreamLead::kSteadySinkSeconds);
}

// Back at rest, the lead stays long until the sink has taken the short buffer and played out
// the long piece it took before: a click placed by the short lead earlier could land where
// the sink has read already.
TEST(StreamLead, ShortensOnlyOnceTheSinksLongPieceHasPlayedOut) {
  StreamLead lead(StreamLead::kQuickSinkSeconds);
  lead.noteWritten();
  lead.bufferTaken(0, StreamLead::kSteadySinkSeconds);
  EXPECT_TRUE(lead.atRest());
  EXPECT_EQ(lead.state(), State::Draining);
  EXPECT_DOUBLE_EQ(lead.askedSinkSeconds(), StreamLead::kQuickSinkSeconds);
  EXPECT_DOUBLE_EQ(lead.leadSinkSeconds(), StreamLead::kSteadySinkSeconds);
  EXPECT_DOUBLE_EQ(lead.leastMarginSeconds(), StreamLead::kQuickMarginSeconds);
  EXPECT_EQ(lead.settleAt(), -1);
  EXPECT_FALSE(lead.settle(1000 * kMillisecond));  // not taken yet: no end known

  const std::int64_t taken = 500 * kMillisecond;
  lead.bufferTaken(taken, StreamLead::kQuickSinkSeconds);
  const std::int64_t played =
      taken + static_cast<std::int64_t>(
                  (StreamLead::kSteadySinkSeconds + StreamLead::kDrainExtraSeconds) * 1e9);
  EXPECT_EQ(lead.settleAt(), played);
  EXPECT_FALSE(lead.settle(played - 1));
  EXPECT_TRUE(lead.settle(played));
  EXPECT_EQ(lead.state(), State::Quick);
  EXPECT_DOUBLE_EQ(lead.leadSinkSeconds(), StreamLead::kQuickSinkSeconds);
  EXPECT_EQ(lead.settleAt(), -1);
  EXPECT_FALSE(lead.settle(played + kMillisecond));
}

TEST(StreamLead, ARunBeginningWhileDrainingGoesSteadilyAgainAndNeverSettles) {
  StreamLead lead(StreamLead::kQuickSinkSeconds);
  lead.noteWritten();
  lead.atRest();
  lead.bufferTaken(0, StreamLead::kQuickSinkSeconds);
  ASSERT_GE(lead.settleAt(), 0);
  EXPECT_TRUE(lead.noteWritten());  // the long buffer is asked for again
  EXPECT_EQ(lead.state(), State::Steady);
  EXPECT_EQ(lead.settleAt(), -1);
  EXPECT_FALSE(lead.settle(std::int64_t{10} * 1000 * kMillisecond));
  EXPECT_DOUBLE_EQ(lead.leadSinkSeconds(), StreamLead::kSteadySinkSeconds);
}

TEST(StreamLead, AResetIsQuickWhateverItWas) {
  for (int steps = 0; steps < 3; ++steps) {
    StreamLead lead(StreamLead::kQuickSinkSeconds);
    if (steps >= 1) lead.noteWritten();
    if (steps >= 2) lead.atRest();
    lead.reset();
    EXPECT_EQ(lead.state(), State::Quick) << steps;
    EXPECT_EQ(lead.settleAt(), -1) << steps;
    EXPECT_FALSE(lead.atRest()) << steps;  // nothing to ask: it is quick already
  }
}

}  // namespace
}  // namespace rhythmate::host
