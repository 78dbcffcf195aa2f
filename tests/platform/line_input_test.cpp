#include "platform/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/simulated_host.h"
#include "platform/pc.h"
#include "platform/user_interrupt.h"

namespace rhythmate {
namespace {

class LineInputTest : public ::testing::Test {
 protected:
  LineInputTest() : pc(sim.ports(), AdapterKind::Pages40) { pc.text().setWidth(40); }

  // Keys typed one after another, 20 ms apart, from `at` on.
  double type(double at, std::string_view keys) {
    for (char c : keys) {
      sim.scriptKey(at, host::SimulatedHost::keyFor(c));
      at += 0.02;
    }
    return at;
  }
  double key(double at, int character, int scan) {
    sim.scriptKey(at, {static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)});
    return at + 0.02;
  }

  std::string row(int r) {
    std::string s;
    for (int c = 1; c <= 40; ++c) s.push_back(static_cast<char>(pc.text().cell(0, r, c).code));
    return s;
  }
  static std::string padded(std::string s) {
    s.resize(40, ' ');
    return s;
  }

  host::SimulatedHost sim;
  Pc pc;
};

TEST_F(LineInputTest, EchoesAfterThePromptAndEndsTheLine) {
  TextAdapter& text = pc.text();
  text.locate(9, 1);
  text.write("Enter rhythm:");
  type(0.05, "-4 4 6\r");
  EXPECT_EQ(readLine(pc), "-4 4 6");
  EXPECT_EQ(row(9), padded("Enter rhythm:-4 4 6"));
  EXPECT_EQ(text.cursorRow(), 10);
  EXPECT_EQ(text.cursorColumn(), 1);
  EXPECT_EQ(sim.bells(), 0);
  // The last screen shown while typing had the echo and the cursor after it.
  EXPECT_EQ(sim.lastCell(9, 19) & 0xff, '6');
  EXPECT_TRUE(sim.lastView().cursorVisible);
  EXPECT_EQ(sim.lastView().cursorColumn, 20);
  // Afterwards the cursor is hidden.
  EXPECT_FALSE(text.cursorVisible());
  pc.endPass();
  EXPECT_FALSE(sim.lastView().cursorVisible);
}

TEST_F(LineInputTest, EnterAloneGivesAnEmptyLine) {
  pc.text().locate(21, 1);
  type(0.01, "\r");
  EXPECT_EQ(readLine(pc), "");
  EXPECT_EQ(pc.text().cursorRow(), 22);
}

TEST_F(LineInputTest, EchoRunsIntoTheRowsBelowAndScrollsAtRowTwentyFour) {
  TextAdapter& text = pc.text();
  text.locate(25, 1);
  text.write("message line");
  text.locate(23, 1);
  text.write("Q:");
  std::string typed;
  for (int i = 0; i < 100; ++i) typed.push_back(static_cast<char>('a' + i % 26));
  type(0.01, typed + "\r");
  EXPECT_EQ(readLine(pc), typed);
  // 38 characters after the prompt, 40 on the next row, 22 on a row that the window scrolled
  // up for, and the line end scrolled once more.
  EXPECT_EQ(row(21), "Q:" + typed.substr(0, 38));
  EXPECT_EQ(row(22), typed.substr(38, 40));
  EXPECT_EQ(row(23), padded(typed.substr(78)));
  EXPECT_EQ(row(24), padded(""));
  EXPECT_EQ(row(25), padded("message line"));
  EXPECT_EQ(text.cursorRow(), 24);
  EXPECT_EQ(text.cursorColumn(), 1);
}

TEST_F(LineInputTest, BackspaceTakesBackAcrossTheRowBoundary) {
  TextAdapter& text = pc.text();
  text.locate(9, 1);
  text.write("Enter rhythm:");
  const std::string first = "abcdefghijklmnopqrstuvwxyz0123";  // 27 fill row 9, 3 go on
  double t = type(0.01, first);
  t = type(t, "\b\b\b\b");
  type(t, "XY\r");
  EXPECT_EQ(readLine(pc), first.substr(0, 26) + "XY");
  EXPECT_EQ(row(9), "Enter rhythm:" + first.substr(0, 26) + "X");
  EXPECT_EQ(row(10), padded("Y"));
  EXPECT_EQ(text.cursorRow(), 11);
  EXPECT_EQ(sim.bells(), 0);
}

TEST_F(LineInputTest, DeleteCodeAlsoTakesBackAndAnEmptyLineBeeps) {
  pc.text().locate(5, 1);
  double t = type(0.01, "\b");  // nothing to take back
  t = key(t, 'a', 30);
  t = key(t, 127, 14);  // what many terminals send for Backspace
  t = key(t, 127, 14);  // nothing left
  type(t, "b\r");
  EXPECT_EQ(readLine(pc), "b");
  EXPECT_EQ(row(5), padded("b"));
  EXPECT_EQ(sim.bells(), 2);
}

TEST_F(LineInputTest, RefusedKeysBeepAndLeaveNoTrace) {
  struct Refused {
    int character, scan;
  };
  const Refused refused[] = {
      {1, 30},   // Ctrl+A
      {27, 1},   // ESC
      {10, 36},  // Ctrl+J
      {0, 59},   // F1
      {0, 75},   // cursor left
      {0, 83},   // Del
  };
  pc.text().locate(12, 1);
  double t = type(0.01, "1");
  for (const Refused& r : refused) t = key(t, r.character, r.scan);
  type(t, "2\r");
  EXPECT_EQ(readLine(pc), "12");
  EXPECT_EQ(row(12), padded("12"));
  EXPECT_EQ(sim.bells(), static_cast<int>(std::size(refused)));
}

TEST_F(LineInputTest, PcCharactersAboveAsciiAreTaken) {
  pc.text().locate(3, 1);
  double t = key(0.01, 0x81, 0);  // ü
  t = key(t, 0xE1, 0);            // ß
  t = key(t, 0xFF, 0);
  type(t, "\r");
  EXPECT_EQ(readLine(pc), "\x81\xE1\xFF");
  EXPECT_EQ(pc.text().cell(0, 3, 1).code, 0x81);
  EXPECT_EQ(pc.text().cell(0, 3, 3).code, 0xFF);
}

TEST_F(LineInputTest, TakesAThousandCharactersAndBeepsBeyond) {
  TextAdapter& text = pc.text();
  text.locate(9, 1);
  text.write("Enter rhythm:");
  std::string typed;
  for (int i = 0; i < 1001; ++i) typed.push_back(static_cast<char>('0' + i % 10));
  type(0.01, typed + "\r");
  const std::string line = readLine(pc);
  EXPECT_EQ(line, typed.substr(0, 1000));
  EXPECT_EQ(sim.bells(), 1);
  // 13 + 1000 characters from row 9 fill 25 rows and a third: the window scrolled 10 times
  // while echoing and once more for the line end. The last row echoed holds characters
  // 988..1000 (13 of them) and is now row 23.
  EXPECT_EQ(row(23), padded(typed.substr(987, 13)));
  EXPECT_EQ(row(22), typed.substr(947, 40));
  EXPECT_EQ(text.cursorRow(), 24);
}

// Only a printable key refused for the length cuts the line; taking back afterwards does not
// bring the refused keys back.
TEST(LineInput, TellsWhenTheLineWasCutAtItsLimit) {
  const std::string full(kMaxLineInput, '4');
  const struct {
    const char* name;
    std::string keys;
    std::size_t length;
    bool cut;
  } cases[] = {
      {"exactly the limit", full + "\r", kMaxLineInput, false},
      {"a key beyond it", full + "5\r", kMaxLineInput, true},
      {"a key beyond it, then two taken back", full + "5\b\b6\r", kMaxLineInput - 1, true},
      {"a control key at the limit", full + "\x01\r", kMaxLineInput, false},
      {"pasted far beyond it", full + std::string(300, '5') + "\r", kMaxLineInput, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::SimulatedHost sim;
    Pc pc(sim.ports(), AdapterKind::Pages40);
    sim.scriptText(0.01, c.keys);
    bool cut = !c.cut;
    EXPECT_EQ(readLine(pc, cut).size(), c.length);
    EXPECT_EQ(cut, c.cut);
  }
}

TEST_F(LineInputTest, TabIsTakenAsABlank) {
  pc.text().locate(5, 1);
  type(0.01, "4\t4\t\t-6\r");
  EXPECT_EQ(readLine(pc), "4 4  -6");
  EXPECT_EQ(row(5), padded("4 4  -6"));
  EXPECT_EQ(sim.bells(), 0);
}

TEST_F(LineInputTest, CtrlCLeavesTheQuestion) {
  pc.text().locate(5, 1);
  double t = type(0.01, "4 4");
  t = key(t, 3, 46);  // Ctrl+C
  type(t, "4\r");
  EXPECT_THROW(readLine(pc), UserInterrupt);
  EXPECT_NEAR(sim.now(), t - 0.02, 1e-6);  // at once, not at the Enter after it
  EXPECT_EQ(sim.bells(), 0);
}

// A pasted line arrives all at once; the buffer takes 15 keys and the rest wait at the host
// until there is room, so nothing is dropped however long the line is.
TEST_F(LineInputTest, APastedLineArrivesWhole) {
  for (const std::string item : {"1 ", "32767 "}) {
    SCOPED_TRACE(item);
    host::SimulatedHost paste;
    Pc pastePc(paste.ports(), AdapterKind::Pages40);
    std::string line;
    for (int i = 0; i < 130; ++i) line += item;
    paste.scriptText(0.5, line + "\r");
    EXPECT_EQ(readLine(pastePc), line);
    EXPECT_EQ(paste.bells(), 0);
  }
}

// Outside line input keys are commands: one arriving while 15 wait is dropped with a beep.
TEST_F(LineInputTest, OutsideLineInputAFullBufferStillDropsKeys) {
  sim.scriptText(0.0, std::string(20, 'x'));
  sim.advance(0.01);
  pc.checkPoint();
  EXPECT_EQ(pc.keyboard().waiting(), KeyboardBuffer::kMaxWaiting);
  EXPECT_EQ(sim.bells(), 5);
  pc.text().locate(5, 1);
  type(0.05, "\r");
  // The five dropped keys are gone: the line holds the 15 that waited.
  EXPECT_EQ(readLine(pc), std::string(15, 'x'));
}

}  // namespace
}  // namespace rhythmate
