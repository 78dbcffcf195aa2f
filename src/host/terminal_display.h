// The emulated screen on the real terminal: the visible video page, centred, drawn cell by
// cell where it changed, with the adapter's colours, blink and cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal_session.h"
#include "platform/ports.h"

namespace rhythmate::host {

// Where the emulated screen sits in a terminal of the given size.
struct ScreenPlacement {
  bool fits = false;           // false: the terminal is too small for the screen
  int top = 0;                 // terminal row of screen row 1 (0-based)
  int left = 0;                // terminal column of screen column 1 (0-based)
  bool noticeRowFree = false;  // a terminal row below the screen is free for host notices
};
ScreenPlacement placeScreen(int terminalRows, int terminalColumns, int screenRows,
                            int screenColumns);

// The notice shown when the terminal is smaller than the screen.
std::string tooSmallNotice(int screenColumns, int screenRows);

class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(TerminalSession& session);

  void present(const ScreenView& view) override;
  void bell() override;
  // Shown for a few seconds below the screen, or over row 25 when there is no room.
  void hostNotice(std::string_view text) override;

  // The terminal changed its size: everything is drawn again.
  void redraw();
  // Called often (with every key poll): ends a host notice whose time is up.
  void tick();
  // When the shown host notice is to end, on the monotonic clock; negative: none.
  double noticeEndsAt() const { return noticeUntil_ > 0 ? noticeUntil_ : -1; }

  static constexpr double kNoticeSeconds = 5.0;
  // Seconds on the monotonic clock.
  static double now();

 private:
  void drawScreen();
  void drawCell(int row, int column, std::uint16_t cell);
  void drawNotice(const ScreenPlacement& place);
  // True when the cursor moved or was shown or hidden.
  bool placeCursor(const ScreenPlacement& place);

  TerminalSession& session_;
  std::array<wchar_t, 256> glyphs_{};

  // The last screen given to present (none yet while empty), and what the terminal shows of it.
  int columns_ = 40;
  int rows_ = 25;
  std::vector<std::uint16_t> cells_;
  std::vector<std::uint32_t> drawn_;  // kUnknown where the terminal may show something else
  int cursorRow_ = 1, cursorColumn_ = 1;
  bool cursorVisible_ = false;
  bool fullRedraw_ = true;
  int cursorShown_ = -1;  // what curs_set last got
  int cursorAt_ = -2;     // where the terminal's cursor was put: row * 1000 + column, -1 hidden
  bool clearPending_ = false;  // rows were erased since the last refresh

  std::string notice_;                      // CP437 codes
  double noticeUntil_ = 0;                  // 0: not yet shown
  bool noticeDrawn_ = false;                // the terminal shows the notice as it is now
  static constexpr double kBellGap = 0.05;  // seconds between two bells at the least
  double lastBell_ = -1;
  bool noticeOverRow25_ = false;  // the notice covers row 25 of the screen
  int noticeOutsideRow_ = -1;     // terminal row of a notice below the screen
};

}  // namespace rhythmate::host
