// The fields the beat and key work mark "now": they wait for the drawer start-up installs, a
// keyboard-guard read draws them before it reads, and a check point draws them in the order
// where one field relies on the colours another leaves.
#include <gtest/gtest.h>

#include <optional>

#include "core/due_fields.h"
#include "core/presets.h"
#include "core/screen.h"
#include "supervision/keyboard_guard.h"
#include "support/program_fixture.h"

namespace rhythmate {
namespace {

using testing::ProgramFixture;

TEST(MarkedFields, WaitForTheDrawerStartUpInstalls) {
  ProgramFixture f(AdapterKind::Pages40, std::nullopt);
  f.ctx.due.mainPageNow.mainTempo = true;
  drawMarkedFields(f.ctx);
  EXPECT_TRUE(f.ctx.due.mainPageNow.mainTempo) << "drawn, or dropped, with no drawer";

  f.runStartUp('C');
  f.ctx.tempo.tempo = 123;
  f.ctx.due.mainPageNow.mainTempo = true;
  drawMarkedFields(f.ctx);
  EXPECT_FALSE(f.ctx.due.mainPageNow.mainTempo);
  EXPECT_EQ(f.textAt(0, 18, 33, 3), "123");
}

TEST(MarkedFields, AKeyboardGuardReadDrawsThem) {
  ProgramFixture f;
  f.ctx.tempo.tempo = 87;
  f.ctx.due.mainPageNow.mainTempo = true;
  f.ctx.due.beatPagesNow.blinkTempo = true;
  guardKeyboard(f.ctx);
  EXPECT_FALSE(f.ctx.due.mainPageNow.mainTempo);
  EXPECT_FALSE(f.ctx.due.beatPagesNow.blinkTempo);
  EXPECT_EQ(f.textAt(0, 18, 33, 3), " 87");
}

// The rest marker is blanked in the colours in force: after the run-state panel those are the
// normal ones, whatever the work before left.
TEST(MarkedFields, TheRestMarkerIsBlankedAfterThePanelInItsNormalColours) {
  ProgramFixture f;
  printAt(f.ctx, 13, 19, "999");
  applyPreset(f.ctx, kAlert);
  f.ctx.due.mainPageNow.restMarkerCleared = true;
  f.ctx.due.mainPageNow.statePanel = true;
  drawMarkedFields(f.ctx);
  EXPECT_EQ(f.textAt(0, 13, 19, 3), "   ");
  EXPECT_EQ(f.presetAt(0, 13, 19), kNormal);
  EXPECT_EQ(f.presetAt(0, 13, 21), kNormal);
}

}  // namespace
}  // namespace rhythmate
