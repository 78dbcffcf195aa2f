#include "pages/standard_messages.h"

#include "core/context.h"
#include "core/helpers.h"
#include "core/message_line.h"

namespace rhythmate {

void nextStandardMessage(Context& ctx) {
  MessageLine& message = ctx.frame.message;
  message.messageKey.clear();
  while (message.messageKey.empty()) {
    message.standardIndex = wrapStandardIndex(message.standardIndex);
    message.messagePreset = 3;
    message.messageSeconds = 3;
    message.messageKind = 4;
    bool pages = !ctx.frame.noVideoPages;
    switch (message.standardIndex) {
      case 1:
        message.messageKey = "StandardBars";
        message.messageSeconds = 6;
        message.messagePreset = 1;
        break;
      case 2:
        message.messageKey = "StandardInfo";
        break;
      case 3:
        message.messageKey = "StandardCopyright";
        break;
      case 5:
        message.messageKey =
            "StandardTempo" + strOf(ctx.tempo.tempoNameIndex) + strOf(ctx.autoTempo.autoChange);
        message.messageSeconds = 6;
        message.messagePreset = 5;
        break;
      case 6:
        if (pages) {
          message.messageKey = "StandardPage" + strOf(ctx.frame.page.currentPage);
          message.messageKind = 8;
        }
        break;
      case 7:
        if (pages) {
          message.messageKey = "StandardHelp";
          message.messagePreset = 5;
        }
        break;
      default:
        break;  // index 4 is never shown
    }
  }
  showMessage(ctx);
}

}  // namespace rhythmate
