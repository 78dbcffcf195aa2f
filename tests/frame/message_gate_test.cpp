// The message line's kind gate on every kind of page and in every kind of run state, the
// video pages it writes, the beep of key errors, and the display time across midnight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message_kinds.h"
#include "core/message_line.h"
#include "core/presets.h"
#include "platform/cp437.h"
#include "support/program_fixture.h"

namespace rhythmate::testing {
namespace {

// Forty characters fill the whole message line, for tests in which the wording does not matter.
const std::string kProbeText(40, 'x');

// One page and run state with the outcome for all eight kinds. The state is written straight into
// the context, so no key handling or page drawing takes part.
struct GateCase {
  const char* name;
  int currentPage;
  int visiblePage;
  RunState runState;
  int statsSuppression;
  bool finishPending;
  // Kind k is read at index k - 1: in "00011111" the first three kinds are held back and kind 4 is
  // the first one shown.
  const char* shownForKinds;  // kinds 1 to 8: '1' shown, '0' held back
  // Each digit names a video page, so "57" stands for pages 5 and 7. An empty string goes with the
  // cases in which no kind is shown.
  const char* videoPages;     // where a shown message is written
};

class MessageGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(MessageGate, ShowsEachKindOnlyWhereItMayAppear) {
  const GateCase& c = GetParam();
  ProgramFixture f;
  PageState& page = f.ctx.frame.page;
  page.currentPage = c.currentPage;
  page.visiblePage = c.visiblePage;
  f.ctx.engine.runState = c.runState;
  f.ctx.load.statsSuppression = c.statsSuppression;
  f.ctx.engine.finishPending = c.finishPending;
  MessageLine& message = f.ctx.frame.message;

  for (int kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    // Emptying the key and the display time frees the line. Without this the message of the
    // previous kind would still hold it, and the next result would depend on the order of the
    // kinds.
    message.shownKey.clear();
    message.shownSeconds = 0;
    std::vector<std::string> before;
    for (int video = 0; video < 8; ++video) before.push_back(f.textAt(video, 25, 1, 40));
    // The text repeats the kind's digit, forty times '3' for kind 3, so it cannot be mistaken for
    // the text of an earlier kind.
    const std::string text(40, static_cast<char>('0' + kind));

    requestMessage(f.ctx, "ErrorProbe", text, 4, static_cast<MessageKind>(kind), kAlert);
    showMessage(f.ctx);

    const bool shown = c.shownForKinds[kind - 1] == '1';
    EXPECT_EQ(message.shownKey == "ErrorProbe", shown);
    // A message held back has no pages at all, so the loop below then requires all eight to be
    // unchanged.
    const std::string pages = shown ? c.videoPages : "";
    for (int video = 0; video < 8; ++video) {
      const bool written = pages.find(static_cast<char>('0' + video)) != std::string::npos;
      EXPECT_EQ(f.textAt(video, 25, 1, 40), written ? text : before[video])
          << "video page " << video;
    }
    // Drawing on other pages leaves the Main page as the output page.
    EXPECT_EQ(page.activePage, 0);
    // The context's record and the adapter's own output page are checked separately, because they
    // could drift apart.
    EXPECT_EQ(f.pc.text().activePage(), 0);
  }
}

// Pages with a message line take kinds 4 to 8 while idle, 2 to 8 during a run with the
// statistics on, 6 to 8 during a run with the statistics off; the Blink and Play pages only
// kind 8; the 'DOS' page nothing.
INSTANTIATE_TEST_SUITE_P(
    Pages, MessageGate,
    ::testing::Values(
        GateCase{"MainIdle", 0, 0, RunState::Pause, 0, false, "00011111", "0"},
        GateCase{"MainIdleStatsOff", 0, 0, RunState::Cancel, 3, false, "00011111", "0"},
        GateCase{"MainRunning", 0, 0, RunState::Run, 0, false, "01111111", "0"},
        GateCase{"MainRunningStatsOff", 0, 0, RunState::Finish, 3, false, "00000111", "0"},
        GateCase{"HelpIdle", 1, 1, RunState::Pause, 0, false, "00011111", "1"},
        GateCase{"HelpRunning", 1, 1, RunState::Reset, 0, false, "01111111", "1"},
        GateCase{"HelpRunningStatsOff", 1, 1, RunState::Run, 2, false, "00000111", "1"},
        GateCase{"RhythmIdleStatsOff", 2, 2, RunState::Pause, 9, false, "00011111", "2"},
        GateCase{"RhythmRunning", 2, 2, RunState::Run, 0, false, "01111111", "2"},
        GateCase{"RhythmRunningStatsOff", 2, 2, RunState::Run, 1, false, "00000111", "2"},
        GateCase{"InfoIdle", 4, 4, RunState::Cancel, 0, false, "00011111", "4"},
        GateCase{"InfoRunning", 4, 4, RunState::Run, 0, false, "01111111", "4"},
        GateCase{"MetronomeIdle", 9, 6, RunState::Pause, 0, false, "00011111", "567"},
        GateCase{"MetronomeRunning", 9, 7, RunState::Run, 0, false, "01111111", "57"},
        GateCase{"MetronomeRunningStatsOff", 9, 5, RunState::Run, 3, false, "00000111", "57"},
        GateCase{"MetronomeFinishing", 9, 6, RunState::Finish, 0, true, "01111111", "567"},
        GateCase{"BlinkIdle", 8, 3, RunState::Pause, 0, false, "00000001", "3"},
        GateCase{"BlinkRunning", 8, 3, RunState::Run, 0, false, "00000001", "3"},
        GateCase{"BlinkRunningStatsOff", 8, 3, RunState::Run, 3, false, "00000001", "3"},
        GateCase{"PlayIdle", 10, 3, RunState::Pause, 0, false, "00000001", "3"},
        GateCase{"PlayIdleStatsOff", 10, 3, RunState::Cancel, 3, false, "00000001", "3"},
        GateCase{"DosIdle", -3, 3, RunState::Pause, 0, false, "00000000", ""},
        GateCase{"DosRunning", -3, 3, RunState::Run, 0, false, "00000000", ""},
        GateCase{"DosRunningStatsOff", -3, 3, RunState::Run, 3, false, "00000000", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A display time of 86401 s is one second longer than a day (86400 s), so this message does not
// run out by itself during the test.
TEST(MessageLine, AMessageHeldUntilClearedKeepsTheLineFromEveryKind) {
  ProgramFixture f;
  MessageLine& message = f.ctx.frame.message;
  requestMessage(f.ctx, "ErrorTilt", cp437("T I L T keyboard buffer overflow T I L T"), 86401,
                 kWarning, blinking(kAlert));
  showMessage(f.ctx);
  ASSERT_EQ(message.shownKey, "ErrorTilt");
  requestMessage(f.ctx, "StandardPage 0", "", 3, kEverywhere, kInverse);
  showMessage(f.ctx);
  EXPECT_EQ(message.shownKey, "ErrorTilt");
  EXPECT_EQ(f.textAt(0, 25, 1, 40), "T I L T keyboard buffer overflow T I L T");
  EXPECT_EQ(f.presetAt(0, 25, 1), -2);
  // Its owner lets it go by clearing its display time.
  message.shownSeconds = 0;
  // Nothing is requested again here: the request held back above was kept and appears as soon as
  // the line is free. That also shows that the line's owner blocked it, not its kind.
  showMessage(f.ctx);
  EXPECT_EQ(message.shownKey, "StandardPage 0");
}

// A repeated key must not redraw the line, only move shownAt forward, which lengthens the display.
TEST(MessageLine, TheSameErrorAgainOnlyRestartsItsTime) {
  ProgramFixture f;
  MessageLine& message = f.ctx.frame.message;
  f.ctx.engine.soundOn = false;
  showFalseKey(f.ctx);
  const float firstShown = message.shownAt;
  // A mark on the line that a redraw would remove.
  f.pc.text().locate(25, 1);
  f.pc.text().write("mark");
  f.sim.advance(0.8);
  showFalseKey(f.ctx);
  // The limit lies a little under the 0.8 s that passed, leaving room for the steps of the clock
  // and for float rounding.
  EXPECT_GT(message.shownAt, firstShown + 0.7f);
  EXPECT_EQ(f.textAt(0, 25, 1, 4), "mark");
  // Expired one second after the second request, not after the first.
  f.sim.advance(0.5);
  // This is 1.3 s after the first request but 0.5 s after the second, so a time counted from the
  // first would already be up. The next check comes 1.1 s after the second.
  EXPECT_FALSE(expiryTest(f.ctx));
  f.sim.advance(0.6);
  EXPECT_TRUE(expiryTest(f.ctx));
}

// The false key is dropped altogether while the release request holds the line: it changes neither
// the key nor the text, and rings no bell.
TEST(MessageLine, AFalseKeyLeavesTheReleaseRequestAlone) {
  ProgramFixture f;
  MessageLine& message = f.ctx.frame.message;
  requestMessage(f.ctx, "ErrorReleaseKey", cp437(" Yeah, yeah, ENOUGH!  Release that key! "), 86401,
                 kWarning, blinking(kAlert));
  showMessage(f.ctx);
  const int bellsBefore = f.sim.bells();
  showFalseKey(f.ctx);
  EXPECT_EQ(message.shownKey, "ErrorReleaseKey");
  EXPECT_EQ(f.textAt(0, 25, 1, 40), " Yeah, yeah, ENOUGH!  Release that key! ");
  EXPECT_EQ(f.sim.bells(), bellsBefore);
}

struct BeepCase {
  const char* name;
  const char* key;
  MessageKind kind;
  RunState runState;
  bool soundOn;
  int currentPage;
  int statsSuppression;
  bool beeps;
};

class KeyErrorBeep : public ::testing::TestWithParam<BeepCase> {};

// Key errors beep while the run is idle and the sound is on, whether or not they are shown.
TEST_P(KeyErrorBeep, SoundsOnlyWhileIdleWithTheSoundOn) {
  const BeepCase& c = GetParam();
  ProgramFixture f;
  f.ctx.engine.runState = c.runState;
  f.ctx.engine.soundOn = c.soundOn;
  f.ctx.frame.page.currentPage = c.currentPage;
  f.ctx.load.statsSuppression = c.statsSuppression;
  const int bellsBefore = f.sim.bells();
  requestMessage(f.ctx, c.key, kProbeText, 1, c.kind, kAlert);
  showMessage(f.ctx);
  EXPECT_EQ(f.sim.bells() - bellsBefore, c.beeps ? 1 : 0);
}

// The beep depends on the message key, the run state and the sound switch, not on the kind gate:
// page -3 shows no kind, yet "ErrorKey" beeps there. RunState::Reset counts as running,
// RunState::Cancel as idle.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyErrorBeep,
    ::testing::Values(
        BeepCase{"FalseKeyIdle", "ErrorKey", kNotice, RunState::Pause, true, 0, 0, true},
        BeepCase{"FalseKeyCancelled", "ErrorKey", kNotice, RunState::Cancel, true, 0, 0, true},
        BeepCase{"FalseKeySoundOff", "ErrorKey", kNotice, RunState::Pause, false, 0, 0, false},
        BeepCase{"FalseKeyRunning", "ErrorKey", kNotice, RunState::Run, true, 0, 0, false},
        BeepCase{"FalseKeyFinishing", "ErrorKey", kNotice, RunState::Finish, true, 0, 0, false},
        BeepCase{"PageKeyIdle", "ErrorPageKey", kNotice, RunState::Pause, true, 0, 0, true},
        BeepCase{"PageKeyRunning", "ErrorPageKey", kNotice, RunState::Reset, true, 0, 0, false},
        BeepCase{"HeldBackOnTheDosPage", "ErrorKey", kNotice, RunState::Pause, true, -3, 0, true},
        BeepCase{"HeldBackDuringARunWithoutStatistics", "ErrorKey", kNotice, RunState::Run, true, 0,
                 3, false},
        BeepCase{"OtherErrorsAreSilent", "ErrorSlow", kNotice, RunState::Pause, true, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The seconds of the day start again at 0 at midnight. A plain difference at 00:00:01.9 would be
// 1.9 - 86399 = -86397.1 and would never reach the 3 s, so the elapsed time has to carry over the
// day's end.
TEST(MessageLine, ADisplayTimeRunsOnAcrossMidnight) {
  const LocalTime beforeMidnight{86398.0, 2026, 12, 31, 23, 59, 58};
  ProgramFixture f(AdapterKind::Pages40, 'C', beforeMidnight);
  MessageLine& message = f.ctx.frame.message;
  // Moves the virtual clock to exactly 1 s whatever time the fixture's setup has used, so that the
  // moments noted below hold.
  f.sim.advance(1.0 - f.sim.now());  // 23:59:59
  requestMessage(f.ctx, "ErrorProbe", kProbeText, 3, kWarning, kAlert);
  showMessage(f.ctx);
  ASSERT_EQ(message.shownKey, "ErrorProbe");
  f.sim.advance(2.9);  // 00:00:01.9
  EXPECT_FALSE(expiryTest(f.ctx));
  f.sim.advance(0.2);  // 00:00:02.1
  EXPECT_TRUE(expiryTest(f.ctx));
}

}  // namespace
}  // namespace rhythmate::testing
