// Small helpers shared by every subsystem: 16-bit arithmetic rules, rounding, the repeat
// streaks of the load margin, and the state tests that several subsystems ask.
#pragma once

#include <string>
#include <string_view>

namespace rhythmate {

struct Context;

int maxOf(int a, int b);
int minOf(int a, int b);
// The integral value nearest x, halves away from zero.
double roundHalfAway(double x);
// A real stored into an integer: nearest, halves to even (the BASIC assignment rule).
// Beyond the 16-bit range it raises an overflow error.
int toInt16(double x);
// 1..7: n − 7⌊n/7⌋ + 1.
int wrapStandardIndex(int n);
// Decimal digits of roundHalfAway(x); 0 has one digit; the sign does not count.
int digitCount(double x);
double realMod(double a, double b);
int streakDown(int x);
int streakUp(int x);
int clampTempoStep(int x);
// The last w characters of w−2 copies of character k, then n as " 7" or "-7".
std::string padNumber(int n, int width, char fill);
// BASIC's STR$: " 7" or "-7" (shortest single-precision form).
std::string strOf(double value);

// Seconds on the PC clock since the reading `then`, across a midnight in between.
float clockSecondsSince(Context& ctx, float then);
// Something shown changes once the PC clock has moved on by `seconds` from now: the next
// idle wait ends by then (one step of the single-precision clock later, so the change is
// seen when it wakes). Called by whatever draws by the clock.
void wakeAfterClockSeconds(Context& ctx, double seconds);

bool keyIn(const Context& ctx, std::string_view set);
bool isIdle(const Context& ctx);
bool isIdleOrFinishing(const Context& ctx);
bool liveStatsOnMainPage(const Context& ctx);
bool barPending(const Context& ctx);
bool queueBehind(const Context& ctx);
bool queueBusyOrIdle(const Context& ctx);
bool pageWithoutMessageLine(const Context& ctx);
// With accents on: beat 1 and every beat written with a minus sign.
bool beatIsAccented(const Context& ctx, int beat);

}  // namespace rhythmate
