/*
 * Steps the message line through its standard lines, one per call. requestNextStandardLine moves
 * the index and fills the request fields, and nextStandardMessage then has showMessage display
 * them. The index stays in the message state between calls, so the next call goes on from the line
 * last chosen.
 */
#include "core/standard_messages.h"

#include "core/context.h"
#include "core/message_keys.h"
#include "core/message_line.h"
#include "core/standard_lines.h"

namespace rhythmate {

void requestNextStandardLine(MessageLine& message, bool videoPages, const PageState& page,
                             const TempoState& tempo, const AutoTempoState& autoTempo) {
  message.messageKey.clear();
  // An empty key means that the line is passed over: without video pages, index 5 runs through 6
  // and 7 to 1 in a single call.
  while (message.messageKey.empty()) {
    message.standardIndex = wrapStandardIndex(message.standardIndex);
    message.messagePreset = kInverse;
    message.messageSeconds = 3;
    message.messageKind = kNotice;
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
        message.messageKey = tempoMessageKey(tempo.tempoNameIndex, autoTempo.autoChange);
        message.messageSeconds = 6;
        message.messagePreset = kContrast;
        break;
      case kPageTitleLine:
        if (videoPages) {
          message.messageKey = pageMessageKey(page.currentPage);
          message.messageKind = kEverywhere;
        }
        break;
      case kHelpHintLine:
        if (videoPages) {
          message.messageKey = kStandardHelp;
          message.messagePreset = kContrast;
        }
        break;
      default:
        break;  // kUnusedLine is never shown
    }
  }
}

void nextStandardMessage(Context& ctx) {
  requestNextStandardLine(ctx.frame.message, !ctx.frame.noVideoPages, ctx.frame.page, ctx.tempo,
                          ctx.autoTempo);
  showMessage(ctx);
}

int wrapStandardIndex(int n) {
  // Division in C++ truncates toward zero, so negatives are floored by hand: -1 gives -1 and the
  // result 7, while 7 gives 1 and the result 1.
  int floorDiv =
      n >= 0 ? n / kStandardLineCount : -((-n + kStandardLineCount - 1) / kStandardLineCount);
  return n - kStandardLineCount * floorDiv + 1;
}

}  // namespace rhythmate
