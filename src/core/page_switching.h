// The output bracket: directing output to a hidden video page and back, the shown page,
// the page title and the page announcement.
#pragma once

namespace rhythmate {

struct Context;

// Output to video page ctx.frame.page.activePage (set it first); shows the shown page.
void selectPage(Context& ctx);
// The same for the given video page.
void selectPage(Context& ctx, int videoPage);
// Output back to video page 0, cursor restored and hidden, preset 1.
void returnToMainPage(Context& ctx);
// The shown page: visiblePage, or visiblePageOverride during a switch.
int shownPage(const Context& ctx);
// Centres the current page's name into the page-title standard line, after a page switch.
void setPageTitle(Context& ctx);
// Shows the current page's name on the message line, unless the switch asked to skip it once.
void announcePage(Context& ctx);
// Leaves the function key of the saved page waiting, so the next pass switches back to it.
void keyForSavedPage(Context& ctx);

}  // namespace rhythmate
