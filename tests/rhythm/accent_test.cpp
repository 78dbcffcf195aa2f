#include "rhythm/accent.h"

#include <gtest/gtest.h>

#include "core/screen.h"
#include "core/state_queries.h"
#include "main_pages/main_page_due.h"
#include "main_pages/main_page_fields.h"
#include "rhythm/rhythm_analysis.h"
#include "support/program_fixture.h"
#include "support/session.h"

namespace rhythmate {
namespace {

using testing::ProgramFixture;
using testing::Session;

TEST(Accent, StatusFieldShowsTheSetting) {
  ProgramFixture program;
  Context& ctx = program.ctx;
  ctx.rhythm.accentsOn = true;
  showAccentStatus(ctx);
  EXPECT_EQ(program.textAt(0, 15, 16, 3), "─On");
  EXPECT_EQ(program.presetAt(0, 15, 16), 1);
  EXPECT_EQ(program.presetAt(0, 15, 17), 4);
  EXPECT_EQ(program.presetAt(0, 15, 18), 4);
  ctx.rhythm.accentsOn = false;
  showAccentStatus(ctx);
  EXPECT_EQ(program.textAt(0, 15, 16, 3), "Off");
  for (int column = 16; column <= 18; ++column) EXPECT_EQ(program.presetAt(0, 15, column), 2);
  EXPECT_EQ(ctx.pc.text().foreground(), ctx.frame.presets[1].foreground);
}

TEST(Accent, ToggleFlipsTheOptionAndTheAccentTest) {
  ProgramFixture program;
  Context& ctx = program.ctx;
  ctx.rhythm.rhythmText = "4 4 4 4";
  analyseRhythm(ctx);
  ctx.rhythm.accentsOn = true;
  ctx.engine.currentBeat = 3;
  toggleAccent(ctx);
  drawDueMainPageFields(ctx);
  EXPECT_FALSE(ctx.rhythm.accentsOn);
  EXPECT_FALSE(beatIsAccented(ctx, 1));
  EXPECT_EQ(program.textAt(0, 15, 16, 3), "Off");
  toggleAccent(ctx);
  drawDueMainPageFields(ctx);
  EXPECT_TRUE(ctx.rhythm.accentsOn);
  EXPECT_TRUE(beatIsAccented(ctx, 1));
  EXPECT_EQ(program.textAt(0, 15, 16, 3), "─On");
}

// The mini pendulum (rows 22 and 23, columns 14 to 21) is redrawn only when the beat shown
// can carry an accent.
TEST(Accent, ToggleRedrawsTheMiniPendulumOnlyForAnAccentableBeat) {
  struct Case {
    const char* line;
    int shownBeat;
    bool redrawn;
  };
  for (const Case& c :
       {Case{"4 4 4 4", 3, false}, Case{"4 4 4 4", 1, true}, Case{"4 4 -4 4", 3, true}}) {
    ProgramFixture program;
    Context& ctx = program.ctx;
    ctx.rhythm.rhythmText = c.line;
    analyseRhythm(ctx);
    ctx.engine.currentBeat = c.shownBeat;
    // Mark the pendulum's cells so that any redraw shows.
    for (int row = 22; row <= 23; ++row) printAt(ctx, row, 14, "????????");
    toggleAccent(ctx);
    drawDueMainPageFields(ctx);
    bool untouched =
        program.textAt(0, 22, 14, 8) == "????????" && program.textAt(0, 23, 14, 8) == "????????";
    EXPECT_EQ(!untouched, c.redrawn) << c.line << " beat " << c.shownBeat;
    // Redrawn in the colour of the new setting: accents are now off, so not the accent yellow.
    if (c.redrawn) {
      EXPECT_EQ(program.presetAt(0, 22, 16), 6) << c.line << " beat " << c.shownBeat;
    }
  }
}

// The key marks its fields; the pass that dispatched it draws them before the screen is
// next presented, once: a second drawing of the marks finds none left.
TEST(Accent, KeyDrawsItsMarkedFieldsOnceInTheSamePass) {
  Session s;
  s.enter("4 4 4 4");
  s.runFor(0.1);
  s.tap('a');
  ASSERT_FALSE(s.ctx.rhythm.accentsOn);
  EXPECT_EQ(s.textAt(0, 15, 16, 3), "Off");
  const int column = 16 + s.ctx.frame.columnOffset;
  EXPECT_EQ(s.sim.lastCell(15, column) & 0xff, 'O');
  EXPECT_EQ(s.sim.lastCell(15, column + 1) & 0xff, 'f');
  EXPECT_FALSE(s.ctx.due.mainPage.accentField);
  EXPECT_FALSE(s.ctx.due.mainPage.miniPendulum);
  printAt(s.ctx, 15, 16, "???");
  drawDueMainPageFields(s.ctx);
  EXPECT_EQ(s.textAt(0, 15, 16, 3), "???");
}

}  // namespace
}  // namespace rhythmate
