#include "core/message_line.h"

#include "core/context.h"
#include "core/helpers.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/screen.h"
#include "platform/cp437.h"

namespace rhythmate {
namespace {

// Whether a message of this kind may appear on the current page in the current state.
bool kindAllows(const Context& ctx, int kind) {
  if (ctx.frame.page.currentPage < 0) return false;
  if (kind >= 8) return true;
  if (pageWithoutMessageLine(ctx)) return false;
  bool statsOn = ctx.load.statsSuppression == 0;
  if (kind >= 6) return true;
  if (kind == 4 || kind == 5) return statsOn || isIdle(ctx);
  if (kind == 2 || kind == 3) return statsOn && !isIdle(ctx);
  return false;
}

}  // namespace

void requestMessage(Context& ctx, const std::string& key, const std::string& textCp437,
                    float seconds, int kind, int preset) {
  MessageLine& message = ctx.frame.message;
  message.messageKey = key;
  message.messageText = textCp437;
  message.messageSeconds = seconds;
  message.messageKind = kind;
  message.messagePreset = preset;
}

void showMessage(Context& ctx) {
  MessageLine& message = ctx.frame.message;
  if (kindAllows(ctx, message.messageKind) && !(message.shownSeconds > 86400)) {
    if (message.messageKey == message.shownKey && message.shownKey.starts_with("Error")) {
      message.shownAt = ctx.pc.clock().clockSeconds();
    } else {
      message.shownKey = message.messageKey;
      message.shownText = message.messageText;
      message.shownSeconds = message.messageSeconds;
      message.shownPreset = message.messagePreset;
      message.shownAt = ctx.pc.clock().clockSeconds();
      if (ctx.frame.page.currentPage == kMetronomePage) {
        writeMessageLine(ctx, kLeftPendulumVideoPage, kRightPendulumVideoPage,
                         isIdleOrFinishing(ctx) ? 1 : 2);
      } else {
        int page = ctx.frame.page.visiblePage;
        writeMessageLine(ctx, page, page, 1);
      }
    }
  }
  if ((message.messageKey == "ErrorKey" || message.messageKey == "ErrorPageKey") && isIdle(ctx) &&
      ctx.engine.soundOn) {
    ctx.pc.beep();
  }
}

void showKeyError(Context& ctx) {
  MessageLine& message = ctx.frame.message;
  message.messageSeconds = 1;
  message.messageKind = 4;
  message.messagePreset = 2;
  showMessage(ctx);
}

void showFalseKey(Context& ctx) {
  MessageLine& message = ctx.frame.message;
  if (message.shownKey == "ErrorReleaseKey") return;
  message.messageKey = "ErrorKey";
  message.messageText = cp437("************** False key! **************");
  showKeyError(ctx);
}

void writeMessageLine(Context& ctx, int firstPage, int lastPage, int step) {
  MessageLine& message = ctx.frame.message;
  const std::string& line = message.shownKey.starts_with("Standard")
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

void expiryTest(Context& ctx) {
  MessageLine& message = ctx.frame.message;
  const float elapsed = clockSecondsSince(ctx, message.shownAt);
  message.messageExpired = elapsed > message.shownSeconds;
  // The follow-up and the rotation act on the expiry: wake for it.
  if (!message.messageExpired) {
    wakeAfterClockSeconds(ctx, static_cast<double>(message.shownSeconds) - elapsed);
  }
}

}  // namespace rhythmate
