// Number rules shared by the subsystems: the 16-bit assignment of the program's integers,
// rounding, the repeat streaks of the load margin, and the texts of numbers.
#pragma once

#include <string>

namespace rhythmate {

// The integral value nearest x, halves away from zero.
double roundHalfAway(double x);
// A real stored into an integer: nearest, halves to even (the BASIC assignment rule).
// Beyond the 16-bit range it raises an overflow error.
int toInt16(double x);
// Decimal digits of roundHalfAway(x); 0 has one digit; the sign does not count.
int digitCount(double x);
// a modulo b with the sign of b, as the bar and beat arithmetic needs it.
double realMod(double a, double b);
// One more bar that fell short of time: the load margin's run of misses, at most 9 deep.
int streakDown(int x);
// One more bar with time to spare: the load margin's run of successes, at most 9 high.
int streakUp(int x);
// BASIC's STR$: " 7" or "-7" (shortest single-precision form).
std::string strOf(double value);

}  // namespace rhythmate
