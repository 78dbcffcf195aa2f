/*
 * Follows the rotating message line in virtual time and checks the order, duration, text and
 * colour of its lines. RotationSession enters a four-crotchet rhythm and records message changes,
 * from which helpers extract the keys and the display times. The tests then disturb the rotation
 * with page switches, a tempo change or a page without a message line. Apart from these sessions,
 * a table drives the request for the next line on bare state. The shared thread is standardIndex,
 * the number of the line shown last, from which the next one follows.
 */
#include "core/standard_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "core/engine_state.h"
#include "core/frame_state.h"
#include "support/session.h"
#include "support/session_wait.h"

namespace rhythmate::testing {
namespace {

// One change of the message line; the time comes from the program itself, so the polling step of
// watch does not enter the durations.
struct Shown {
  std::string key;
  double at;  // the program's clock reading when it was shown
};

class RotationSession : public Session {
 public:
  // The message key of the adapter without video pages differs in the rotation too, so the kind
  // chosen here decides which lines a test may expect.
  explicit RotationSession(AdapterKind kind = AdapterKind::Pages40)
      : Session(kind, kind == AdapterKind::Pages40 ? 'C' : 'H') {
    enter("4 4 4 4", "120");
  }

  // Every change of the message shown, with its virtual time, until `seconds` from now.
  std::vector<Shown> watch(double seconds) {
    std::vector<Shown> changes;
    // The message already on show is not recorded; the list starts with its successor. A line
    // shown again under the same key is not seen as a change either.
    std::string last = ctx.frame.message.shownKey;
    const double until = sim.now() + seconds;
    while (sim.now() < until) {
      // Small steps against lines that last 3 or 6 seconds, so no line can come and go between two
      // looks.
      runFor(0.005);
      if (ctx.frame.message.shownKey != last) {
        last = ctx.frame.message.shownKey;
        changes.push_back({last, ctx.frame.message.shownAt});
        checkLine();
      }
    }
    return changes;
  }

  // The line shown on the Main page is the standard line of the current index, in the
  // preset of its row of the table.
  void checkLine() {
    const MessageLine& message = ctx.frame.message;
    // Other messages have no entry in the table of standard lines, and the cells read below belong
    // to page 0.
    if (message.shownKey.rfind("Standard", 0) != 0 || ctx.frame.page.currentPage != 0) return;
    std::string codes;
    for (int column = 1; column <= 40; ++column) {
      // Takes the raw character codes of the cells, since the table holds the lines in the same
      // single-byte form.
      codes.push_back(static_cast<char>(cellAt(0, 25, column).code));
    }
    EXPECT_EQ(codes, ctx.frame.standardLines[message.standardIndex]) << message.shownKey;
    EXPECT_EQ(presetAt(0, 25, 1), message.shownPreset) << message.shownKey;
  }
};

std::vector<std::string> keysOf(const std::vector<Shown>& changes) {
  std::vector<std::string> keys;
  for (const Shown& c : changes) keys.push_back(c.key);
  return keys;
}

// How long each line stayed: the time to the next change.
std::vector<double> durationsOf(const std::vector<Shown>& changes) {
  std::vector<double> seconds;
  // The last change has no successor yet, so n changes give n - 1 durations.
  for (std::size_t i = 1; i < changes.size(); ++i) {
    seconds.push_back(changes[i].at - changes[i - 1].at);
  }
  return seconds;
}

void expectDurations(const std::vector<Shown>& changes, const std::vector<double>& expected) {
  const std::vector<double> actual = durationsOf(changes);
  // A fatal assertion leaves this helper but not the calling test; it guards the indexing in the
  // loop.
  ASSERT_GE(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // A line goes once it has outlived its time, at the next pass (the clock is a
    // single-precision reading, a few milliseconds coarse at noon).
    EXPECT_NEAR(actual[i], expected[i], 0.01) << changes[i].key;
  }
}

const std::string kTempoKey = "StandardTempo 10 0";  // Moderato, constant tempo
// Virtual seconds in which the rotation shows every one of its lines at least once.
constexpr double kOneRotation = 30;

TEST(StandardMessages, RotateThroughAllLinesWithVideoPages) {
  RotationSession s;
  // The rhythm entry ends with the page name out of turn; the rotation goes on after the bar
  // picture the entry showed.
  EXPECT_EQ(s.ctx.frame.message.shownKey, "StandardPage 0");
  EXPECT_EQ(s.ctx.frame.message.standardIndex, 1);
  // The page name already showing runs out first, then the eight durations below add up to 30
  // seconds, which fits in 34.
  std::vector<Shown> changes = s.watch(34);
  const std::vector<std::string> expected = {"StandardInfo",   "StandardCopyright", kTempoKey,
                                             "StandardPage 0", "StandardHelp",      "StandardBars",
                                             "StandardInfo",   "StandardCopyright", kTempoKey};
  ASSERT_GE(changes.size(), expected.size());
  changes.resize(expected.size());
  EXPECT_EQ(keysOf(changes), expected);
  expectDurations(changes, {3, 3, 6, 3, 3, 6, 3, 3});
  EXPECT_EQ(s.ctx.frame.message.messageKind, 4);
}

TEST(StandardMessages, PassOverPageNameAndHelpWithoutVideoPages) {
  RotationSession s(AdapterKind::Single);
  std::vector<Shown> changes = s.watch(28);
  const std::vector<std::string> expected = {
      "StandardInfo", "StandardCopyright", kTempoKey, "StandardBars",
      "StandardInfo", "StandardCopyright", kTempoKey};
  ASSERT_GE(changes.size(), expected.size());
  changes.resize(expected.size());
  EXPECT_EQ(keysOf(changes), expected);
  // Without the page name and the help hint the cycle shrinks to 3 + 3 + 6 + 6 = 18 seconds.
  expectDurations(changes, {3, 3, 6, 6, 3, 3});
}

TEST(StandardMessages, RotateDuringARunWithStatisticsOn) {
  RotationSession s;
  s.tap(' ');
  ASSERT_EQ(s.ctx.engine.runState, RunState::Run);
  std::vector<Shown> changes = s.watch(16);
  const std::vector<std::string> expected = {"StandardInfo", "StandardCopyright", kTempoKey,
                                             "StandardPage 0"};
  ASSERT_GE(changes.size(), expected.size());
  changes.resize(expected.size());
  EXPECT_EQ(keysOf(changes), expected);
  expectDurations(changes, {3, 3, 6});
}

TEST(StandardMessages, TheBarPictureOfANewRhythmComesFirstForSixSeconds) {
  RotationSession s;
  // Index 0 stands before the first line, so the next request brings the bar picture at index 1.
  s.ctx.frame.message.standardIndex = 0;
  nextStandardMessage(s.ctx);
  EXPECT_EQ(s.ctx.frame.message.shownKey, "StandardBars");
  EXPECT_EQ(s.ctx.frame.message.standardIndex, 1);
  EXPECT_EQ(s.textAt(0, 25, 1, 40), "█████████▌█████████▌█████████▌█████████▌");
  EXPECT_EQ(s.presetAt(0, 25, 1), 1);
  std::vector<Shown> changes = s.watch(7);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes[0].key, "StandardInfo");
}

TEST(StandardMessages, PageNameOutOfTurnAfterTheTempoLineSkipsToTheHelpHint) {
  RotationSession s;
  // Wait for the tempo line.
  ASSERT_TRUE(runUntilHolds(s, "the tempo line", kOneRotation,
                            [&] { return s.ctx.frame.message.shownKey == kTempoKey; }));
  // Still within the six seconds of the tempo line, so the page switch interrupts it.
  s.runFor(1);
  s.tapExtended(scan::F1);
  EXPECT_EQ(s.ctx.frame.message.shownKey, "StandardPage 1");
  EXPECT_EQ(s.textAt(1, 25, 1, 40), "               Help page                ");
  // The page name and the help hint take 3 seconds each, so the bar picture follows after 6 of
  // these 8.
  std::vector<Shown> changes = s.watch(8);
  ASSERT_GE(changes.size(), 2u);
  // The page name is the line due after the tempo line. Showing it out of turn uses up that turn,
  // or it would appear twice running.
  EXPECT_EQ(changes[0].key, "StandardHelp");
  EXPECT_EQ(changes[1].key, "StandardBars");
  EXPECT_EQ(s.textAt(1, 25, 1, 40), "█████████▌█████████▌█████████▌█████████▌");
}

TEST(StandardMessages, PageNameOutOfTurnElsewhereResumesTheRotation) {
  RotationSession s;
  ASSERT_TRUE(runUntilHolds(s, "the version line", kOneRotation,
                            [&] { return s.ctx.frame.message.shownKey == "StandardInfo"; }));
  s.tapExtended(scan::F2);
  EXPECT_EQ(s.ctx.frame.message.shownKey, "StandardPage 2");
  std::vector<Shown> changes = s.watch(4);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes[0].key, "StandardCopyright");
}

TEST(StandardMessages, TempoLineIsShownAgainAtOnceWhenTheTempoNameChanges) {
  RotationSession s;
  ASSERT_TRUE(runUntilHolds(s, "the tempo line", kOneRotation,
                            [&] { return s.ctx.frame.message.shownKey == kTempoKey; }));
  s.pressKeypad('9', scan::PgUp);  // half as fast again: 180, another name
  s.runFor(0.05);
  EXPECT_EQ(s.ctx.tempo.tempo, 180);
  EXPECT_NE(s.ctx.frame.message.shownKey, kTempoKey);
  EXPECT_EQ(s.ctx.frame.message.shownKey.rfind("StandardTempo", 0), 0u);
  // Still the index of the tempo line: it was replaced in place and the rotation did not advance.
  EXPECT_EQ(s.ctx.frame.message.standardIndex, 5);
  s.checkLine();
}

struct RotationCase {
  const char* name;
  int index;  // the line shown last
  bool videoPages;
  const char* key;
  int indexAfter;
  float seconds;
  Preset preset;
  MessageKind kind;
};

class RotationSteps : public ::testing::TestWithParam<RotationCase> {};

// From the message line and what the lines name alone: the request for the next line.
TEST_P(RotationSteps, RequestTheNextLineInItsStyle) {
  const RotationCase& c = GetParam();
  MessageLine message;
  message.standardIndex = c.index;
  PageState page;
  page.currentPage = 2;
  TempoState tempo;
  tempo.tempoNameIndex = 10;
  AutoTempoState autoTempo;
  autoTempo.autoChange = -1;
  requestNextStandardLine(message, c.videoPages, page, tempo, autoTempo);
  // The numbers in a key carry a sign position: 10 and -1 give "StandardTempo 10-1", where a
  // constant tempo gives "StandardTempo 10 0".
  EXPECT_EQ(message.messageKey, c.key);
  EXPECT_EQ(message.standardIndex, c.indexAfter);
  EXPECT_EQ(message.messageSeconds, c.seconds);
  EXPECT_EQ(message.messagePreset, c.preset);
  EXPECT_EQ(message.messageKind, c.kind);
}

// The index after a request is that of the line chosen, not the old one plus 1: from 3 the request
// passes over 4 and lands on 5. Without video pages 6 and 7 are passed over as well, so 5 and 6
// both wrap to 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, RotationSteps,
    ::testing::Values(
        RotationCase{"BarPictureFirst", 0, true, "StandardBars", 1, 6, kNormal, kNotice},
        RotationCase{"Version", 1, true, "StandardInfo", 2, 3, kInverse, kNotice},
        RotationCase{"Maker", 2, true, "StandardCopyright", 3, 3, kInverse, kNotice},
        RotationCase{"UnusedLinePassedOver", 3, true, "StandardTempo 10-1", 5, 6, kContrast,
                     kNotice},
        RotationCase{"Tempo", 4, true, "StandardTempo 10-1", 5, 6, kContrast, kNotice},
        RotationCase{"PageName", 5, true, "StandardPage 2", 6, 3, kInverse, kEverywhere},
        RotationCase{"HelpHint", 6, true, "StandardHelp", 7, 3, kContrast, kNotice},
        RotationCase{"BackToTheBarPicture", 7, true, "StandardBars", 1, 6, kNormal, kNotice},
        RotationCase{"NoPagesNoPageName", 5, false, "StandardBars", 1, 6, kNormal, kNotice},
        RotationCase{"NoPagesNoHelpHint", 6, false, "StandardBars", 1, 6, kNormal, kNotice}),
    [](const auto& info) { return std::string(info.param.name); });

class NoRotationOnPage : public ::testing::TestWithParam<std::vector<int>> {};

// The 'DOS', Blink and Play pages have no message line: the rotation waits.
TEST_P(NoRotationOnPage, WhileThePageIsShown) {
  RotationSession s;
  // The parameter is a list because one of the cases presses F3 twice in a row.
  for (int scanCode : GetParam()) s.tapExtended(scanCode);
  s.runFor(4);
  const int index = s.ctx.frame.message.standardIndex;
  const std::string row25 = s.textAt(3, 25, 1, 40);
  // Twenty seconds is far longer than the 6 seconds of the longest line, so a rotation still
  // running would show itself.
  std::vector<Shown> changes = s.watch(20);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(s.ctx.frame.message.standardIndex, index);
  EXPECT_EQ(s.textAt(3, 25, 1, 40), row25);
  // Back on the Main page it goes on.
  s.tapExtended(scan::F10);
  changes = s.watch(4);
  EXPECT_FALSE(changes.empty());
}

INSTANTIATE_TEST_SUITE_P(Pages, NoRotationOnPage,
                         ::testing::Values(std::vector<int>{scan::F3}, std::vector<int>{scan::F8},
                                           std::vector<int>{scan::F3, scan::F3}));

TEST(StandardMessages, WrapStandardIndexCyclesOneToSeven) {
  // The argument is the index before the step, and the result is its remainder by 7 plus 1: 13
  // leaves 6 and gives 7. For -1 the remainder has to count as 6, not as the -1 that the %
  // operator yields.
  EXPECT_EQ(wrapStandardIndex(0), 1);
  EXPECT_EQ(wrapStandardIndex(6), 7);
  EXPECT_EQ(wrapStandardIndex(7), 1);
  EXPECT_EQ(wrapStandardIndex(-1), 7);
  EXPECT_EQ(wrapStandardIndex(13), 7);
}

}  // namespace
}  // namespace rhythmate::testing
