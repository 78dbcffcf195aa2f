#include "host/terminal/terminal_session.h"

#include <gtest/gtest.h>

namespace rhythmate::host {
namespace {

// The adapter colours on each kind of terminal; the palette itself is never changed.
TEST(TerminalColours, EachDepthMapsTheAdapterColours) {
  struct Case {
    int pc;
    ColourDepth depth;
    int terminal;
  };
  const Case cases[] = {
      // 256 colours: the nearest entry of the 6x6x6 cube or the grey ramp.
      {0, ColourDepth::Palette256, 16},    // black
      {1, ColourDepth::Palette256, 19},    // blue 0000AA: cube 0,0,3 (175)
      {6, ColourDepth::Palette256, 130},   // brown AA5500: cube 2,1,0
      {7, ColourDepth::Palette256, 248},   // light grey AAAAAA: grey ramp
      {8, ColourDepth::Palette256, 240},   // dark grey 555555
      {14, ColourDepth::Palette256, 227},  // yellow FFFF55
      {15, ColourDepth::Palette256, 231},  // white
      // Direct colour: the exact hue (black lifted above the palette's numbers).
      {1, ColourDepth::Direct, 0x0000AA},
      {6, ColourDepth::Direct, 0xAA5500},
      {15, ColourDepth::Direct, 0xFFFFFF},
      {0, ColourDepth::Direct, 8},
      // 16 and 8 colours: the ANSI numbers in the PC's order (red and blue swap places).
      {1, ColourDepth::Sixteen, 4},
      {4, ColourDepth::Sixteen, 1},
      {12, ColourDepth::Sixteen, 9},
      {12, ColourDepth::Eight, 1},
      {14, ColourDepth::Eight, 3},
      {5, ColourDepth::None, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminalColourOf(c.pc, c.depth), c.terminal)
        << "colour " << c.pc << " at depth " << static_cast<int>(c.depth);
  }
}

}  // namespace
}  // namespace rhythmate::host
