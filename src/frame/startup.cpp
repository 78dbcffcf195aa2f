/*
 * Brings the screen from its unprobed state to painted pages before the rhythm entry runs. Two
 * probes come first, and their results, noVideoPages and columnOffset in ctx.frame, steer what
 * follows: the default answer of the video-type question and the pages that get painted. The texts
 * come from ctx.texts one after another, so the tables must be read in stream order. The start
 * page stays up while the user answers, and the fixed pages are painted once the colour presets
 * are filled.
 */
#include "frame/startup.h"

#include <string>

#include "beat_pages/pendulum_pages.h"
#include "core/context.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/page_text.h"
#include "core/screen.h"
#include "core/standard_lines.h"
#include "frame/due_fields.h"
#include "frame/video_type.h"
#include "platform/cp437.h"
#include "platform/soft_keys.h"

namespace rhythmate {
namespace {

// Can the adapter write to video page 1 while page 0 stays visible?
bool probeVideoPages(Context& ctx) {
  TextAdapter& text = ctx.pc.text();
  // A false return means the adapter refused page 1; page 0 is selected again either way, so later
  // writing lands there.
  bool refused = !text.setActivePage(1);
  text.setActivePage(0);
  return !refused;
}

void showWaitMessage(Context& ctx) {
  ctx.pc.text().clear();
  printAt(ctx, 13, 1, "      Wait, initializing..........      ");
}

void fillStandardLines(Context& ctx) {
  auto& lines = ctx.frame.standardLines;
  lines[kVersionLine] = cp437("════──── RHYTHMATE version ") + kVersionText + cp437(" ────════");
  lines[kMakerLine] = cp437("█▓▒░░ ") + cp437(makerLine()) + kReleaseDate + cp437(" ░░▒▓█");
  lines[kHelpHintLine] = "           Press F1 for Help            ";
}

void showStartPage(Context& ctx) {
  TextAdapter& text = ctx.pc.text();
  text.clear();
  auto reverse = [&] { setColours(ctx, 0, 7); };
  auto normal = [&] { setColours(ctx, 7, 0); };
  reverse();
  printAt(ctx, 25, 1, "              License page              ");
  normal();
  at(ctx, 1, 1);
  printCodes(ctx, ctx.frame.standardLines[kVersionLine]);
  at(ctx, 2, 1);
  printCodes(ctx, ctx.frame.standardLines[kMakerLine]);
  reverse();
  printAt(ctx, 4, 5, "Real-Time Multi-Media Metronome");
  normal();
  printAt(ctx, 6, 1, "* independent of CPU and its speed");
  printAt(ctx, 7, 1, "* any rhythm specifying beat intervals");
  printAt(ctx, 8, 1, "* sounding (via PC speaker) and");
  printAt(ctx, 9, 3, "visualizing rhythmic (accented) beats");
  printAt(ctx, 10, 1, "* real moving metronome simulation");
  printAt(ctx, 11, 1, "* blinking full screen for deaf people");
  printAt(ctx, 12, 1, "* bar statistics (a.o. tempo and times)");
  printAt(ctx, 13, 1, "* optional accelerando and rallentando");
  printAt(ctx, 14, 1, "* and many other bells and whistles");
}

int readNumberItem(Context& ctx) {
  // std::stoi throws on an item that is not a number, which runProgram reports as an internal
  // error.
  return std::stoi(ctx.texts.next());
}

// Text tables 1 to 5: page names, tempo names, spinner characters, run states, clicks.
void readTextTables(Context& ctx) {
  TextStream& texts = ctx.texts;
  // These tables count from 1. One read too many or too few shifts the items read after it.
  for (int i = 1; i <= 11; ++i) ctx.frame.page.pageNames[i] = texts.next();
  for (int i = 1; i <= 16; ++i) ctx.tempo.tempoNames[i] = texts.next();
  for (int i = 1; i <= 8; ++i) ctx.stats.spinnerChars[i] = texts.next();
  // A run state takes seven items, four texts and three numbers, so the five states take 35.
  for (int s = 1; s <= 5; ++s) {
    RunStateRow& row = ctx.engine.runStateTable[s];
    row.name = texts.next();
    row.nameStyle = static_cast<Preset>(readNumberItem(ctx));
    row.caption = texts.next();
    row.captionStyle = static_cast<Preset>(readNumberItem(ctx));
    row.hint1 = texts.next();
    row.hint2 = texts.next();
    row.hintStyle = static_cast<Preset>(readNumberItem(ctx));
  }
  for (int i = 1; i <= 3; ++i) ctx.engine.clickText[i] = texts.next();
}

void readRodPieces(Context& ctx) {
  for (int set = 1; set <= 2; ++set) {
    for (int r = 1; r <= 12; ++r) ctx.pendulum.rodSegments[set][r] = ctx.texts.next();
  }
}

void paintFixedPages(Context& ctx) {
  paintPageText(ctx, kHelpVideoPage);
  stampVersionAndDate(ctx, 1);
  returnToMainPage(ctx);

  // With the 80-column layout the painting ends after Help: switchPage refuses the pendulum and
  // Info pages there.
  if (ctx.frame.columnOffset != 0) return;
  readRodPieces(ctx);
  for (int page : {kLeftPendulumVideoPage, kRightPendulumVideoPage}) {
    ctx.frame.page.activePage = page;
    drawSidePendulumPage(ctx);
  }
  paintPageText(ctx, kMiddlePendulumVideoPage);
  for (int r = 1; r <= 13; ++r) drawMiddleRodRow(ctx, r);
  drawMiddleWeight(ctx);
  stampVersionAndDate(ctx);
  paintPageText(ctx, kInfoVideoPage);
  returnToMainPage(ctx);
}

}  // namespace

void startUp(Context& ctx) {
  FrameState& frame = ctx.frame;
  installMarkedFieldsDrawer(ctx);
  hideFunctionKeyLabels(ctx.pc);
  frame.presets[2] = {0, 7};
  // 20 is half of the 40 columns left over when the 40-column layout stands on an 80-column
  // screen.
  frame.columnOffset = 20;
  showWaitMessage(ctx);
  clearSoftKeyStrings(ctx.pc);

  frame.noVideoPages = !probeVideoPages(ctx);
  showWaitMessage(ctx);
  if (!frame.noVideoPages) {
    frame.columnOffset = 0;
    // A refused 40-column mode falls back to 80 columns and restores the offset, so an offset of 0
    // from here on means 40 columns were accepted.
    if (!ctx.pc.text().setWidth(40)) {
      ctx.pc.text().setWidth(80);
      frame.columnOffset = 20;
    }
  }

  fillStandardLines(ctx);
  showStartPage(ctx);
  readTextTables(ctx);
  chooseVideoType(ctx);
  // Has to follow chooseVideoType, which fills the presets.
  applyPreset(ctx, kNormal);
  showWaitMessage(ctx);
  if (!frame.noVideoPages) paintFixedPages(ctx);
  setPageTitle(ctx);
}

}  // namespace rhythmate
