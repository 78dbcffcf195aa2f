// The emulated screen on the real terminal: the visible video page, centred, drawn cell by
// cell where it changed, with the adapter's colours, blink and cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/drawn_screen.h"
#include "host/terminal/terminal_session.h"
#include "host/terminal/window_size_request.h"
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

// The notice shown when the terminal is smaller than the screen: the size needed, the size
// it has, and how to leave.
std::string tooSmallNotice(int screenColumns, int screenRows, int terminalColumns,
                           int terminalRows);
// Nothing of the screen would be seen: every cell blank on black (the cleared screen the
// program leaves on, in whatever mode). A terminal is not asked to grow for it.
bool showsNothing(const std::vector<std::uint16_t>& cells);
// Text broken into rows of at most `width` characters at blanks; only a word longer than a
// row is cut.
std::vector<std::string> wrapWords(std::string_view text, int width);

// How one CP437 character reaches the terminal: a character of the locale's set, or a
// letter of the terminal's line-drawing set (drawn with the alternate character set).
struct Glyph {
  wchar_t character = L'?';
  bool lineDrawing = false;
  bool operator==(const Glyph&) const = default;
};
// The glyph of a CP437 code. In a UTF-8 locale the Unicode character (when the terminal
// shows it one column wide); otherwise boxes and blocks through the line-drawing letters
// the terminal has (`lineDrawingSet`: the letters its acsc names), characters the locale's
// set can show, and an ASCII stand-in for the rest.
Glyph glyphOf(std::uint8_t code, bool utf8, std::string_view lineDrawingSet,
              bool (*localeShows)(wchar_t));
// The letters of the VT100 line-drawing set a terminal description's acsc string names.
std::string lineDrawingLetters(std::string_view acsc);
// Cells as they go to a terminal that has no "½": where a blank follows it the pair reads
// ".5" ("x1½ " shows as "x1.5"). The codes are changed in place, the attributes kept.
void spellHalves(std::vector<std::uint16_t>& cells, int columns);

// Where a host notice goes, whole: on the terminal rows below the screen when they hold it
// (wrapped to the terminal's width), else over the screen's last rows (wrapped to the
// screen's width).
struct NoticeLayout {
  std::vector<std::string> lines;  // at most `width` characters each
  int top = 0;                     // terminal row of the first line (0-based)
  int left = 0;                    // terminal column where the lines start
  int width = 0;                   // columns drawn (the lines padded with blanks)
  int coveredScreenRows = 0;       // screen rows hidden under it (0: outside the screen)
};
NoticeLayout placeNotice(const ScreenPlacement& place, int terminalRows, int terminalColumns,
                         int screenRows, int screenColumns, std::string_view notice);

class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(TerminalSession& session);

  void present(const ScreenView& view) override;
  void bell() override;
  // Shown whole for a few seconds: below the screen, or over its last rows when there is
  // no room.
  void hostNotice(std::string_view text) override;

  // The terminal changed its size: everything is drawn again.
  void redraw();
  // The program continued after a stop: the terminal is set up again and everything drawn.
  void resume();
  // Called often (with every key poll): ends a host notice whose time is up.
  void tick();
  // The terminal is too small for the screen: it shows the too-small notice, or nothing
  // while it is asked to grow.
  bool showsSizeNotice() const { return sizeNoticeShown_; }
  // When tick() has something to do (a host notice to end, or the size notice to show once
  // the terminal has not grown in time), on the monotonic clock; negative: nothing.
  double dueAt() const;

  static constexpr double kNoticeSeconds = 5.0;
  // Seconds on the monotonic clock.
  static double now();

 private:
  void drawScreen();
  // A terminal too small for the screen: the request sent (if any), blank while the
  // terminal may still grow, else the notice.
  void drawTooSmall(const std::string& request, double at);
  // Once the terminal has grown for the screen, the way out asks for its size back.
  void takeSizeRestore();
  void drawCell(int row, int column, std::uint16_t cell);
  void drawNotice(const NoticeLayout& layout);
  void clearNoticeOutside();
  // True when the cursor moved or was shown or hidden.
  bool placeCursor(const ScreenPlacement& place);

  TerminalSession& session_;
  std::array<Glyph, 256> glyphs_{};
  bool spellHalves_ = false;  // the terminal cannot show "½"

  // The last screen given to present (none yet while empty), and what the terminal shows of it.
  int columns_ = 40;
  int rows_ = 25;
  std::vector<std::uint16_t> cells_;
  DrawnScreen drawn_;  // what the terminal shows of it
  int cursorRow_ = 1, cursorColumn_ = 1;
  bool cursorVisible_ = false;
  bool fullRedraw_ = true;
  int cursorShown_ = -1;  // what curs_set last got
  bool sizeNoticeShown_ = false;
  WindowSizeRequest sizeRequest_;
  bool awaitingShown_ = false;   // blank while the terminal may still grow
  bool sizeRestoreSet_ = false;  // the way out asks for the window's size back
  int cursorAt_ = -2;  // where the terminal's cursor was put: row * 1000 + column, -1 hidden
  bool clearPending_ = false;  // rows were erased since the last refresh

  std::string notice_;                      // CP437 codes
  double noticeUntil_ = 0;                  // 0: not yet shown
  bool noticeDrawn_ = false;                // the terminal shows the notice as it is now
  static constexpr double kBellGap = 0.05;  // seconds between two bells at the least
  double lastBell_ = -1;
  int noticeCovers_ = 0;       // screen rows the notice covers
  int noticeOutsideTop_ = -1;  // first terminal row of a notice below the screen
  int noticeOutsideRows_ = 0;
};

}  // namespace rhythmate::host
