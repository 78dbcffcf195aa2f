/*
 * Keeps a request and the message now shown apart: a request is filled in first, and showMessage
 * copies it to the shown fields only if its kind suits the page and run state. The line is then
 * written from the shown fields, and expiryTest measures their age.
 */
#include "core/message_line.h"

#include "core/clock_time.h"
#include "core/context.h"
#include "core/message_keys.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/screen.h"
#include "core/state_queries.h"
#include "platform/clock.h"
#include "platform/cp437.h"

namespace rhythmate {
namespace {

// Whether a message of this kind may appear on the current page in the current state.
bool kindAllows(const Context& ctx, MessageKind kind) {
  // Comes first, so a negative page id refuses even kEverywhere.
  if (ctx.frame.page.currentPage < 0) return false;
  if (kind >= kEverywhere) return true;
  if (pageWithoutMessageLine(ctx)) return false;
  bool statsOn = ctx.load.statsSuppression == 0;
  if (kind >= kWarning) return true;
  if (kind >= kNotice) return statsOn || isIdle(ctx);
  if (kind >= kDuringLiveRun) return statsOn && !isIdle(ctx);
  return false;
}

}  // namespace

void requestMessage(Context& ctx, const std::string& key, const std::string& textCp437,
                    float seconds, MessageKind kind, Preset preset) {
  MessageLine& message = ctx.frame.message;
  message.messageKey = key;
  message.messageText = textCp437;
  message.messageSeconds = seconds;
  message.messageKind = kind;
  message.messagePreset = preset;
}

void showMessage(Context& ctx) {
  MessageLine& message = ctx.frame.message;
  // A shown message lasting more than a day holds the line: no request replaces it while
  // shownSeconds stays that high.
  if (kindAllows(ctx, message.messageKind) && !(message.shownSeconds > kSecondsPerDay)) {
    // A repeated error only gets a fresh start time; nothing is redrawn, so a new text under the
    // same key would not appear.
    if (message.messageKey == message.shownKey && message.shownKey.starts_with(kErrorPrefix)) {
      message.shownAt = ctx.pc.clock().clockSeconds();
    } else {
      message.shownKey = message.messageKey;
      message.shownText = message.messageText;
      message.shownSeconds = message.messageSeconds;
      message.shownPreset = message.messagePreset;
      message.shownAt = ctx.pc.clock().clockSeconds();
      if (ctx.frame.page.currentPage == kMetronomePage) {
        // Step 1 writes pages 5, 6 and 7; step 2, during a run, leaves out the upright page 6.
        writeMessageLine(ctx, kLeftPendulumVideoPage, kRightPendulumVideoPage,
                         isIdleOrFinishing(ctx) ? 1 : 2);
      } else {
        int page = ctx.frame.page.visiblePage;
        writeMessageLine(ctx, page, page, 1);
      }
    }
  }
  // Stands outside the test above, so the beep sounds even when the message itself is refused.
  if ((message.messageKey == kErrorKey || message.messageKey == kErrorPageKey) && isIdle(ctx) &&
      ctx.engine.soundOn) {
    ctx.pc.beep();
  }
}

// The caller must have set messageKey and messageText; only the other request fields are filled
// here.
void showKeyError(Context& ctx) {
  MessageLine& message = ctx.frame.message;
  message.messageSeconds = 1;
  message.messageKind = kNotice;
  message.messagePreset = kAlert;
  showMessage(ctx);
}

void showFalseKey(Context& ctx) {
  MessageLine& message = ctx.frame.message;
  // The release-key message stays, and the request is left untouched.
  if (message.shownKey == kErrorReleaseKey) return;
  message.messageKey = kErrorKey;
  message.messageText = cp437("************** False key! **************");
  showKeyError(ctx);
}

void writeMessageLine(Context& ctx, int firstPage, int lastPage, int step) {
  MessageLine& message = ctx.frame.message;
  const std::string& line = message.shownKey.starts_with(kStandardPrefix)
                                ? ctx.frame.standardLines[message.standardIndex]
                                : message.shownText;
  for (int page = firstPage; page <= lastPage; page += step) {
    selectPage(ctx, page);
    at(ctx, 25, 1);
    applyPreset(ctx, message.shownPreset);
    printCodes(ctx, line);
  }
  returnToMainPage(ctx);
}

bool expiryTest(Context& ctx) {
  const MessageLine& message = ctx.frame.message;
  const float elapsed = clockSecondsSince(ctx, message.shownAt);
  const bool expired = elapsed > message.shownSeconds;
  // The follow-up and the rotation act on the expiry: wake for it.
  if (!expired) wakeAfterClockSeconds(ctx, static_cast<double>(message.shownSeconds) - elapsed);
  return expired;
}

}  // namespace rhythmate
