#include "platform/keyboard_buffer.h"

#include <gtest/gtest.h>

namespace rhythmate {
namespace {

KeyStroke key(int character, int scan) {
  return {static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}

TEST(KeyboardBuffer, FifteenWaitAndTheSixteenthIsDropped) {
  KeyboardBuffer buffer;
  for (int i = 0; i < 15; ++i) {
    EXPECT_TRUE(buffer.push(key('a' + i, 30 + i))) << i;
    EXPECT_EQ(buffer.waiting(), i + 1);
  }
  EXPECT_FALSE(buffer.push(key('z', 44)));
  EXPECT_EQ(buffer.waiting(), 15);
  // The keys come out in the order they came, the dropped one not among them.
  for (int i = 0; i < 15; ++i) {
    auto taken = buffer.pop();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->character, 'a' + i);
    EXPECT_EQ(taken->scan, 30 + i);
  }
  EXPECT_FALSE(buffer.pop().has_value());
  EXPECT_EQ(buffer.waiting(), 0);
}

TEST(KeyboardBuffer, CountsAroundTheRing) {
  KeyboardBuffer buffer;
  // Walk the head and tail round the ring several times with up to 15 keys waiting.
  int pushed = 0, popped = 0;
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < round % 16; ++i) {
      if (buffer.push(key(pushed % 256, 1))) ++pushed;
    }
    EXPECT_EQ(buffer.waiting(), pushed - popped);
    EXPECT_LE(buffer.waiting(), 15);
    for (int i = 0; i < round % 7; ++i) {
      auto taken = buffer.pop();
      if (!taken) break;
      EXPECT_EQ(taken->character, popped % 256);
      ++popped;
    }
    EXPECT_EQ(buffer.waiting(), pushed - popped);
  }
}

TEST(KeyboardBuffer, LastTakenIsTheEntryJustRead) {
  KeyboardBuffer buffer;
  buffer.push(key('+', 78));  // keypad plus
  buffer.push(key('+', 13));  // main-row plus
  buffer.push(key(0, 59));    // F1
  buffer.pop();
  EXPECT_EQ(buffer.lastTaken().character, '+');
  EXPECT_EQ(buffer.lastTaken().scan, 78);
  buffer.pop();
  EXPECT_EQ(buffer.lastTaken().scan, 13);
  buffer.pop();
  EXPECT_EQ(buffer.lastTaken().character, 0);
  EXPECT_EQ(buffer.lastTaken().scan, 59);
  // A read from an empty buffer takes nothing and leaves the last entry.
  EXPECT_FALSE(buffer.pop().has_value());
  EXPECT_EQ(buffer.lastTaken().scan, 59);
}

TEST(KeyboardBuffer, ClearEmptiesAndTakesKeysAgain) {
  KeyboardBuffer buffer;
  for (int i = 0; i < 10; ++i) buffer.push(key('x', 45));
  buffer.clear();
  EXPECT_EQ(buffer.waiting(), 0);
  EXPECT_FALSE(buffer.pop().has_value());
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.push(key('y', 21)));
  EXPECT_FALSE(buffer.push(key('y', 21)));
}

}  // namespace
}  // namespace rhythmate
