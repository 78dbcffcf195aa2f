// The time signature of the bar, as numerator "/" denominator, shared by the Main page and
// the Rhythm page.
#pragma once

namespace rhythmate {

struct Context;

// Prints the time signature at the cursor and ends the line. Long numerators start a
// column or two further left so that they stay inside their field.
void showTimeSignature(Context& ctx);

}  // namespace rhythmate
