/*
 * Runs a simulated session and reads the small pendulum back from screen page 0, rows 22 and 23,
 * with its beat line on row 17. A test enters a rhythm, starts it with the space key and lets
 * runBeats advance it, looking at the screen either from the callback for each displayed beat or
 * once the beats have passed. The last test instead sets the engine's flags by hand and makes a
 * single main loop pass.
 */
#include "main_pages/main_page_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beat_pages/beat_watch.h"
#include "core/screen.h"
#include "core/state_queries.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

constexpr int kYellow = 14;

struct Picture {
  std::string top, bottom;
  int foreground = 0, background = 0;
  bool operator==(const Picture&) const = default;
};

// Lets a failed comparison print the rows and colours instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Picture& p) {
  return out << '"' << p.top << "\" / \"" << p.bottom << "\" " << p.foreground << " on "
             << p.background;
}

// One cell stands for the colour of the whole picture. Column 17 is a solid block when upright,
// the backslash when leaning left and a blank when leaning right, where only its attribute counts.
Picture miniPendulum(const Session& s) {
  return {s.textAt(0, 22, 14, 8), s.textAt(0, 23, 14, 8), s.foregroundAt(0, 22, 17),
          s.backgroundAt(0, 22, 17)};
}

// Colour preset 6 on a colour screen is 3 on 1; yellow stands on preset 1's background 1.
const std::string kUpright = "  ▐██▌  ", kLeaningLeft = "███\\    ", kLeaningRight = "    /███";

TEST(MiniPendulum, StandsUprightWhileIdleInTheColourOfTheFirstBeat) {
  for (char accent : {'\r', 'N'}) {
    Session s;
    s.enter("4 4 4 4", "", accent);
    const int colour = accent == 'N' ? 3 : kYellow;
    EXPECT_EQ(miniPendulum(s), (Picture{kUpright, kUpright, colour, 1})) << "accent " << accent;
  }
}

TEST(MiniPendulum, SwingsWithTheBeatsAndTheBeatLineFollowsOnTheMainPage) {
  Session s;
  s.enter("4 -8 4");
  s.press(' ');
  std::vector<Picture> pictures;
  std::vector<std::string> beatLines;
  runBeats(s, 4, [&](const DisplayedBeat&) {
    pictures.push_back(miniPendulum(s));
    beatLines.push_back(s.textAt(0, 17, 23, 18));
  });
  // The swing alternates per beat, not per bar: with three beats, the first beat leans left in one
  // bar and right in the next.
  EXPECT_EQ(pictures, (std::vector<Picture>{{kLeaningLeft, kLeaningLeft, kYellow, 1},
                                            {kLeaningRight, kLeaningRight, kYellow, 1},
                                            {kLeaningLeft, kLeaningLeft, 3, 1},
                                            {kLeaningRight, kLeaningRight, kYellow, 1}}));
  // The minus of -8 shows as the accent colour in the second picture; the beat line gives the bare
  // length 8.
  EXPECT_EQ(beatLines, (std::vector<std::string>{"Len│Beat:    4│  1", "Len│Beat:    8│  2",
                                                 "Len│Beat:    4│  3", "Len│Beat:    4│  1"}));

  s.press(' ');
  runBeats(s, 4, [](const DisplayedBeat&) {});
  ASSERT_TRUE(isIdle(s.ctx));
  EXPECT_EQ(miniPendulum(s).top, kUpright);
}

TEST(MiniPendulum, IsLeftAloneWhileAnotherPageIsShownAndRedrawnOnTheWayBack) {
  Session s;
  s.enter("4 4 4 4");
  s.press(' ');
  runBeats(s, 1, [](const DisplayedBeat&) {});
  s.tapExtended(scan::F2);
  for (int row : {17, 22, 23}) printAt(s.ctx, row, 14, "????????");
  runBeats(s, 3, [](const DisplayedBeat&) {});
  EXPECT_EQ(s.textAt(0, 22, 14, 8), "????????");
  EXPECT_EQ(s.textAt(0, 17, 14, 8), "????????");

  s.pressExtended(scan::F10);
  runBeats(s, 1, [](const DisplayedBeat&) {});
  // The side depends on how many beats passed unseen, so it is taken from the engine.
  const std::string expected = s.ctx.engine.pendulumRight ? kLeaningRight : kLeaningLeft;
  EXPECT_EQ(miniPendulum(s).top, expected);
}

// A beat shown late has the alert colours on the small pendulum's beat line: the pass that
// displays the beat draws the line before the lateness is forgotten.
TEST(MiniPendulum, ALateBeatShowsOnTheBeatLineInTheAlertColours) {
  Session s;
  s.enter("4 4 4 4");
  s.press(' ');
  runBeats(s, 2, [](const DisplayedBeat&) {});
  ASSERT_EQ(s.presetAt(0, 17, 40), 1);
  // The beat step came late: its display is still due in the next pass.
  s.ctx.engine.beatStepLate = true;
  s.ctx.engine.beatDisplayDue = true;
  mainLoopPass(s.ctx);
  // The cleared flag proves this pass displayed the beat.
  ASSERT_FALSE(s.ctx.engine.beatDisplayDue);
  EXPECT_EQ(s.presetAt(0, 17, 40), 2);
  EXPECT_FALSE(s.ctx.engine.beatStepLate);
}

}  // namespace
}  // namespace rhythmate::testing
