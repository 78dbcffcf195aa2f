/*
 * Presses page keys in whole simulated sessions and checks where each one leads. The outcome is
 * read at three levels: the page numbers in the context, the video page the adapter has in view,
 * and the cells the terminal last received. PageSession brings a session to the idle Main page,
 * and the tests then tap scan codes and compare. Tables drive the idle key matrix, the refusals
 * and the 80-column pages, while a display wrapper inspects each present during a switch. Tests
 * that compare message lines or bells often run four seconds first, so that the start-up
 * announcement has expired.
 */
#include "core/page_switching.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/context.h"
#include "frame/main_loop.h"
#include "support/session.h"
#include "support/session_wait.h"

namespace rhythmate::testing {
namespace {

// currentPage while the Dos page is in view. The sign matters: setPageTitle gives a blank title
// for -3 but the 'DOS' title for 3.
constexpr int kDosShown = -3;

// The logical page and the video page that carries it. Both are compared because the numbers can
// differ: the Metronome page is page 9 on video page 6.
struct Shown {
  int currentPage;
  int visiblePage;
};

// A session with "4 4 4 4" at 120 and accents on, idle on the Main page.
class PageSession : public Session {
 public:
  explicit PageSession(AdapterKind kind = AdapterKind::Pages40)
      : Session(kind, kind == AdapterKind::Pages40 ? 'C' : 'H') {
    // After this short run the announcement of the rhythm entry may still hold the message line;
    // tests that need the line at rest run on for longer.
    enter("4 4 4 4", "120");
    runFor(0.1);
  }

  // Each key is tapped, not just pressed, so one switch is complete before the next key arrives.
  // {F3, F3} relies on this: the second F3 leads to the Play page because the Dos page is already
  // current.
  void keys(const std::vector<int>& scans) {
    for (int scan : scans) tapExtended(scan);
  }

  Shown shown() const { return {ctx.frame.page.currentPage, ctx.frame.page.visiblePage}; }

  // Whether the terminal shows the whole of that video page as it stands in the adapter.
  bool terminalShows(int page) const {
    const ScreenView& view = sim.lastView();
    // Compared before the cells, since a view of another width, left from before a mode change,
    // cannot match column by column.
    if (view.columns != pc.text().columns()) return false;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= view.columns; ++column) {
        const Cell& cell = pc.text().cell(page, row, column);
        // The terminal's cell packs the character code in the low byte and the attribute above it:
        // 'A' (0x41) in attribute 0x07 is 0x0741. The parentheses are needed because != binds
        // tighter than |.
        if (sim.lastCell(row, column) != (cell.code | cell.attribute << 8)) return false;
      }
    }
    return true;
  }

  // Must return void for ASSERT_EQ to compile. A failed assertion leaves this function but not the
  // calling test, which carries on with the run not started.
  void start() {
    tap(' ', 0.3);
    ASSERT_EQ(ctx.engine.runState, RunState::Run);
  }
};

// ---------------------------------------------------------------------------------------------
// Every page key from every kind of page, while idle.

struct FromPage {
  const char* name;
  // These keys are followed for real rather than setting the page in the context, so state such as
  // the Metronome page's savedPage is what a user would leave behind.
  std::vector<int> reach;  // page keys pressed from the Main page
  Shown start;
  // What F1, F2, F3, F4, F8, F9 and F10 lead to, in that order.
  Shown after[7];
};

// The order is shared with FromPage::after and with keyNames in matrixCaseName; one index serves
// all three, so a new key has to be added at the same place in each.
constexpr int kPageKeys[7] = {scan::F1, scan::F2, scan::F3, scan::F4,
                              scan::F8, scan::F9, scan::F10};

// Each pair is {currentPage, visiblePage}. Dos, Blink and Play share video page 3, so only
// currentPage tells them apart.
const Shown kMain{0, 0}, kHelp{1, 1}, kRhythm{2, 2}, kDos{kDosShown, 3}, kInfo{4, 4}, kBlink{8, 3},
    kMetronome{9, 6}, kPlay{10, 3};

// The rows are alike but for two cells: F3 on the Dos page leads to Play, and F9 on the Metronome
// page steps back. Elsewhere a page's own key leaves that page in place.
const FromPage kFromPages[] = {
    {"Main", {}, kMain, {kHelp, kRhythm, kDos, kInfo, kBlink, kMetronome, kMain}},
    {"Help", {scan::F1}, kHelp, {kHelp, kRhythm, kDos, kInfo, kBlink, kMetronome, kMain}},
    {"Rhythm", {scan::F2}, kRhythm, {kHelp, kRhythm, kDos, kInfo, kBlink, kMetronome, kMain}},
    {"Dos", {scan::F3}, kDos, {kHelp, kRhythm, kPlay, kInfo, kBlink, kMetronome, kMain}},
    {"Info", {scan::F4}, kInfo, {kHelp, kRhythm, kDos, kInfo, kBlink, kMetronome, kMain}},
    {"Blink", {scan::F8}, kBlink, {kHelp, kRhythm, kDos, kInfo, kBlink, kMetronome, kMain}},
    // Entered from the Help page, so F9 goes back there.
    {"Metronome",
     {scan::F1, scan::F9},
     kMetronome,
     {kHelp, kRhythm, kDos, kInfo, kBlink, kHelp, kMain}},
    {"Play", {scan::F3, scan::F3}, kPlay, {kHelp, kRhythm, kDos, kInfo, kBlink, kMetronome, kMain}},
};

// The parameter is a row of kFromPages and an index into kPageKeys.
class PageKeyFromPage : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(PageKeyFromPage, LeadsToThePageOfTheTable) {
  const FromPage& from = kFromPages[std::get<0>(GetParam())];
  const int key = std::get<1>(GetParam());
  PageSession s;
  s.keys(from.reach);
  // Checked before the key under test is pressed, so a failure on the way to the page is not
  // blamed on that key.
  ASSERT_EQ(s.shown().currentPage, from.start.currentPage);
  ASSERT_EQ(s.shown().visiblePage, from.start.visiblePage);

  const int bellsBefore = s.sim.bells();
  s.tapExtended(kPageKeys[key]);
  const Shown& expected = from.after[key];
  EXPECT_EQ(s.shown().currentPage, expected.currentPage);
  EXPECT_EQ(s.shown().visiblePage, expected.visiblePage);
  EXPECT_EQ(s.ctx.frame.page.visiblePageOverride, -1);
  EXPECT_EQ(s.pc.text().visiblePage(), expected.visiblePage);
  // The view moves to the new page, but the adapter's active page must read 0 whichever page is
  // shown.
  EXPECT_EQ(s.pc.text().activePage(), 0);
  EXPECT_TRUE(s.terminalShows(expected.visiblePage));
  EXPECT_TRUE(s.ctx.frame.keys.pendingKey.empty());
  // No page key is a false key here.
  EXPECT_NE(s.ctx.frame.message.shownKey, "ErrorKey");
  EXPECT_EQ(s.sim.bells(), bellsBefore);
}

// Builds names from letters, digits and underscores, as GoogleTest requires: {3, 2} becomes
// "Dos_F3".
std::string matrixCaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  static const char* keyNames[7] = {"F1", "F2", "F3", "F4", "F8", "F9", "F10"};
  return std::string(kFromPages[std::get<0>(info.param)].name) + "_" +
         keyNames[std::get<1>(info.param)];
}

// Range excludes its end, so this runs 8 pages by 7 keys, 56 cases; new rows of kFromPages are
// picked up by std::size.
INSTANTIATE_TEST_SUITE_P(
    Matrix, PageKeyFromPage,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kFromPages))),
                       ::testing::Range(0, 7)),
    matrixCaseName);

// ---------------------------------------------------------------------------------------------
// The keys that act again on their own page, and the back step of the Metronome page.

TEST(PageSwitch, MetronomeBackFromHelpReturnsToHelp) {
  PageSession s;
  s.keys({scan::F1, scan::F9});
  // The page that was left for the Metronome page; the second F9 goes back to it.
  EXPECT_EQ(s.ctx.frame.page.savedPage, 1);
  s.tapExtended(scan::F9);
  EXPECT_EQ(s.shown().currentPage, 1);
  EXPECT_EQ(s.pc.text().visiblePage(), 1);
  EXPECT_EQ(s.textAt(1, 1, 1, 4), "HELP");
}

TEST(PageSwitch, MetronomeBackStillLeadsHomeAfterANewRhythm) {
  PageSession s;
  s.keys({scan::F1, scan::F9});
  // The entry ends on the Metronome page again, and savedPage has to survive that return: were it
  // overwritten, the F9 below would no longer lead to Help.
  s.enter("4 4 4");  // the rhythm entry is left for the Metronome page again
  s.runFor(0.05);
  ASSERT_EQ(s.shown().currentPage, 9);
  s.tapExtended(scan::F9);
  EXPECT_EQ(s.shown().currentPage, 1);
  EXPECT_EQ(s.textAt(1, 1, 1, 4), "HELP");
}

// The back step does not restore Blink, page 8, but ends on the Dos page, which uses the same
// video page 3. The sound is asserted on beforehand, so the silence can only come from that step.
TEST(PageSwitch, MetronomeBackFromBlinkLeadsToTheDosPageAndSilence) {
  PageSession s;
  s.keys({scan::F8, scan::F9});
  ASSERT_EQ(s.shown().currentPage, 9);
  ASSERT_TRUE(s.ctx.engine.soundOn);
  s.tapExtended(scan::F9);
  EXPECT_EQ(s.shown().currentPage, kDosShown);
  EXPECT_EQ(s.pc.text().visiblePage(), 3);
  EXPECT_EQ(s.rowText(3, 1).substr(0, 5), "C:\\>_");
  EXPECT_FALSE(s.ctx.engine.soundOn);
}

// While idle the same key leads to the Play page. Here the page number, the empty second row and
// the empty pending key together show that the key was consumed without any effect.
TEST(PageSwitch, F3OnTheDosPageWhileRunningDoesNothing) {
  PageSession s;
  s.tapExtended(scan::F3);
  s.start();
  s.tapExtended(scan::F3);
  EXPECT_EQ(s.shown().currentPage, kDosShown);
  EXPECT_EQ(s.rowText(3, 1).substr(0, 5), "C:\\>_");
  EXPECT_EQ(s.rowText(3, 2), std::string(40, ' '));
  EXPECT_TRUE(s.ctx.frame.keys.pendingKey.empty());
  // The run goes on, silently.
  EXPECT_EQ(s.ctx.engine.runState, RunState::Run);
  // Onsets are counted even for notes that make no sound, which is how a silent run can be seen to
  // continue.
  const std::size_t onsets = s.sim.onsets().size();
  s.runFor(2);
  EXPECT_GT(s.sim.onsets().size(), onsets);
}

TEST(PageSwitch, TheDosPageSilencesTheRunAndTheSoundStaysOffWhenLeft) {
  PageSession s;
  s.start();
  s.runFor(1);
  const std::uint64_t audibleBefore = s.sim.audibleFrames();
  s.tapExtended(scan::F3);
  EXPECT_FALSE(s.ctx.engine.soundOn);
  // The Main page's sound switch says so at once.
  EXPECT_EQ(s.textAt(0, 13, 16, 3), "Off");
  // A beat of this rhythm lasts 0.5 s at 120, so those two beats are over within 1.0 s.
  s.runFor(1.1);  // the beat sounding and the one queued ahead keep their clicks
  const std::uint64_t audibleAfterSwitch = s.sim.audibleFrames();
  s.runFor(3);
  // Shows that the tail was really heard, so the unchanged count in the next check means silence
  // and not a counter that stands still.
  EXPECT_GT(audibleAfterSwitch, audibleBefore);
  EXPECT_EQ(s.sim.audibleFrames(), audibleAfterSwitch);

  s.tapExtended(scan::F10);
  EXPECT_EQ(s.shown().currentPage, 0);
  EXPECT_FALSE(s.ctx.engine.soundOn);
  EXPECT_EQ(s.textAt(0, 13, 16, 3), "Off");
}

TEST(PageSwitch, MainPageFieldsAreBroughtUpToDateOnReturn) {
  PageSession s;
  s.tapExtended(scan::F2);
  s.start();
  // Four beats of 0.5 s make a 2 s bar, so bars start at about 0, 2 and 4 s.
  s.runFor(5);  // bars 1 to 3 begin while the Main page is hidden
  ASSERT_GE(s.ctx.engine.barNumber, 3);
  // Confirms that the field is still out of date on the hidden page; otherwise finding it after
  // the return would prove nothing.
  EXPECT_NE(s.textAt(0, 19, 23, 9), "-Actual :");
  // Pressed and then stepped pass by pass, because a longer run could reach the next bar start,
  // which might refresh the fields by itself.
  s.pressExtended(scan::F10);
  ASSERT_TRUE(passUntilHolds(s, "the return to the Main page", 1000,
                             [&] { return s.ctx.frame.page.currentPage == 0; }));
  // In the same pass, before any further bar start.
  char expected[32];
  // Fifteen columns, as read back below: for bar 3, "Bar │Bts:    3│". The buffer needs more bytes
  // than that, since each │ takes three in UTF-8.
  std::snprintf(expected, sizeof expected, "Bar │Bts:%5d│",
                static_cast<int>(s.ctx.engine.barNumber));
  EXPECT_EQ(s.textAt(0, 16, 23, 15), expected);
  EXPECT_EQ(s.textAt(0, 19, 23, 9), "-Actual :");
  EXPECT_EQ(s.textAt(0, 13, 19, 3), "   ");
  EXPECT_TRUE(s.terminalShows(0));
}

TEST(PageSwitch, TheDosPageIsNotAnnouncedAndKeepsNoMessageLine) {
  PageSession s;
  s.tapExtended(scan::F3);
  // The first check rules out an announcement at the switch, the one after the long run a later
  // standard line.
  EXPECT_EQ(s.rowText(3, 25), std::string(40, ' '));
  s.runFor(20);  // the standard lines do not rotate onto it
  EXPECT_EQ(s.rowText(3, 25), std::string(40, ' '));
}

TEST(PageSwitch, F5ToF7AreFalseKeysOnTheFortyColumnScreen) {
  for (int scanCode : {scan::F5, scan::F6, scan::F7}) {
    // A fresh session for each key, so the error left by one key cannot satisfy the checks for the
    // next.
    PageSession s;
    s.tapExtended(scanCode);
    EXPECT_EQ(s.shown().currentPage, 0) << scanCode;
    EXPECT_EQ(s.ctx.frame.message.shownKey, "ErrorKey") << scanCode;
    EXPECT_EQ(s.textAt(0, 25, 1, 40), "************** False key! **************") << scanCode;
    EXPECT_TRUE(s.ctx.frame.keys.pendingKey.empty());
  }
}

// ---------------------------------------------------------------------------------------------
// Refusals on the displays that lack video pages or the 40-column mode.

struct RefusalCase {
  AdapterKind kind;
  int scan;
  const char* text;  // nullptr: accepted
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing case in place of
// the raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << (c.kind == AdapterKind::Single ? "single" : "pages80") << " scan " << c.scan;
}

class PageKeyOnSmallDisplay : public ::testing::TestWithParam<RefusalCase> {};

// Both texts are exactly 40 characters long, so they equal the full message line without padding.
constexpr const char* kNoPages = "Page switch not possible on MDA/Hercules";
constexpr const char* kNoForty = "Page switch not possible on 80x25 screen";

TEST_P(PageKeyOnSmallDisplay, IsRefusedWithItsText) {
  const RefusalCase& c = GetParam();
  PageSession s(c.kind);
  s.runFor(4);  // past the page announcement of the rhythm entry
  const int bellsBefore = s.sim.bells();
  s.tapExtended(c.scan);
  // A row without a text stops here, before the null pointer could reach the string comparison
  // below.
  ASSERT_NE(c.text, nullptr);
  EXPECT_EQ(s.shown().currentPage, 0);
  EXPECT_EQ(s.shown().visiblePage, 0);
  EXPECT_EQ(s.pc.text().visiblePage(), 0);
  EXPECT_EQ(s.ctx.frame.message.shownKey, "ErrorPageKey");
  EXPECT_EQ(s.textAt(0, 25, 1, 40), c.text);
  EXPECT_EQ(s.presetAt(0, 25, 1), 2);
  EXPECT_FLOAT_EQ(s.ctx.frame.message.shownSeconds, 1);
  EXPECT_TRUE(s.ctx.frame.keys.pendingKey.empty());
  EXPECT_EQ(s.sim.bells(), bellsBefore + 1);  // idle with the sound on
  EXPECT_TRUE(s.terminalShows(0));
}

// 63, 64 and 65 are the scan codes of F5, F6 and F7. The Pages80 rows leave out F1, F2, F3 and F8,
// which that adapter accepts.
INSTANTIATE_TEST_SUITE_P(Refusals, PageKeyOnSmallDisplay,
                         ::testing::Values(RefusalCase{AdapterKind::Single, scan::F1, kNoPages},
                                           RefusalCase{AdapterKind::Single, scan::F2, kNoPages},
                                           RefusalCase{AdapterKind::Single, scan::F3, kNoPages},
                                           RefusalCase{AdapterKind::Single, scan::F4, kNoPages},
                                           RefusalCase{AdapterKind::Single, 63, kNoPages},
                                           RefusalCase{AdapterKind::Single, scan::F8, kNoPages},
                                           RefusalCase{AdapterKind::Single, scan::F9, kNoPages},
                                           RefusalCase{AdapterKind::Pages80, scan::F4, kNoForty},
                                           RefusalCase{AdapterKind::Pages80, 63, kNoForty},
                                           RefusalCase{AdapterKind::Pages80, 64, kNoForty},
                                           RefusalCase{AdapterKind::Pages80, 65, kNoForty},
                                           RefusalCase{AdapterKind::Pages80, scan::F9, kNoForty}));

// F10 asks for the Main page, which is already in view on video page 0, so there is nothing to
// refuse: message and bell count must stay as they were.
TEST(PageSwitch, F10IsAcceptedSilentlyWithoutVideoPages) {
  PageSession s(AdapterKind::Single);
  s.runFor(4);
  const std::string shownKey = s.ctx.frame.message.shownKey;
  const int bellsBefore = s.sim.bells();
  s.tapExtended(scan::F10);
  EXPECT_EQ(s.shown().currentPage, 0);
  EXPECT_EQ(s.ctx.frame.message.shownKey, shownKey);
  EXPECT_EQ(s.sim.bells(), bellsBefore);
  EXPECT_TRUE(s.ctx.frame.keys.pendingKey.empty());
}

// The counterpart of the idle refusal, which rings once: during a run the text appears but the
// bell count stays.
TEST(PageSwitch, RefusalWhileRunningDoesNotBeep) {
  PageSession s(AdapterKind::Single);
  s.start();
  const int bellsBefore = s.sim.bells();
  s.tapExtended(scan::F1);
  EXPECT_EQ(s.textAt(0, 25, 1, 40), kNoPages);
  EXPECT_EQ(s.sim.bells(), bellsBefore);
}

struct WidePageCase {
  int scan;
  Shown expected;
};

class PageKeyOnEightyColumns : public ::testing::TestWithParam<WidePageCase> {};

// The pages that need only video pages work on the 80-column screen, centred like the
// Main page.
TEST_P(PageKeyOnEightyColumns, ShowsThePage) {
  PageSession s(AdapterKind::Pages80);
  s.tapExtended(GetParam().scan);
  EXPECT_EQ(s.shown().currentPage, GetParam().expected.currentPage);
  EXPECT_EQ(s.pc.text().visiblePage(), GetParam().expected.visiblePage);
  EXPECT_NE(s.ctx.frame.message.shownKey, "ErrorPageKey");
  EXPECT_TRUE(s.terminalShows(GetParam().expected.visiblePage));
}

INSTANTIATE_TEST_SUITE_P(Pages80, PageKeyOnEightyColumns,
                         ::testing::Values(WidePageCase{scan::F1, {1, 1}},
                                           WidePageCase{scan::F2, {2, 2}},
                                           WidePageCase{scan::F3, {kDosShown, 3}},
                                           WidePageCase{scan::F8, {8, 3}}));

TEST(PageSwitch, HelpPageNameIsCentredOnTheEightyColumnScreen) {
  PageSession s(AdapterKind::Pages80);
  s.tapExtended(scan::F1);
  EXPECT_EQ(s.textAt(1, 25, 1, 40), "               Help page                ");
  // textAt counts columns from the centred 40-column area, rowText from the screen's edge. The
  // margin is (80 - 40) / 2 = 20 columns; without it "Help" would stand in columns 16 to 19 and
  // this check would fail.
  EXPECT_EQ(s.rowText(1, 25).substr(0, 20), std::string(20, ' '));
}

// ---------------------------------------------------------------------------------------------
// The page title and the announcement.

TEST(PageSwitch, PageTitleIsCentredInFortyCharacters) {
  // An odd space goes to the right: "Main page" has 9 characters, leaving 31 spaces, 15 before and
  // 16 after. "Metronome page" has 14 and gets 13 on each side.
  PageSession s;
  struct {
    int page;
    const char* title;
  } cases[] = {{0, "               Main page                "},
               {9, "             Metronome page             "},
               {3, "               'DOS' page               "},
               {kDosShown, "                                        "}};
  for (const auto& c : cases) {
    // Sets the page number directly and calls setPageTitle alone, so the title is tested without a
    // page switch.
    s.ctx.frame.page.currentPage = c.page;
    setPageTitle(s.ctx);
    EXPECT_EQ(s.ctx.frame.standardLines[6], c.title) << c.page;
  }
}

TEST(PageSwitch, NewPageAnnouncesItsNameForThreeSeconds) {
  PageSession s;
  s.runFor(4);
  s.tapExtended(scan::F4);
  EXPECT_EQ(s.ctx.frame.message.shownKey, "StandardPage 4");
  EXPECT_EQ(s.textAt(4, 25, 1, 40), "               Info page                ");
  EXPECT_EQ(s.presetAt(4, 25, 1), 3);
  // The two runs bracket the three seconds: the name still stands after 2.9 s and is gone after
  // 3.1 s.
  s.runFor(2.9);
  EXPECT_EQ(s.ctx.frame.message.shownKey, "StandardPage 4");
  s.runFor(0.2);
  EXPECT_NE(s.ctx.frame.message.shownKey, "StandardPage 4");
  EXPECT_NE(s.textAt(4, 25, 1, 40), "               Info page                ");
}

TEST(PageSwitch, MetronomePageAnnouncesOnItsPendulumPages) {
  PageSession s;
  s.tapExtended(scan::F9);
  // The message key carries the logical page 9, while the line itself is drawn on video page 6.
  EXPECT_EQ(s.ctx.frame.message.shownKey, "StandardPage 9");
  EXPECT_EQ(s.textAt(6, 25, 1, 40), "             Metronome page             ");
  EXPECT_TRUE(s.terminalShows(6));
}

// ---------------------------------------------------------------------------------------------
// The held view: the terminal never sees a page while it is being drawn.

// Forwards to the simulated display and checks every screen presented.
class WatchingDisplay : public Display {
 public:
  WatchingDisplay(std::unique_ptr<Display> inner, std::function<void()> check)
      : inner_(std::move(inner)), check_(std::move(check)) {}
  // The check runs before the view is forwarded, so it sees the program's state at the moment of
  // presenting.
  void present(const ScreenView& view) override {
    check_();
    inner_->present(view);
  }
  void bell() override { inner_->bell(); }
  void hostNotice(std::string_view text) override { inner_->hostNotice(text); }

 private:
  std::unique_ptr<Display> inner_;
  std::function<void()> check_;
};

// One key press to watch: the keys that lead to the old page, the key that leaves it, and whether
// a run is going on meanwhile.
struct WholeCase {
  const char* name;
  std::vector<int> before;
  int scan;
  bool running;
};

void PrintTo(const WholeCase& c, std::ostream* os) {
  *os << c.name;
}

class PageSwitchPresentation : public ::testing::TestWithParam<WholeCase> {};

TEST_P(PageSwitchPresentation, ShowsTheNewPageOnceAndWhole) {
  const WholeCase& c = GetParam();
  PageSession s;
  s.keys(c.before);
  if (c.running) s.start();
  s.runFor(0.2);

  // At every present: the video page on screen, and whether the old page was still on
  // screen while the page key waited or was being handled (the switch consumes it last).
  const int oldPage = s.pc.text().visiblePage();
  std::vector<int> presentedPages;
  int presentsWhileSwitching = 0;
  int newPageWhileSwitching = 0;
  auto check = [&] {
    const int onScreen = s.pc.text().visiblePage();
    // A waiting key marks the switch as unfinished, so a new page in view at this point would be
    // one still being drawn.
    if (!s.ctx.frame.keys.pendingKey.empty()) {
      ++presentsWhileSwitching;
      if (onScreen != oldPage) ++newPageWhileSwitching;
    }
    presentedPages.push_back(onScreen);
  };
  auto& display = s.sim.ports().display;
  // The right side is evaluated first: the simulated display moves into the wrapper, and the
  // wrapper then takes its place in the same slot.
  display = std::make_unique<WatchingDisplay>(std::move(display), check);

  const Shown before = s.shown();
  s.pressExtended(c.scan);
  bool switched = false;
  for (int pass = 0; pass < 1000 && !switched; ++pass) {
    // Cleared for each pass, so that after the loop the list holds the presents of the switching
    // pass alone.
    presentedPages.clear();
    mainLoopPass(s.ctx);
    // Both numbers are compared because the step from Dos to Play changes currentPage but stays on
    // video page 3.
    switched =
        s.shown().currentPage != before.currentPage || s.shown().visiblePage != before.visiblePage;
  }
  ASSERT_TRUE(switched);
  const int newPage = s.pc.text().visiblePage();
  EXPECT_EQ(newPageWhileSwitching, 0) << "of " << presentsWhileSwitching;
  // In the switching pass the old page may still be presented before the key is handled;
  // the new page appears once, as it stands at the end of the pass.
  ASSERT_FALSE(presentedPages.empty());
  EXPECT_EQ(presentedPages.back(), newPage);
  int newPresents = 0;
  for (int page : presentedPages) {
    if (page == newPage) {
      ++newPresents;
    } else {
      EXPECT_EQ(page, oldPage);
    }
  }
  // In the PlayIdle case old and new page are both video page 3, so presents from before and after
  // the switch cannot be told apart and the count is not checked.
  if (newPage != oldPage) {
    EXPECT_EQ(newPresents, 1);
  }
  EXPECT_TRUE(s.terminalShows(newPage));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PageSwitchPresentation,
    ::testing::Values(
        WholeCase{"HelpIdle", {}, scan::F1, false}, WholeCase{"RhythmIdle", {}, scan::F2, false},
        WholeCase{"RhythmRunning", {}, scan::F2, true}, WholeCase{"DosRunning", {}, scan::F3, true},
        WholeCase{"PlayIdle", {scan::F3}, scan::F3, false},
        WholeCase{"InfoRunning", {}, scan::F4, true}, WholeCase{"BlinkRunning", {}, scan::F8, true},
        WholeCase{"MetronomeIdle", {}, scan::F9, false},
        WholeCase{"MetronomeRunning", {}, scan::F9, true},
        WholeCase{"MetronomeBackRunning", {scan::F2, scan::F9}, scan::F9, true},
        WholeCase{"MainFromRhythmRunning", {scan::F2}, scan::F10, true}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rhythmate::testing
