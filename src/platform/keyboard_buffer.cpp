#include "platform/keyboard_buffer.h"

namespace rhythmate {

// head_ == tail_ means empty; one entry always stays free, so a full ring holds 15.
bool KeyboardBuffer::push(KeyStroke key) {
  if (waiting() == kMaxWaiting) return false;
  ring_[static_cast<std::size_t>(tail_)] = key;
  tail_ = (tail_ + 1) % kEntries;
  return true;
}

std::optional<KeyStroke> KeyboardBuffer::pop() {
  if (head_ == tail_) return std::nullopt;
  lastTaken_ = ring_[static_cast<std::size_t>(head_)];
  head_ = (head_ + 1) % kEntries;
  return lastTaken_;
}

int KeyboardBuffer::waiting() const {
  return (tail_ - head_ + kEntries) % kEntries;
}

// As the PC flushes its buffer: the head catches up with the tail.
void KeyboardBuffer::clear() {
  head_ = tail_;
}

}  // namespace rhythmate
