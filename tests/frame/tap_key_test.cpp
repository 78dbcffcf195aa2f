// The tap-tempo key in whole sessions on the simulated host: the taps timed on its virtual
// clock, through the keyboard buffer, the keyboard guard and the dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/page_ids.h"
#include "platform/scan_codes.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

// Taps the key `times` times, `apart` seconds apart on the virtual clock, and runs on for
// `apart` after the last.
void tapTimes(Session& s, char key, int times, double apart) {
  for (int i = 0; i < times; ++i) s.tap(key, apart);
}

// Every row of every video page, as shown to the user and drawn on the hidden pages.
std::vector<std::string> allPages(const Session& s) {
  std::vector<std::string> rows;
  for (int page = 0; page < 8; ++page) {
    for (int row = 1; row <= 25; ++row) rows.push_back(s.rowText(page, row));
  }
  return rows;
}

struct PageCase {
  const char* name;
  std::vector<int> pageKeys;  // the function keys that bring the page into view
  char key;
  int videoPage;  // where the page shows the tempo; -1: the page shows no tempo
  int row, column;
  std::string shown;
};

class TapOnEachPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(TapOnEachPage, FourTapsHalfASecondApartSetAndShow120) {
  const PageCase& c = GetParam();
  Session s;
  s.enter("4 4 4 4", "90");
  for (int key : c.pageKeys) s.tapExtended(key, 0.3);
  const int bellsBefore = s.sim.bells();

  s.tap(c.key, 0.5);
  EXPECT_EQ(s.ctx.tempo.tempo, 90);  // one tap is no series yet
  tapTimes(s, c.key, 3, 0.5);

  EXPECT_EQ(s.ctx.tempo.tempo, 120);
  EXPECT_FALSE(s.ctx.tempo.tempoClamped);
  EXPECT_EQ(s.ctx.tempo.tempoText, "120");
  if (c.videoPage >= 0) {
    EXPECT_EQ(s.textAt(c.videoPage, c.row, c.column, static_cast<int>(c.shown.size())), c.shown);
  }
  EXPECT_NE(s.ctx.frame.message.shownKey, "ErrorKey");
  EXPECT_EQ(s.sim.bells(), bellsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, TapOnEachPage,
    ::testing::Values(
        PageCase{"Main", {}, 'T', kMainVideoPage, 21, 16, "120"},
        PageCase{"MainLowerCase", {}, 't', kMainVideoPage, 21, 16, "120"},
        PageCase{"Rhythm", {scan::F2}, 'T', kRhythmVideoPage, 2, 18, "120"},
        PageCase{"Blink", {scan::F8}, 'T', kBlinkVideoPage, 14, 16, "Tempo: 120"},
        // Not reversed like the pendulum's keys: the weight moves to 120 on its scale.
        PageCase{"Metronome", {scan::F9}, 'T', kMiddlePendulumVideoPage, 24, 12, "120"},
        PageCase{"Help", {scan::F1}, 'T', -1, 0, 0, ""},
        PageCase{"Dos", {scan::F3}, 'T', -1, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Compared with a session left alone at the same moments, so that the clock lines agree.
TEST(TapKey, TheFirstTapOfASeriesChangesNoScreen) {
  Session tapped, alone;
  for (Session* s : {&tapped, &alone}) {
    s->enter("4 4 4 4", "90");
    s->runFor(0.3);
  }
  tapped.tap('T', 0.5);
  alone.runFor(0.5);
  EXPECT_EQ(allPages(tapped), allPages(alone));
  // Two seconds after a tap the series has ended: the next tap is a first tap again.
  tapped.runFor(1.5);
  tapped.tap('T', 0.5);
  alone.runFor(2.0);
  EXPECT_EQ(allPages(tapped), allPages(alone));
  EXPECT_EQ(tapped.ctx.tempo.tempo, 90);
  tapped.tap('T', 0.5);
  EXPECT_EQ(tapped.ctx.tempo.tempo, 120);
}

// The tapped tempo takes the tempo keys' own path: the run, every page and the message line
// follow it as they follow keypad 5 pressed at the same moments.
TEST(TapKey, DuringARunTheTapsActExactlyAsATempoKey) {
  Session tapped, keyed;
  for (Session* s : {&tapped, &keyed}) {
    s->enter("4 4 4 4", "90");
    s->tap(' ', 1.0);
  }
  tapped.tap('T', 0.5);
  keyed.runFor(0.5);
  for (int i = 0; i < 3; ++i) {
    tapped.tap('T', 0.5);
    keyed.pressKeypad('5', scan::Keypad5);
    keyed.runFor(0.5);
  }
  tapped.runFor(3.0);
  keyed.runFor(3.0);

  ASSERT_EQ(tapped.ctx.tempo.tempo, 120);
  EXPECT_EQ(tapped.sim.onsets(), keyed.sim.onsets());
  EXPECT_EQ(allPages(tapped), allPages(keyed));
}

struct LimitCase {
  const char* name;
  double apart;
  int tempo;
  std::string shown;
};

class TapAtALimit : public ::testing::TestWithParam<LimitCase> {};

// At a limit the taps do what a tempo key does there: the tempo in the alert colours, and a
// running accelerando stops.
TEST_P(TapAtALimit, ClampsShowsTheLimitAndStopsTheChange) {
  const LimitCase& c = GetParam();
  Session s;
  s.enter("4 4 4 4", "120");
  s.tap(' ', 0.3);
  s.tap('>', 0.3);
  ASSERT_EQ(s.ctx.autoTempo.autoChange, 1);
  tapTimes(s, 'T', 3, c.apart);
  s.tap('T', 0.02);  // read before the next bar start clears the mark
  EXPECT_EQ(s.ctx.tempo.tempo, c.tempo);
  EXPECT_TRUE(s.ctx.tempo.tempoClamped);
  EXPECT_EQ(s.ctx.autoTempo.autoChange, 0);
  EXPECT_EQ(s.textAt(kMainVideoPage, 21, 16, 3), c.shown);
  EXPECT_EQ(s.presetAt(kMainVideoPage, 21, 17), 2);
}

INSTANTIATE_TEST_SUITE_P(Limits, TapAtALimit,
                         ::testing::Values(LimitCase{"VeryFast", 0.1, 255, "255"},
                                           LimitCase{"Slow", 1.95, 32, " 32"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rhythmate::testing
