// The keyboard guard. Once per main-loop pass it drains the keyboard buffer, folding a run
// of identical keystrokes (same character and same scan code) into one key with a repeat
// count, so a held key becomes one command with a multiplier instead of a flood. It also
// warns before the buffer overflows, marks a held key at the top right of the Main page and
// asks the user to let go of a key held for 15 seconds.
//
// The keyboard is our emulated PC's buffer, a ring of 16 entries of which at most 15 wait.
// The guard needs two facts of it: how many keystrokes wait (KeyboardBuffer::waiting(),
// the head-to-tail distance of the ring) and the character and scan code of each keystroke
// it takes off the ring (KeyboardBuffer::pop()), which it keeps as the key it hands over.
#include "supervision/keyboard_guard.h"

#include <algorithm>
#include <optional>

#include "core/clock_time.h"
#include "core/context.h"
#include "core/message_keys.h"
#include "core/message_line.h"
#include "core/screen.h"
#include "core/state_queries.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/keyboard_buffer.h"

namespace rhythmate {
namespace {

// More waiting keystrokes than this and the ring is about to overflow.
constexpr int kNearlyFull = 12;
constexpr int kMaxRepeatCount = 32765;
// A held key repeats faster than this; a longer pause ends the held-key episode.
constexpr float kRepeatGap = 0.11f;
constexpr float kHoldTooLong = 15.0f;
// A display time beyond a day keeps a message until it is cleared.
constexpr float kUntilCleared = kSecondsPerDay + 1;

// The key a keystroke of the ring stands for: its character, or none for an extended key.
PendingKey keyOf(const KeyStroke& stroke) {
  return stroke.character != 0 ? PendingKey::typed(static_cast<char>(stroke.character), stroke.scan)
                               : PendingKey::extended(stroke.scan);
}

}  // namespace

void guardKeyboard(Context& ctx) {
  // A check point: what the work before the read marked reaches the screen first.
  drawMarkedFields(ctx);
  KeyGuard& guard = ctx.guard;
  guard.collecting = true;
  bool bufferEmpty = false;
  // While the run waits for its next beat with an empty queue, a key already counted twice
  // is enough: the beat is queued first and the rest is drained on the next pass.
  while ((guard.collectedCount < 2 || queueBusyOrIdle(ctx)) &&
         ((guard.lookahead.empty() && !bufferEmpty) ||
          (guard.collectedKey.empty() && !guard.lookahead.empty()))) {
    if (guard.lookahead.empty()) {
      const std::optional<KeyStroke> stroke = ctx.pc.keyboard().pop();
      if (!stroke) {
        bufferEmpty = true;
        continue;
      }
      guard.lookahead = keyOf(*stroke);
    }
    if (guard.collectedKey.empty()) {
      guard.collectedCount = 0;
      guard.collectedKey = guard.lookahead;
    }
    // The same key: the same character and the same scan code.
    if (guard.lookahead == guard.collectedKey && guard.collecting) {
      guard.collectedCount = std::min(guard.collectedCount + 1, kMaxRepeatCount);
      guard.lookahead.clear();
    } else {
      // A different key ends the run of this pass and waits for a later one.
      guard.collecting = false;
    }
    checkOverflow(ctx);
  }
  trackHeldKey(ctx);
  nagRelease(ctx);
  // A different key waits in the lookahead, or more keys in the buffer: the next pass
  // takes them without sleeping first.
  if (!guard.lookahead.empty() || ctx.pc.keyboard().waiting() > 0) ctx.pc.dueIn(0);
}

void handOverKey(Context& ctx) {
  KeyGuard& guard = ctx.guard;
  KeyState& keys = ctx.frame.keys;
  if (!keys.pendingKey.empty()) return;  // the collected key waits for the next pass
  keys.pendingKey = guard.collectedKey;
  keys.keyRepeatCount = guard.collectedCount;
  guard.collectedKey.clear();
  guard.collectedCount = 0;
}

void checkOverflow(Context& ctx) {
  KeyGuard& guard = ctx.guard;
  MessageLine& message = ctx.frame.message;
  guard.waitingKeys = ctx.pc.keyboard().waiting();
  if (guard.waitingKeys > kNearlyFull) {
    requestMessage(ctx, kErrorTilt, cp437("T I L T keyboard buffer overflow T I L T"),
                   kUntilCleared, kWarning, blinking(kAlert));
    showMessage(ctx);
  } else if (message.shownKey == kErrorTilt) {
    message.shownSeconds = 0;  // expires at once
  }
}

void trackHeldKey(Context& ctx) {
  KeyGuard& guard = ctx.guard;
  MessageLine& message = ctx.frame.message;
  at(ctx, 1, 40);
  if (guard.collectedCount == 0 && guard.heldEpisode != 0 && ctx.frame.keys.pendingKey.empty() &&
      clockSecondsSince(ctx, guard.lastRepeatAt) > kRepeatGap) {
    guard.heldEpisode = 0;
    printAt(ctx, 1, 40, " ");
    if (message.shownKey == kErrorReleaseKey) message.shownSeconds = 0;
  }
  if (guard.collectedCount != 0) {
    const float now = ctx.pc.clock().clockSeconds();
    guard.lastRepeatAt = now;
    if (guard.heldEpisode == 0) {
      guard.heldEpisode = guard.collectedCount;
      guard.heldSince = now;
      if (isIdle(ctx) || liveStatsOnMainPage(ctx)) printAt(ctx, 1, 40, "■");
    }
  }
  // The episode ends when no repeat follows within the gap: wake to take the mark down.
  if (guard.heldEpisode != 0 && guard.collectedCount == 0) {
    wakeAfterClockSeconds(ctx, kRepeatGap - clockSecondsSince(ctx, guard.lastRepeatAt));
  }
}

void nagRelease(Context& ctx) {
  const KeyGuard& guard = ctx.guard;
  if (guard.heldEpisode == 0 || ctx.frame.message.messageKey == kErrorTilt) return;
  const float held = clockSecondsSince(ctx, guard.heldSince);
  if (held < kHoldTooLong) {
    wakeAfterClockSeconds(ctx, kHoldTooLong - held);
    return;
  }
  requestMessage(ctx, kErrorReleaseKey, cp437(" Yeah, yeah, ENOUGH!  Release that key! "),
                 kUntilCleared, kWarning, blinking(kAlert));
  showMessage(ctx);
}

}  // namespace rhythmate
