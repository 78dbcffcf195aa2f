// Number rules shared by every subsystem: the 16-bit arithmetic of the program's integers,
// rounding, the repeat streaks of the load margin, and the texts of numbers.
#pragma once

#include <string>

namespace rhythmate {

// The integral value nearest x, halves away from zero.
double roundHalfAway(double x);
// A real stored into an integer: nearest, halves to even (the BASIC assignment rule).
// Beyond the 16-bit range it raises an overflow error.
int toInt16(double x);
// The next standard line of the rotation, 1..7: n − 7⌊n/7⌋ + 1.
int wrapStandardIndex(int n);
// Decimal digits of roundHalfAway(x); 0 has one digit; the sign does not count.
int digitCount(double x);
// a modulo b with the sign of b, as the bar and beat arithmetic needs it.
double realMod(double a, double b);
// One more bar that fell short of time: the load margin's run of misses, at most 9 deep.
int streakDown(int x);
// One more bar with time to spare: the load margin's run of successes, at most 9 high.
int streakUp(int x);
// A tempo step kept within 31..256, so a step never leaves the range by more than one.
int clampTempoStep(int x);
// The last w characters of w−2 copies of character k, then n as " 7" or "-7".
std::string padNumber(int n, int width, char fill);
// BASIC's STR$: " 7" or "-7" (shortest single-precision form).
std::string strOf(double value);

}  // namespace rhythmate
