// The PC keyboard buffer: a ring of 16 two-byte entries (character, scan code) of which at
// most 15 wait. The host feeds it as keys arrive; the program reads one key at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/ports.h"

namespace rhythmate {

class KeyboardBuffer {
 public:
  static constexpr int kEntries = 16;
  static constexpr int kMaxWaiting = kEntries - 1;

  // False when 15 keystrokes wait already: the keystroke is dropped (the caller beeps).
  bool push(KeyStroke key);
  std::optional<KeyStroke> pop();
  int waiting() const;
  // The entry that the last pop took (character and scan code), as the guard reads it.
  KeyStroke lastTaken() const { return lastTaken_; }
  void clear();

 private:
  std::array<KeyStroke, kEntries> ring_{};
  int head_ = 0;  // next entry to read
  int tail_ = 0;  // next free entry
  KeyStroke lastTaken_{};
};

}  // namespace rhythmate
