#include "platform/line_input.h"

#include <cstdint>
#include <vector>

#include "platform/pc.h"
#include "platform/user_interrupt.h"

namespace rhythmate {
namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kDelete = 127;  // what many terminals send for Backspace
constexpr int kMessageRow = 25;

// Where one echoed character was drawn. Rows of the scrolling window are counted together
// with the window's scrolls at the time, so the cell can be found again after the echo has
// scrolled up; row 25 does not scroll.
struct EchoCell {
  long windowRow;  // row + scrolls so far, or kMessageRow on row 25
  int column;
  bool onMessageRow;
};

EchoCell cellJustWritten(const TextAdapter& text) {
  const int row = text.cursorRow();
  // After a write into the last column the cursor stays on that column.
  const int column = text.wrapPending() ? text.columns() : text.cursorColumn() - 1;
  if (row == kMessageRow) return {kMessageRow, column, true};
  return {row + text.scrollCount(), column, false};
}

// Blanks the echo of the last character and puts the cursor on its cell, where the next
// character will go. An echo that has scrolled off the top cannot be blanked; the cursor
// then goes to the top left corner.
void eraseEcho(TextAdapter& text, const EchoCell& echo) {
  const long row = echo.onMessageRow ? kMessageRow : echo.windowRow - text.scrollCount();
  if (row < 1) {
    text.locate(1, 1);
    return;
  }
  text.locate(static_cast<int>(row), echo.column);
  text.write(" ");
  text.locate(static_cast<int>(row), echo.column);
}

bool printable(std::uint8_t code) {
  return code >= 32 && code != kDelete;
}

}  // namespace

std::string readLine(Pc& pc) {
  bool cutAtLimit = false;
  return readLine(pc, cutAtLimit);
}

std::string readLine(Pc& pc, bool& cutAtLimit) {
  TextAdapter& text = pc.text();
  cutAtLimit = false;
  // Keys typed here are data: a pasted line waits in the terminal rather than overflowing
  // the keyboard buffer.
  const Pc::KeysAsData keysAsData(pc);
  const Pc::AwaitingAnswer awaitingAnswer(pc);
  text.setCursorVisible(true);
  std::string line;
  std::vector<EchoCell> echoes;
  for (;;) {
    const std::string key = pc.inkey();
    if (key.empty()) {
      pc.idleWait();
      continue;
    }
    if (key.size() != 1) {  // an extended key: "\0" and its scan code
      pc.beep();
      continue;
    }
    auto code = static_cast<std::uint8_t>(key[0]);
    if (code == kEnter) break;
    if (code == kInterruptKey) throw UserInterrupt{};
    // A tab separates like a blank: "4<TAB>4" is two items.
    if (code == kTab) code = ' ';
    if (code == kBackspace || code == kDelete) {
      if (line.empty()) {
        pc.beep();
        continue;
      }
      line.pop_back();
      eraseEcho(text, echoes.back());
      echoes.pop_back();
      continue;
    }
    if (!printable(code)) {
      pc.beep();
      continue;
    }
    if (line.size() >= kMaxLineInput) {
      cutAtLimit = true;
      pc.beep();
      continue;
    }
    const std::string typed(1, static_cast<char>(code));
    text.write(typed);
    echoes.push_back(cellJustWritten(text));
    line.push_back(typed[0]);
  }
  text.newLine();
  text.setCursorVisible(false);
  return line;
}

}  // namespace rhythmate
