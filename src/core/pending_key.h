// The key waiting for its command: taken from the keyboard buffer once per pass.
#pragma once

#include <ostream>

namespace rhythmate {

struct Context;

// A key handed over to the command dispatch: the character it typed (0 for an extended key
// such as F1 or a cursor key) and the scan code of the key that typed it.
struct PendingKey {
  char character = 0;
  int scan = 0;
  bool waiting = false;

  // A key that typed a character; scan 0 when the program makes the key itself.
  static PendingKey typed(char character, int scan = 0) { return {character, scan, true}; }
  // A key without a character: the function, cursor and keypad keys.
  static PendingKey extended(int scan) { return {0, scan, true}; }

  // No key waits.
  bool empty() const { return !waiting; }
  // The waiting key typed exactly this character.
  bool is(char wanted) const { return waiting && character != 0 && character == wanted; }
  // The waiting key is an extended key (no character).
  bool isExtended() const { return waiting && character == 0; }
  // No key waits any more.
  void clear() { *this = PendingKey{}; }

  friend bool operator==(const PendingKey&, const PendingKey&) = default;
};

// Prints the key as a test failure shows it: 'c'/scan, or ext/scan.
inline std::ostream& operator<<(std::ostream& out, const PendingKey& key) {
  if (!key.waiting) return out << "(no key)";
  if (key.character != 0) return out << '\'' << key.character << "'/" << key.scan;
  return out << "ext/" << key.scan;
}

// Marks the waiting key as done, so no later step of the pass acts on it again.
void consumeKey(Context& ctx);

}  // namespace rhythmate
