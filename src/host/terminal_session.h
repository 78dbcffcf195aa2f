// The curses session on the real terminal: started once, shared by the terminal display and
// the terminal key source, ended before the program exits.
#pragma once

#include <array>
#include <cstdint>

namespace rhythmate::host {

// How the terminal shows the adapter's 16 colours.
enum class ColourDepth {
  None,       // no colours: bright as bold, a background as reverse video
  Eight,      // 8 colours: bright foregrounds as bold
  Sixteen,    // 16 colours: the standard ANSI colours in the PC order
  Palette256  // 256 colours: the PC hues from the colour cube (or set exactly)
};

class TerminalSession {
 public:
  // Starts curses on standard input and output (which must be a terminal). Throws
  // std::runtime_error when the terminal cannot be used.
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Leaves the curses screen and puts the terminal back as it was. Safe to call twice.
  void end();
  // After the program continued from a stop: the terminal modes, keypad mode and screen are
  // set again (the caller then draws everything).
  void resume();

  bool utf8() const { return utf8_; }
  int inputFd() const { return inputFd_; }
  ColourDepth colourDepth() const { return depth_; }

  // The curses colour pair for an adapter foreground (0..15) and background (0..7).
  // Pairs are made as they are first needed.
  short pairFor(int foreground, int background);
  // The curses attributes an adapter attribute byte needs besides its colour pair
  // (blink, and bold or reverse where the terminal has too few colours).
  unsigned long attributesFor(std::uint8_t attribute) const;

 private:
  void startColours();
  int terminalColour(int pcColour) const;

  bool utf8_ = false;
  bool ended_ = false;
  int inputFd_ = 0;
  ColourDepth depth_ = ColourDepth::None;
  bool coloursChanged_ = false;
  std::array<short, 16 * 8> pairs_{};
  short nextPair_ = 1;
};

}  // namespace rhythmate::host
