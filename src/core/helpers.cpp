/*
 * Rounds and prints numbers by BASIC's rules, measures time on a clock that restarts at midnight,
 * and answers questions about the run, the queue and the page. The state tests only read the
 * context and build on isIdle, so a change to what counts as idle reaches them too.
 * wakeAfterClockSeconds is the exception that acts on the machine, by setting when it is next due.
 */
#include "core/helpers.h"

#include <algorithm>
#include <cmath>

#include "core/context.h"
#include "core/page_ids.h"
#include "platform/number_format.h"
#include "platform/program_error.h"

namespace rhythmate {

int maxOf(int a, int b) {
  return a >= b ? a : b;
}
int minOf(int a, int b) {
  return b >= a ? a : b;
}

// Half a unit is added in the direction of the sign before the fraction is cut: -2.5 becomes -3,
// and zero stays zero.
double roundHalfAway(double x) {
  return std::trunc(x + 0.5 * ((x > 0) - (x < 0)));
}

int toInt16(double x) {
  double rounded = std::nearbyint(x);  // the default rounding mode: halves to even
  // The test is negated so that NaN, which fails both comparisons, also throws. 32767.5 rounds to
  // 32768 and throws too.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    throw ProgramError(ErrorNumber::Overflow, Place::Unknown, "value beyond 16 bits");
  }
  return static_cast<int>(rounded);
}

// C++ division cuts towards zero, so negative n needs its own floor: -1 gives a quotient of -1 and
// the result 7, while 7 wraps to 1.
int wrapStandardIndex(int n) {
  int floorDiv =
      n >= 0 ? n / kStandardLineCount : -((-n + kStandardLineCount - 1) / kStandardLineCount);
  return n - kStandardLineCount * floorDiv + 1;
}

// Rounding comes first, so 9.6 counts as 10 and has two digits.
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

// A positive streak is dropped before counting down: 3 becomes -1, and -9 stays -9.
int streakDown(int x) {
  return maxOf(-9, minOf(0, x) - 1);
}
int streakUp(int x) {
  return minOf(9, maxOf(0, x) + 1);
}
int clampTempoStep(int x) {
  return maxOf(31, minOf(256, x));
}

std::string strOf(double value) {
  std::string text = plainNumber(static_cast<float>(value));
  // STR$ has the sign position but no trailing blank.
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The sign column of strOf stays between fill and digits: 7 in width 4 with '0' gives "00 7".
std::string padNumber(int n, int width, char fill) {
  std::string text(width > 2 ? width - 2 : 0, fill);
  text += strOf(n);
  return text.size() > static_cast<std::size_t>(width) ? text.substr(text.size() - width) : text;
}

// Allows for one midnight only: from 86399 to 1 is 2 seconds.
float clockSecondsSince(Context& ctx, float then) {
  const float now = ctx.pc.clock().clockSeconds();
  float elapsed = now - then;
  if (now < then) elapsed += 86400.0f;
  return elapsed;
}

void wakeAfterClockSeconds(Context& ctx, double seconds) {
  const float now = ctx.pc.clock().clockSeconds();
  // The clock counts seconds since midnight in single precision: near the end of the day
  // it moves in steps of about 8 ms, and a change must not be looked for a step too soon.
  const double step = static_cast<double>(std::nextafter(now, 1e9f) - now);
  // Negative seconds count as zero, but the step is still added.
  ctx.pc.dueIn(std::max(0.0, seconds) + step);
}

// An empty key must be ruled out first, since find would report it in any set.
bool keyIn(const Context& ctx, std::string_view set) {
  const std::string& key = ctx.frame.keys.pendingKey;
  return !key.empty() && set.find(key) != std::string_view::npos;
}

bool isIdle(const Context& ctx) {
  return ctx.engine.runState == Pause || ctx.engine.runState == Cancel;
}

bool isIdleOrFinishing(const Context& ctx) {
  return isIdle(ctx) || ctx.engine.finishPending;
}

bool liveStatsOnMainPage(const Context& ctx) {
  return ctx.load.statsSuppression == 0 && ctx.frame.page.currentPage == kMainPage;
}

bool barPending(const Context& ctx) {
  return ctx.engine.finishPending || ctx.engine.barStarted;
}

// A rest chunk still counted as queued means behind, however many notes wait.
bool queueBehind(const Context& ctx) {
  return ctx.pc.music().queuedNotes() < ctx.engine.queueThreshold || ctx.engine.chunkQueued > 0;
}

bool queueBusyOrIdle(const Context& ctx) {
  return ctx.pc.music().queuedNotes() > 0 || isIdle(ctx);
}

bool pageWithoutMessageLine(const Context& ctx) {
  int page = ctx.frame.page.currentPage;
  return page < 0 || page == kBlinkPage || page == kPlayPage;
}

bool beatIsAccented(const Context& ctx, int beat) {
  return ctx.rhythm.accentOption == "YES" && (beat == 1 || ctx.rhythm.beatInterval[beat] < 0);
}

}  // namespace rhythmate
