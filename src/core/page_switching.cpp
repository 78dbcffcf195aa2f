/*
 * Points output and display at the adapter's video pages and tells the user which page is in view.
 * selectPage stores the cursor position that returnToMainPage puts back, so the two are called as
 * a pair with the drawing in between. Without video pages both just set the normal colours. The
 * title helpers work from the page state: setPageTitle builds the centred line, and announcePage
 * requests a message for the page.
 */
#include "core/page_switching.h"

#include <cmath>
#include <string>

#include "core/context.h"
#include "core/message_keys.h"
#include "core/message_line.h"
#include "core/page_ids.h"
#include "core/screen.h"
#include "core/standard_lines.h"
#include "core/state_queries.h"
#include "platform/program_error.h"
#include "platform/scan_codes.h"

namespace rhythmate {
namespace {

void showVideoPages(Context& ctx, int outputPage) {
  TextAdapter& text = ctx.pc.text();
  if (!text.setActivePage(outputPage) || !text.setVisiblePage(shownPage(ctx))) {
    throw ProgramError(ErrorNumber::IllegalFunctionCall, Place::PageSwitch,
                       "video page refused by the adapter");
  }
}

}  // namespace

int shownPage(const Context& ctx) {
  const PageState& page = ctx.frame.page;
  return page.visiblePageOverride == kNoPageHeld ? page.visiblePage : page.visiblePageOverride;
}

void selectPage(Context& ctx) {
  if (!ctx.frame.noVideoPages) {
    PageState& page = ctx.frame.page;
    // One position is kept: a second selectPage before returnToMainPage overwrites it.
    page.savedCursorRow = ctx.pc.text().cursorRow();
    page.savedCursorColumn = ctx.pc.text().cursorColumn();
    showVideoPages(ctx, page.activePage);
  }
  applyPreset(ctx, kNormal);
}

void selectPage(Context& ctx, int videoPage) {
  ctx.frame.page.activePage = videoPage;
  selectPage(ctx);
}

void returnToMainPage(Context& ctx) {
  if (!ctx.frame.noVideoPages) {
    PageState& page = ctx.frame.page;
    showVideoPages(ctx, kMainVideoPage);
    ctx.pc.text().locate(page.savedCursorRow, page.savedCursorColumn);
    ctx.pc.text().setCursorVisible(false);
    page.activePage = kMainVideoPage;
  }
  applyPreset(ctx, kNormal);
}

void setPageTitle(Context& ctx) {
  std::string& title = ctx.frame.standardLines[kPageTitleLine];
  title.assign(40, ' ');
  int current = ctx.frame.page.currentPage;
  if (current < 0) return;
  const std::string& name = ctx.frame.page.pageNames[current + 1];
  // Nine letters give 15.5 + 1 = 16.5, which rounds to the even 16, so "Main page" fills columns
  // 16 to 24.
  int start =
      static_cast<int>(std::nearbyint((40.0 - static_cast<double>(name.size())) / 2.0 + 1.0));
  title.replace(start - 1, name.size(), name);
  title.resize(40);
}

void announcePage(Context& ctx) {
  PageState& page = ctx.frame.page;
  if (page.currentPage < 0) return;
  if (page.currentPage == kBlinkPage && ctx.load.statsSuppression > 0 && !isIdleOrFinishing(ctx))
    return;
  // The flag is a one-time skip: found false, it is set again and this announcement is dropped.
  if (!page.showPageName) {
    page.showPageName = true;
    return;
  }
  MessageLine& message = ctx.frame.message;
  int remembered = message.standardIndex;
  message.standardIndex = kPageTitleLine;
  requestMessage(ctx, pageMessageKey(page.currentPage), "", 3, kEverywhere, kInverse);
  showMessage(ctx);
  // The rotation adds one to this index, so 5 would bring the page title just announced; 6 makes
  // it go on with 7.
  message.standardIndex = remembered == kTempoLine ? kPageTitleLine : remembered;
}

void keyForSavedPage(Context& ctx) {
  int saved = ctx.frame.page.savedPage;
  ctx.frame.keys.pendingKey =
      PendingKey::extended(saved == 0 ? scan::F10 : scan::functionKey(saved));
}

}  // namespace rhythmate
