// The keyboard guard: folding identical keystrokes into one key with a repeat count, the
// overflow warning, and the held-key mark and release request.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/engine_state.h"
#include "platform/scan_codes.h"
#include "supervision/keyboard_guard.h"
#include "support/program_fixture.h"

namespace rhythmate {
namespace {

using testing::ProgramFixture;

constexpr std::uint8_t kMainRowPlusScan = scan::Equals;
constexpr std::uint8_t kKeypadPlusScan = scan::KeypadPlus;

class KeyboardGuardTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so buffer contents, counts and the shown
  // message never carry over from one test to the next.
  ProgramFixture f;

  // A full keyboard buffer refuses the key, which fails the assertion. ASSERT_TRUE returns only
  // from this helper, so the calling test still runs on after such a failure.
  void push(char character, std::uint8_t scan = 30) {
    ASSERT_TRUE(f.pc.keyboard().push({static_cast<std::uint8_t>(character), scan}));
  }
  // Uses the character code as the scan code too, so equal characters always form equal keys and
  // typedKey can rebuild the expected value.
  void pushText(std::string_view text) {
    for (char c : text) push(c, static_cast<std::uint8_t>(c));
  }
  // One pass of the guard as the main loop runs it; returns the key handed over.
  PendingKey pass() {
    // The order matters: the guard first folds waiting keystrokes into its collected key, then the
    // hand-over moves that key into the pending slot if it is free. The other way round, a key
    // pushed just before would arrive one pass late.
    guardKeyboard(f.ctx);
    handOverKey(f.ctx);
    return f.ctx.frame.keys.pendingKey;
  }
  // A key of pushText: its scan code is its character code.
  static PendingKey typedKey(char character) {
    return PendingKey::typed(character, static_cast<unsigned char>(character));
  }
  // Plays the part of the dispatcher. Without it the pending slot stays taken and the next
  // collected key is held back.
  void consume() { f.ctx.frame.keys.pendingKey.clear(); }
  std::string messageRow() { return f.textAt(0, 25, 1, 40); }
  std::string heldMark() { return f.textAt(0, 1, 40, 1); }
};

TEST_F(KeyboardGuardTest, SingleKeyIsHandedOverWithCountOne) {
  push('s', 31);
  EXPECT_EQ(pass(), PendingKey::typed('s', 31));
  EXPECT_EQ(f.ctx.frame.keys.keyRepeatCount, 1);
  EXPECT_EQ(f.ctx.guard.collectedCount, 0);
  EXPECT_TRUE(f.ctx.guard.collectedKey.empty());
}

TEST_F(KeyboardGuardTest, NoKeyHandsOverNothing) {
  EXPECT_TRUE(pass().empty());
  EXPECT_TRUE(f.ctx.guard.lookahead.empty());
}

// While idle the guard reads on as long as the key stays the same, so one pass turns "xxx" into a
// single x with count 3 and leaves the buffer empty.
TEST_F(KeyboardGuardTest, IdleRunDrainsIdenticalKeysIntoOneCount) {
  ASSERT_EQ(f.ctx.engine.runState, RunState::Pause);
  pushText("xxx");
  EXPECT_EQ(pass(), typedKey('x'));
  EXPECT_EQ(f.ctx.frame.keys.keyRepeatCount, 3);
  EXPECT_EQ(f.pc.keyboard().waiting(), 0);
}

// During a run with no notes queued, a pass folds at most two identical keys. Of "xxx" the first
// pass delivers 2 and leaves 1 waiting, the second delivers that one, so no keystroke is lost.
TEST_F(KeyboardGuardTest, RunningWithEmptyQueueStopsAfterTheSecond) {
  f.ctx.engine.runState = RunState::Run;
  ASSERT_EQ(f.pc.music().queuedNotes(), 0);
  pushText("xxx");
  EXPECT_EQ(pass(), typedKey('x'));
  EXPECT_EQ(f.ctx.frame.keys.keyRepeatCount, 2);
  EXPECT_EQ(f.pc.keyboard().waiting(), 1);
  consume();
  EXPECT_EQ(pass(), typedKey('x'));
  EXPECT_EQ(f.ctx.frame.keys.keyRepeatCount, 1);
  EXPECT_EQ(f.pc.keyboard().waiting(), 0);
}

// The guard learns that the A's have ended only by reading the B, which it then keeps in the
// lookahead. The next pass starts from there, giving A with count 2, B with count 1, then nothing.
TEST_F(KeyboardGuardTest, ADifferentKeyWaitsForTheNextPass) {
  pushText("AAB");
  EXPECT_EQ(pass(), typedKey('A'));
  EXPECT_EQ(f.ctx.frame.keys.keyRepeatCount, 2);
  EXPECT_EQ(f.ctx.guard.lookahead, typedKey('B'));
  consume();
  EXPECT_EQ(pass(), typedKey('B'));
  EXPECT_EQ(f.ctx.frame.keys.keyRepeatCount, 1);
  consume();
  EXPECT_TRUE(pass().empty());
}

// Keys are compared by character and scan code together, so the two plus keys do not add up to one
// count of 2.
TEST_F(KeyboardGuardTest, SameCharacterWithAnotherScanCodeIsAnotherKey) {
  push('+', kKeypadPlusScan);
  push('+', kMainRowPlusScan);
  EXPECT_EQ(pass(), PendingKey::typed('+', kKeypadPlusScan));
  EXPECT_EQ(f.ctx.frame.keys.keyRepeatCount, 1);
  consume();
  EXPECT_EQ(pass(), PendingKey::typed('+', kMainRowPlusScan));
  EXPECT_EQ(f.ctx.frame.keys.keyRepeatCount, 1);
}

// A zero character marks an extended key, where the scan code alone tells keys apart: 72 twice
// gives count 2, and 80 starts a new key.
TEST_F(KeyboardGuardTest, ExtendedKeysKeepTheirScanCode) {
  push('\0', 72);
  push('\0', 72);
  push('\0', 80);
  EXPECT_EQ(pass(), PendingKey::extended(72));
  EXPECT_EQ(f.ctx.frame.keys.keyRepeatCount, 2);
  consume();
  EXPECT_EQ(pass(), PendingKey::extended(80));
}

// An occupied pending slot blocks only the hand-over, not the collecting: z grows from 2 to 3
// behind q and arrives with the full count once q is consumed.
TEST_F(KeyboardGuardTest, CollectedKeyWaitsWhileAKeyIsPending) {
  f.ctx.frame.keys.pendingKey = PendingKey::typed('q');
  pushText("zz");
  EXPECT_EQ(pass(), PendingKey::typed('q'));
  EXPECT_EQ(f.ctx.guard.collectedKey, typedKey('z'));
  EXPECT_EQ(f.ctx.guard.collectedCount, 2);
  pushText("z");
  EXPECT_EQ(pass(), PendingKey::typed('q'));
  EXPECT_EQ(f.ctx.guard.collectedCount, 3) << "the waiting key goes on counting";
  consume();
  EXPECT_EQ(pass(), typedKey('z'));
  EXPECT_EQ(f.ctx.frame.keys.keyRepeatCount, 3);
}

// A key that keeps arriving while another waits to be dispatched: the count stops where
// arithmetic on it still fits in 16 bits.
TEST_F(KeyboardGuardTest, RepeatCountStopsAt32765) {
  f.ctx.frame.keys.pendingKey = PendingKey::typed('q');
  // Rounds of ten fit the fifteen-key buffer. The 3277 rounds push 32770 keys, five more than the
  // limit of 32765, which itself lies two below the 16-bit maximum of 32767.
  for (int pushed = 0; pushed < 32770; pushed += 10) {
    pushText("zzzzzzzzzz");
    pass();
  }
  EXPECT_EQ(f.ctx.guard.collectedCount, 32765);
  consume();
  EXPECT_EQ(pass(), typedKey('z'));
  EXPECT_EQ(f.ctx.frame.keys.keyRepeatCount, 32765);
}

TEST_F(KeyboardGuardTest, OverflowWarningRaisedAboveTwelveAndClearedAtTwelve) {
  // Fourteen different keys: the first read leaves 13 waiting, the second 12.
  pushText("abcdefghijklmn");
  // One pass reads twice here, because b has to be read to end the run of a's. The warning is
  // therefore raised at 13 and cleared at 12 within the same pass: its text is still on the row,
  // but its display time is already 0.
  EXPECT_EQ(pass(), typedKey('a'));
  EXPECT_EQ(messageRow(), "T I L T keyboard buffer overflow T I L T");
  EXPECT_EQ(f.presetAt(0, 25, 1), -2);
  EXPECT_EQ(f.ctx.frame.message.shownKey, "ErrorTilt");
  EXPECT_EQ(f.ctx.frame.message.shownSeconds, 0) << "cleared by the count of 12";
  EXPECT_EQ(f.ctx.guard.waitingKeys, 12);
}

TEST_F(KeyboardGuardTest, OverflowWarningStaysWhileMoreThanTwelveWait) {
  pushText("abcdefghijklmno");  // fifteen: the ring is full
  EXPECT_FALSE(f.pc.keyboard().push({'p', 25}));
  // The two reads leave 14 and then 13 waiting, both above twelve, so the warning stands. In the
  // next pass b comes from the lookahead and only c is read, which leaves 12 and clears it.
  EXPECT_EQ(pass(), typedKey('a'));
  EXPECT_EQ(f.ctx.guard.waitingKeys, 13);
  EXPECT_EQ(f.ctx.frame.message.shownKey, "ErrorTilt");
  EXPECT_GT(f.ctx.frame.message.shownSeconds, 86400) << "kept until cleared";
  consume();
  EXPECT_EQ(pass(), typedKey('b'));
  EXPECT_EQ(f.ctx.guard.waitingKeys, 12);
  EXPECT_EQ(f.ctx.frame.message.shownSeconds, 0);
}

// A held key: typematic repeats every 33 ms, each pass 10 ms apart, keys dispatched at once.
class HeldKeyTest : public KeyboardGuardTest {
 protected:
  // Each call pushes a key at once, so successive calls continue the same held key without a gap.
  // Keys enter on the 10 ms grid: the repeat due at 33 ms goes in at the pass at 40 ms.
  void hold(double seconds) {
    const double end = f.sim.now() + seconds;
    double nextRepeat = f.sim.now();
    while (f.sim.now() < end) {
      if (f.sim.now() >= nextRepeat) {
        push('x', 45);
        // Counts on from the due time and not from the current time, so the rounding to 10 ms
        // steps does not add up and slow the repeat rate.
        nextRepeat += 0.033;
      }
      pass();
      consume();
      f.sim.advance(0.01);
    }
  }
  // The passes must go on without keys, since it is the guard's own pass that notices the release
  // and ends the episode.
  void idlePasses(double seconds) {
    const double end = f.sim.now() + seconds;
    while (f.sim.now() < end) {
      pass();
      consume();
      f.sim.advance(0.01);
    }
  }
};

TEST_F(HeldKeyTest, HeldFifteenSecondsAsksForReleaseAndReleaseClearsWithinATenthOfASecond) {
  hold(0.1);
  EXPECT_EQ(heldMark(), "■") << "idle: the held key is marked";
  // Brings the total to 14.9 seconds, just short of the limit; the next 0.2 seconds cross it.
  hold(14.8);
  EXPECT_NE(f.ctx.frame.message.shownKey, "ErrorReleaseKey") << "not before 15 seconds";
  hold(0.2);
  EXPECT_EQ(f.ctx.frame.message.shownKey, "ErrorReleaseKey");
  EXPECT_EQ(messageRow(), " Yeah, yeah, ENOUGH!  Release that key! ");
  EXPECT_EQ(f.presetAt(0, 25, 1), -2);
  EXPECT_EQ(heldMark(), "■");

  // Released: the episode lasts through one typematic gap, then ends.
  idlePasses(0.04);
  EXPECT_EQ(heldMark(), "■");
  EXPECT_NE(f.ctx.frame.message.shownSeconds, 0);
  idlePasses(0.08);
  EXPECT_EQ(heldMark(), " ");
  EXPECT_EQ(f.ctx.guard.heldEpisode, 0);
  EXPECT_EQ(f.ctx.frame.message.shownSeconds, 0) << "the release request expires at once";
}

TEST_F(HeldKeyTest, OverflowWarningHoldsBackTheReleaseRequest) {
  hold(1);
  // Sets the key of the last requested message, not of the shown one, so the warning need not be
  // on the screen to hold back the release request.
  f.ctx.frame.message.messageKey = "ErrorTilt";  // the last request was the overflow warning
  f.sim.advance(15);
  hold(0.1);
  EXPECT_NE(f.ctx.frame.message.shownKey, "ErrorReleaseKey");
}

TEST_F(HeldKeyTest, NoMarkOnAnotherPageWhileRunning) {
  f.ctx.engine.runState = RunState::Run;
  f.ctx.frame.page.currentPage = 2;
  hold(0.5);
  // The episode is tracked although nothing is drawn: the page and the run state decide only
  // whether the mark appears.
  EXPECT_NE(f.ctx.guard.heldEpisode, 0);
  EXPECT_EQ(heldMark(), " ");
}

TEST_F(HeldKeyTest, MarkOnTheMainPageWhileRunningWithLiveStatistics) {
  f.ctx.engine.runState = RunState::Run;
  ASSERT_EQ(f.ctx.load.statsSuppression, 0);
  hold(0.1);
  EXPECT_EQ(heldMark(), "■");
}

}  // namespace
}  // namespace rhythmate
