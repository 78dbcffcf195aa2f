// The page-switch command: the function keys bring a page into view. The page is prepared
// while the old one stays on screen (visiblePageOverride holds it), so the new page appears
// whole in one step when the switch ends.
#include <string>
#include <string_view>

#include "beat_pages/beat_indicators.h"
#include "beat_pages/rhythm_page.h"
#include "core/context.h"
#include "core/message_keys.h"
#include "core/message_line.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/pending_key.h"
#include "core/screen.h"
#include "core/state_queries.h"
#include "engine/auto_tempo.h"
#include "engine/bar_score.h"
#include "engine/tempo_control.h"
#include "frame/page_switch_command.h"
#include "main_pages/dos_play_pages.h"
#include "main_pages/main_page.h"
#include "main_pages/main_page_fields.h"
#include "platform/cp437.h"
#include "platform/scan_codes.h"
#include "supervision/bar_statistics.h"
#include "supervision/load_supervision.h"

namespace rhythmate {
namespace {
void finishPageSwitch(Context& ctx) {
  setPageTitle(ctx);
  announcePage(ctx);
  reliefStep(ctx);
}

// Which of F1..F10 the waiting key is, or 0 for any other key.
int functionKeyNumber(const Context& ctx) {
  const PendingKey& key = ctx.frame.keys.pendingKey;
  return key.isExtended() ? scan::functionKeyNumber(key.scan) : 0;
}

void refuse(Context& ctx, std::string_view textUtf8) {
  MessageLine& message = ctx.frame.message;
  message.messageKey = kErrorPageKey;
  message.messageText = cp437(textUtf8);
  showKeyError(ctx);
  consumeKey(ctx);
}

// Pages that cannot be shown without the 40-column mode: Info, the three pendulum pages and
// the Metronome page (F4 to F7 and F9).
bool needsFortyColumns(int functionKey) {
  return (functionKey >= 4 && functionKey <= 7) || functionKey == 9;
}

// A text page keeps its picture on a video page of its own: showing it, its title and its
// name.
void showTextPage(Context& ctx, int p, int videoPage) {
  ctx.frame.page.visiblePage = videoPage;
  ctx.frame.page.currentPage = p;
  finishPageSwitch(ctx);
}

void enterPage(Context& ctx, int p) {
  PageState& page = ctx.frame.page;
  switch (p) {
    case kMainPage:
      showTextPage(ctx, kMainPage, kMainVideoPage);
      refreshMainFields(ctx);
      printAt(ctx, 13, 19, "   ");  // the beat number of a long beat
      refreshTempoDisplays(ctx);
      break;
    case kHelpPage:
      showTextPage(ctx, kHelpPage, kHelpVideoPage);
      break;
    case kRhythmPage:
      refreshRhythmPage(ctx);
      showTextPage(ctx, kRhythmPage, kRhythmVideoPage);
      refreshTempoDisplays(ctx);
      break;
    case kDosPage:
      if (page.currentPage != kDosPageShown) {
        drawDosPage(ctx);
        page.visiblePage = kDosVideoPage;
        page.currentPage = kDosPageShown;
        returnToMainPage(ctx);
        // The 'DOS' page is the quiet page: the run goes on, silently.
        ctx.engine.soundOn = false;
        showSoundSetting(ctx);
      } else if (isIdle(ctx)) {
        page.currentPage = kPlayPage;
        drawPlayPage(ctx);
        finishPageSwitch(ctx);
      }
      break;
    case kInfoPage:
      showTextPage(ctx, kInfoPage, kInfoVideoPage);
      break;
    case kBlinkPage:
      page.visiblePage = kDosVideoPage;
      page.currentPage = kBlinkPage;
      setPageTitle(ctx);
      reliefStep(ctx);
      updateBlinkPage(ctx);
      break;
    case kMetronomePage:
      if (page.currentPage != kMetronomePage) {
        page.currentPage = kMetronomePage;
        finishPageSwitch(ctx);
        // F9 pressed again goes back to the page the user came from; the weight is set for
        // the tempo before the pendulum position comes into view.
        page.savedPage = page.visiblePage;
        refreshTempoDisplays(ctx);
        selectPendulumPage(ctx);
      } else {
        // Back to the page the Metronome page was entered from.
        keyForSavedPage(ctx);
        switchPage(ctx);
      }
      break;
    default:  // the pendulum pages 5 to 7 have no key of their own
      showFalseKey(ctx);
      break;
  }
}

}  // namespace

bool switchPage(Context& ctx) {
  const int functionKey = functionKeyNumber(ctx);
  if (functionKey == 0) return false;
  PageState& page = ctx.frame.page;

  if (ctx.frame.noVideoPages) {
    if (functionKey == 10) {  // F10: the Main page, which is always there
      consumeKey(ctx);
    } else {
      refuse(ctx, "Page switch not possible on MDA/Hercules");
    }
    return true;
  }
  if (ctx.frame.columnOffset > 0 && needsFortyColumns(functionKey)) {
    refuse(ctx, "Page switch not possible on 80x25 screen");
    return true;
  }

  const int p = functionKey % 10;  // F1..F9 show pages 1..9, F10 the Main page
  if (page.currentPage == p && p != kDosPage && p != kMetronomePage) {
    consumeKey(ctx);  // shown already
    return true;
  }

  page.visiblePageOverride = page.visiblePage;  // the old page stays in view meanwhile
  enterPage(ctx, p);
  page.visiblePageOverride = kNoPageHeld;
  consumeKey(ctx);
  returnToMainPage(ctx);  // brings the new page into view
  return true;
}

}  // namespace rhythmate
