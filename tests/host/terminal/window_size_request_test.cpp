#include "host/terminal/window_size_request.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace rhythmate::host {
namespace {

// A terminal window that takes (or ignores, as tmux and screen do) the window-size request.
struct FakeTerminal {
  explicit FakeTerminal(TerminalSize at, bool grantsRequests = true)
      : size(at), grants(grantsRequests) {}

  TerminalSize size;
  bool grants;
  std::string received;  // every byte the program sent it

  void receive(const std::string& bytes) {
    received += bytes;
    int rows = 0, columns = 0;
    if (grants && std::sscanf(bytes.c_str(), "\x1b[8;%d;%dt", &rows, &columns) == 2) {
      size = {rows, columns};
    }
  }
};

// The display's part: each screen drawn tells its need and the terminal's size, and a
// terminal that resizes has the screen drawn again at once.
struct Screen {
  explicit Screen(FakeTerminal& shownOn) : terminal(shownOn) {}

  WindowSizeRequest request{true};
  FakeTerminal& terminal;
  double now = 100;

  // The bytes sent for this screen.
  std::string show(TerminalSize need) {
    const TerminalSize had = terminal.size;
    const std::string bytes = request.screenShown(terminal.size, need, now);
    terminal.receive(bytes);
    if (terminal.size != had) {
      EXPECT_EQ(request.screenShown(terminal.size, need, now), "") << "asked twice";
    }
    return bytes;
  }
};

constexpr TerminalSize k40Columns{25, 40};
constexpr TerminalSize k80Columns{25, 80};

TEST(WindowSizeRequest, AGrantingTerminalGrowsForTheScreenAndIsAskedBackAtTheEnd) {
  FakeTerminal terminal({24, 80});
  Screen screen(terminal);
  EXPECT_EQ(screen.show(k40Columns), "\x1b[8;25;80t");
  EXPECT_EQ(terminal.size, (TerminalSize{25, 80}));
  // Fits from now on: nothing more is asked, also when the screen grows to 80 columns.
  EXPECT_EQ(screen.show(k40Columns), "");
  EXPECT_EQ(screen.show(k80Columns), "");
  EXPECT_EQ(terminal.received, "\x1b[8;25;80t");
  EXPECT_EQ(screen.request.restoreRequest(), "\x1b[8;24;80t");
}

TEST(WindowSizeRequest, ABigEnoughTerminalIsNeverAsked) {
  FakeTerminal terminal({31, 100});
  Screen screen(terminal);
  EXPECT_EQ(screen.show(k40Columns), "");
  EXPECT_EQ(screen.show(k80Columns), "");
  EXPECT_EQ(terminal.received, "");
  EXPECT_EQ(screen.request.restoreRequest(), "");
}

TEST(WindowSizeRequest, ATerminalThatIgnoresItIsAskedOnceAndWaitedForBriefly) {
  FakeTerminal terminal({24, 80}, false);
  Screen screen(terminal);
  EXPECT_EQ(screen.show(k40Columns), "\x1b[8;25;80t");
  const double asked = screen.now;
  EXPECT_TRUE(screen.request.awaiting(asked));
  EXPECT_DOUBLE_EQ(screen.request.awaitingUntil(), asked + WindowSizeRequest::kAnswerSeconds);
  EXPECT_TRUE(screen.request.awaiting(asked + WindowSizeRequest::kAnswerSeconds / 2));
  EXPECT_FALSE(screen.request.awaiting(asked + WindowSizeRequest::kAnswerSeconds));
  // Every later screen (the Main page redraws many times a second) leaves it alone.
  for (int pass = 1; pass <= 50; ++pass) {
    screen.now = asked + pass * 0.02;
    EXPECT_EQ(screen.show(k40Columns), "") << pass;
  }
  EXPECT_EQ(terminal.received, "\x1b[8;25;80t");
  EXPECT_EQ(screen.request.restoreRequest(), "") << "nothing changed: nothing to ask back";
}

TEST(WindowSizeRequest, TheWindowIsAskedOnlyToGrowWhereTheScreenDoesNotFit) {
  struct Case {
    TerminalSize has, need;
    const char* request;
  };
  const Case cases[] = {
      {{24, 80}, k40Columns, "\x1b[8;25;80t"},    // the default xterm: one row more
      {{24, 80}, k80Columns, "\x1b[8;25;80t"},    // with the 80-column screen
      {{20, 30}, k40Columns, "\x1b[8;25;40t"},    // both ways
      {{30, 60}, k80Columns, "\x1b[8;30;80t"},    // the rows it has are kept
      {{24, 200}, k80Columns, "\x1b[8;25;200t"},  // so are the columns
  };
  for (const Case& c : cases) {
    WindowSizeRequest request(true);
    EXPECT_EQ(request.screenShown(c.has, c.need, 0), c.request)
        << c.has.columns << "x" << c.has.rows << " for " << c.need.columns;
  }
}

TEST(WindowSizeRequest, GrowingFrom40To80ColumnsAsksOnceMoreAndNeverInALoop) {
  FakeTerminal terminal({20, 30});
  Screen screen(terminal);
  EXPECT_EQ(screen.show(k40Columns), "\x1b[8;25;40t");
  EXPECT_EQ(screen.show(k80Columns), "\x1b[8;25;80t");
  EXPECT_EQ(terminal.size, k80Columns);
  // The user makes it smaller by hand: that is the user's choice, the notice shows.
  terminal.size = {25, 70};
  screen.now += 10;
  EXPECT_EQ(screen.show(k80Columns), "");
  EXPECT_EQ(screen.show(k40Columns), "");
  terminal.size = {20, 30};
  EXPECT_EQ(screen.show(k40Columns), "");
  EXPECT_EQ(screen.show(k80Columns), "");
  // At the end: the size found before the first request.
  EXPECT_EQ(screen.request.restoreRequest(), "\x1b[8;20;30t");
}

TEST(WindowSizeRequest, ATerminalMadeSmallerThanTheScreenItHeldIsNotAsked) {
  FakeTerminal terminal({31, 100});
  Screen screen(terminal);
  EXPECT_EQ(screen.show(k40Columns), "");
  terminal.size = {24, 80};  // by the user
  EXPECT_EQ(screen.show(k40Columns), "");
  EXPECT_EQ(terminal.size, (TerminalSize{24, 80}));
  // A screen of more columns is the program's growth: that is asked for.
  EXPECT_EQ(screen.show(k80Columns), "\x1b[8;25;80t");
  EXPECT_EQ(screen.request.restoreRequest(), "\x1b[8;24;80t");
}

TEST(WindowSizeRequest, ATerminalWhoseSizeIsNotKnownIsNeverAsked) {
  WindowSizeRequest unknownTerminal(false);
  EXPECT_EQ(unknownTerminal.screenShown({24, 80}, k40Columns, 0), "");
  EXPECT_FALSE(unknownTerminal.awaiting(0));
  WindowSizeRequest noSize(true);
  EXPECT_EQ(noSize.screenShown({0, 0}, k40Columns, 0), "");
  EXPECT_LT(noSize.awaitingUntil(), 0);
}

TEST(WindowSizeRequest, OnlyTheTerminalsAnswerIsTakenForAGrant) {
  // A resize by the user after the wait: not the terminal's answer.
  {
    WindowSizeRequest request(true);
    ASSERT_NE(request.screenShown({24, 80}, k40Columns, 0), "");
    request.screenShown({24, 80}, k40Columns, 0.1);
    request.screenShown({30, 90}, k40Columns, WindowSizeRequest::kAnswerSeconds + 1);
    EXPECT_EQ(request.restoreRequest(), "");
  }
  // Less than asked (a display too small for more), within the wait: granted as far as it
  // went, and asked back.
  {
    WindowSizeRequest request(true);
    ASSERT_NE(request.screenShown({20, 30}, k80Columns, 0), "");
    request.screenShown({25, 70}, k80Columns, 0.1);
    EXPECT_EQ(request.restoreRequest(), "\x1b[8;20;30t");
  }
  // The size asked for, however late it comes.
  {
    WindowSizeRequest request(true);
    ASSERT_NE(request.screenShown({24, 80}, k40Columns, 0), "");
    request.screenShown({25, 80}, k40Columns, 5);
    EXPECT_EQ(request.restoreRequest(), "\x1b[8;24;80t");
  }
}

}  // namespace
}  // namespace rhythmate::host
