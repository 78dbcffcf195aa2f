/*
 * Prints the bar length, counted in signature units, over the note value of that unit: length 12
 * with unit 4 gives 3/4. The caller places the cursor first.
 */
#include "core/time_signature.h"

#include <string>

#include "core/context.h"
#include "core/numeric_helpers.h"
#include "core/page_ids.h"
#include "core/screen.h"

namespace rhythmate {

void showTimeSignature(Context& ctx) {
  TextAdapter& text = ctx.pc.text();
  int unit = ctx.rhythm.signatureUnit;
  double numerator = ctx.rhythm.barLength / static_cast<float>(unit);
  int digits = digitCount(numerator);
  int activePage = ctx.frame.page.activePage;
  int shift = 0;
  // Six digits move the start only on the Main page; seven or more move it one column on the
  // Rhythm page, two elsewhere.
  if ((digits == 6 && activePage == kMainVideoPage) ||
      (digits > 6 && activePage == kRhythmVideoPage)) {
    shift = 1;
  } else if (digits > 6) {
    shift = 2;
  }
  if (shift > 0) text.locate(text.cursorRow(), text.cursorColumn() - shift);
  printNumberPicture(ctx, std::string(digits, '#'), numerator);
  print(ctx, "/" + std::to_string(kSixteenthsPerWhole / unit));
  text.newLine();
}

}  // namespace rhythmate
