/*
 * Rounds, range-checks and measures numbers for the rest of the program; the functions keep no
 * state, and digitCount builds on roundHalfAway.
 */
#include "core/numeric_helpers.h"

#include <algorithm>
#include <cmath>

#include "platform/number_format.h"
#include "platform/program_error.h"

namespace rhythmate {

double roundHalfAway(double x) {
  return std::trunc(x + 0.5 * ((x > 0) - (x < 0)));
}

int toInt16(double x) {
  double rounded = std::nearbyint(x);  // the default rounding mode: halves to even
  // The range is tested after rounding, so 32767.4 passes as 32767 and 32767.5 overflows; the
  // negated form also stops NaN.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    throw ProgramError(ErrorNumber::Overflow, Place::Unknown, "value beyond 16 bits");
  }
  return static_cast<int>(rounded);
}

int digitCount(double x) {
  double value = std::fabs(roundHalfAway(x));
  int digits = 1;
  while (value >= 10.0) {
    value = std::floor(value / 10.0);
    ++digits;
  }
  return digits;
}

double realMod(double a, double b) {
  return a - b * std::floor(a / b);
}

// A positive streak is dropped at once: 4 becomes -1, and -9 stays -9.
int streakDown(int x) {
  return std::max(-9, std::min(0, x) - 1);
}
int streakUp(int x) {
  return std::min(9, std::max(0, x) + 1);
}

std::string strOf(double value) {
  std::string text = plainNumber(static_cast<float>(value));
  // STR$ has the sign position but no trailing blank.
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace rhythmate
