// Load supervision. The slack of the main loop is counted as idle passes between two
// hand-overs to the note queue; a check with fewer than three is slow. When the load
// margin stays below -3, work is shed in this order: the statistics display, a page that
// redraws at every beat, and finally the tempo itself.
//
// Our idle pass does not spin: it sleeps until the next thing is due (a note that begins, a
// key, the next visible change of the screen), often for a whole beat. So that the count
// still measures spare time, an idle pass counts as many idle passes as it could have run
// in the time it slept: the whole milliseconds it slept, or on a processor whose pass takes
// longer than a millisecond, the whole passes (and at least one). On any ordinary machine a
// pass takes microseconds and the count is in milliseconds, so a beat at the fastest tempo
// still leaves dozens; on a processor whose passes fill the hand-over interval it is the
// number of passes, as when the loop spun, and falls below three exactly when the passes
// take most of that interval. The balance point keeps its meaning.
#include "supervision/load_supervision.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/context.h"
#include "core/message_keys.h"
#include "core/message_line.h"
#include "core/number_types.h"
#include "core/numeric_helpers.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/pending_key.h"
#include "core/screen.h"
#include "core/state_queries.h"
#include "engine/auto_tempo.h"
#include "engine/run_states.h"
#include "engine/tempo_control.h"
#include "platform/cp437.h"
#include "platform/mml_parser.h"
#include "platform/string_space.h"
#include "supervision/bar_statistics.h"

namespace rhythmate {
namespace {

// Three idle passes between two hand-overs is the balance point.
constexpr float kBalancePasses = 3;
// Below this many free bytes of string space a collection is forced on an idle pass.
constexpr int kLowStringSpace = 300;
// statsThreshold: 256 is no limit, 32 switches statistics off at every tempo.
constexpr int kNoThreshold = 256;

bool isCostlyPage(int page) {
  return page == kRhythmPage || page == kBlinkPage || page == kMetronomePage;
}

std::string paddedTo40(std::string text) {
  text.resize(40, ' ');
  return text;
}

}  // namespace

float idlePassesFor(const IdleSleep& sleep) {
  constexpr double kSlice = 0.001;  // seconds: the unit of slack on a fast processor
  // The margin keeps a sleep of exactly n slices (on a virtual clock) from counting n - 1.
  const double passes = std::floor(sleep.slept / std::max(kSlice, sleep.awake) + 1e-6);
  return static_cast<float>(std::max(1.0, passes));
}

void idleWork(Context& ctx) {
  if (freeStringSpace() < kLowStringSpace) {
    warnCollection(ctx);
    freeStringSpaceAfterCollection();
    // The time the collection took counts against the next load check.
    ctx.load.idlePasses -= 1.0f + static_cast<float>(ctx.rhythm.beatCount) / 10.0f;
  }
  showElapsed(ctx);
}

void warnCollection(Context& ctx) {
  if (ctx.rhythm.beatCount > 64 && ctx.load.statsSuppression != 0 && ctx.load.loadMargin >= 0) {
    requestMessage(ctx, kErrorGarbage, cp437("   Garbage Collection may cause delay.  "), 4,
                   kWarning, kAlert);
    showMessage(ctx);
  }
}

void stepLoadMargin(LoadState& load, const EngineState& engine, const RhythmModel& rhythm,
                    int queuedNotes) {
  // Roughly the beats of the run so far: the first checks of a run are never slow.
  const Single beatsSoFar = (engine.barsQueued - 1) * static_cast<Single>(rhythm.beatCount) +
                            static_cast<Single>(engine.nextBeat);
  const bool slow = beatsSoFar > 3 && (load.idlePasses < kBalancePasses || queuedNotes < 0);
  if (slow) {
    load.loadMargin = streakDown(load.loadMargin);
  } else if (load.idlePasses > kBalancePasses) {
    load.loadMargin = streakUp(load.loadMargin);
  } else {
    load.loadMargin = 0;
  }
}

void checkLoad(Context& ctx) {
  LoadState& load = ctx.load;
  stepLoadMargin(load, ctx.engine, ctx.rhythm, ctx.pc.music().queuedNotes());

  if (load.loadMargin < -3) {
    if (load.statsSuppression == 0) {
      suppressStatistics(ctx, SuppressionReason::Processor);
    } else if (load.statsSuppression >= 2 && isCostlyPage(ctx.frame.page.currentPage)) {
      leaveSlowPage(ctx);
    }
  }
  if (load.loadMargin < -3 && load.statsSuppression > 3) lowerTempoForLoad(ctx);
  if (load.loadMargin >= 3 && ctx.tempo.tempo < load.statsThreshold && load.statsSuppression > 0) {
    resumeStatistics(ctx);
  }
  // A negative count left by a forced collection is carried into the next interval.
  if (load.idlePasses > 0) load.idlePasses = 0;
}

void reliefStep(Context& ctx) {
  LoadState& load = ctx.load;
  load.loadMargin = streakUp(load.loadMargin);
  if (load.statsSuppression > 1) load.statsSuppression = 1;
}

int tempoForLoad(int tempo, Single actualTempo) {
  // The measured tempo is where the processor kept up. An actual tempo of 0 (no measurement
  // yet) gives 256, so only the step of 5 applies; measured tempi above 256 wrap round.
  // The sum is a single-precision real like the measurement itself.
  const Single shifted = actualTempo + 255.0f;
  const int candidate = static_cast<int>(realMod(std::nearbyint(shifted), 256.0)) + 1;
  return std::max(kMusicMinTempo, std::min(tempo - 5, candidate));
}

void lowerTempoForLoad(Context& ctx) {
  TempoState& tempo = ctx.tempo;
  LoadState& load = ctx.load;
  if (tempo.tempo < 37) {
    // Once given up, asking again would only restart the message's time, and the rhythm
    // entry due when it expires would never come while the processor stays this slow.
    if (ctx.frame.message.shownKey != kErrorSlow) {
      requestMessage(ctx, kErrorSlow, cp437("CPU is too slow for this rhythm & tempo."), 4,
                     kWarning, kAlert);
      showMessage(ctx);
    }
  } else {
    requestMessage(
        ctx, kErrorAdjust + strOf(tempo.tempo),
        "Tempo " + padNumber(tempo.tempo, 3, ' ') + cp437(" is too fast, decremented by ≥5"), 4,
        kWarning, kAlert);
    showMessage(ctx);
  }

  tempo.tempo = tempoForLoad(tempo.tempo, ctx.stats.actualTempo);
  load.statsThreshold = std::min(tempo.tempo, load.statsThreshold);
  ctx.due.mainPageNow.threshold = true;
  drawMarkedFields(ctx);
  stopAutoChangeAtLimit(ctx);
  applyTempo(ctx);
}

void leaveSlowPage(Context& ctx) {
  PageState& page = ctx.frame.page;
  const int costlyPage = page.currentPage;
  requestMessage(ctx, kErrorSlowPage,
                 paddedTo40(cp437(" CPU too slow to display ") + page.pageNames[costlyPage + 1]), 5,
                 kWarning, kAlert);
  // The message is written for the Main page while the costly page stays on screen until the
  // page switch below takes it away.
  page.visiblePageOverride = page.visiblePage;
  page.visiblePage = 0;
  page.currentPage = 0;
  showMessage(ctx);
  page.visiblePage = page.visiblePageOverride;
  // The logical page comes back as it was (a video page number is not a page id: the Blink
  // and Metronome pages live on other video pages than their ids).
  page.currentPage = costlyPage;
  page.visiblePageOverride = kNoPageHeld;

  page.showPageName = false;  // the announcement of the Main page would hide the message
  page.savedPage = 0;
  keyForSavedPage(ctx);
}

void suppressStatistics(Context& ctx, SuppressionReason reason) {
  LoadState& load = ctx.load;
  switch (reason) {
    case SuppressionReason::Processor:
      load.suppressionNotice = {"CPU is too slow to", "update statistics "};
      break;
    case SuppressionReason::Manual:
      load.suppressionNotice = {"Statistics update ", "manually disabled "};
      break;
    case SuppressionReason::Tempo:
      load.suppressionNotice = {"Statistics update ", "already suppressed"};
      break;
  }
  load.statsSuppression = 1;
  load.statsThreshold = std::min(ctx.tempo.tempo, load.statsThreshold);
  MainPageNow& due = ctx.due.mainPageNow;
  due.statsToggle = true;
  due.restMarkerCleared = true;  // in the normal colours the switch leaves
  due.suppressionNotice = !isIdle(ctx);
  drawMarkedFields(ctx);
  if (!isIdle(ctx)) {
    // The notice's frame follows the page announcement and leaves the normal colours after it.
    if (!ctx.frame.message.shownKey.starts_with(kStandardPage)) announcePage(ctx);
    due.suppressionFrame = true;
    drawMarkedFields(ctx);
  }
  if (reason == SuppressionReason::Processor && load.lastQueueCount < 0) {
    // Some queues report a negative count; show what was read.
    applyPreset(ctx, kAlert);
    at(ctx, 23, 23);
    printNumberPicture(ctx, "buggy PLAY(0): ###", load.lastQueueCount);
    applyPreset(ctx, kNormal);
  }
}

void resumeStatistics(Context& ctx) {
  ctx.load.statsSuppression = 0;
  ctx.due.mainPageNow.statsToggle = true;
  ctx.due.mainPageNow.liveFields = true;
  drawMarkedFields(ctx);
}

void messageFollowUp(Context& ctx) {
  MessageLine& message = ctx.frame.message;
  const bool expired = expiryTest(ctx);
  if (message.shownKey == kErrorSlow && expired) {
    ctx.frame.keys.pendingKey =
        PendingKey::typed('R');  // the processor cannot play this: enter another rhythm
  }
  if (queueBusyOrIdle(ctx) && message.shownKey.starts_with(kErrorPrefix) &&
      ctx.load.statsSuppression > 0 && expired) {
    announcePage(ctx);
  }
}

void plusKey(Context& ctx) {
  LoadState& load = ctx.load;
  refreshStatisticsForState(ctx);
  load.loadMargin = streakUp(load.loadMargin);
  load.statsThreshold = kNoThreshold;
  if (load.statsSuppression > 0) resumeStatistics(ctx);
  consumeKey(ctx);
}

void minusKey(Context& ctx) {
  LoadState& load = ctx.load;
  if (load.statsSuppression == 0) {
    // Held down: off at every tempo at once.
    if (ctx.frame.keys.keyRepeatCount > 1) load.statsThreshold = kMusicMinTempo;
    suppressStatistics(ctx, SuppressionReason::Manual);
  } else if (load.statsThreshold > kMusicMinTempo) {
    load.statsThreshold = kMusicMinTempo;
    if (!isIdle(ctx)) {
      ctx.due.mainPageNow.threshold = true;
      drawMarkedFields(ctx);
    }
  }
  consumeKey(ctx);
}

void afterKeypadTempo(Context& ctx) {
  applyTempo(ctx);
  if (ctx.frame.message.shownKey == kErrorSlow) {
    // A slower tempo chosen by hand: the return to the rhythm entry is called off.
    ctx.load.loadMargin = streakUp(ctx.load.loadMargin);
    announcePage(ctx);
  }
  consumeKey(ctx);
}

std::string padNumber(int n, int width, char fill) {
  std::string text(width > 2 ? width - 2 : 0, fill);
  text += strOf(n);
  return text.size() > static_cast<std::size_t>(width) ? text.substr(text.size() - width) : text;
}

}  // namespace rhythmate
