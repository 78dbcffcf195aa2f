/*
 * Picks the next standard line that has something to show and hands it to showMessage. A pass of
 * the loop takes its index from wrapStandardIndex, sets the defaults and lets the switch supply a
 * key; an empty key leads to another pass. The index stays in ctx.frame.message, where the next
 * call takes it up.
 */
#include "pages/standard_messages.h"

#include "core/context.h"
#include "core/message_keys.h"
#include "core/message_line.h"
#include "core/numeric_helpers.h"
#include "core/standard_lines.h"

namespace rhythmate {

void nextStandardMessage(Context& ctx) {
  MessageLine& message = ctx.frame.message;
  message.messageKey.clear();
  while (message.messageKey.empty()) {
    message.standardIndex = wrapStandardIndex(message.standardIndex);
    // Set on every pass, before the switch, so the cases state just what differs and a skipped
    // line leaves no style, time or kind to the line shown.
    message.messagePreset = kInverse;
    message.messageSeconds = 3;
    message.messageKind = kNotice;
    bool pages = !ctx.frame.noVideoPages;
    switch (message.standardIndex) {
      case kBarPictureLine:
        message.messageKey = kStandardBars;
        message.messageSeconds = 6;
        message.messagePreset = kNormal;
        break;
      case kVersionLine:
        message.messageKey = kStandardInfo;
        break;
      case kMakerLine:
        message.messageKey = kStandardCopyright;
        break;
      case kTempoLine:
        message.messageKey = tempoMessageKey(ctx.tempo.tempoNameIndex, ctx.autoTempo.autoChange);
        message.messageSeconds = 6;
        message.messagePreset = kContrast;
        break;
      case kPageTitleLine:
        if (pages) {
          message.messageKey = pageMessageKey(ctx.frame.page.currentPage);
          message.messageKind = kEverywhere;
        }
        break;
      case kHelpHintLine:
        if (pages) {
          message.messageKey = kStandardHelp;
          message.messagePreset = kContrast;
        }
        break;
      default:
        break;  // kUnusedLine is never shown
    }
  }
  showMessage(ctx);
}

}  // namespace rhythmate
