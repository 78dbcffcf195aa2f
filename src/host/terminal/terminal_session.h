// The curses session on the real terminal: started once, shared by the terminal display and
// the terminal key source, ended before the program exits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rhythmate::host {

// How the terminal shows the adapter's 16 colours. The terminal's palette is never changed:
// a themed terminal keeps its theme.
enum class ColourDepth {
  None,        // no colours: bright as bold, a background as reverse video
  Eight,       // 8 colours: bright foregrounds as bold
  Sixteen,     // 16 colours: the standard ANSI colours in the PC order
  Palette256,  // 256 colours: the nearest of the colour cube and grey ramp
  Direct       // direct colour: the PC hues exactly, as 24-bit values
};

// The terminal colour number for an adapter colour (0..15) at a depth (0 for None).
int terminalColourOf(int pcColour, ColourDepth depth);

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
  // A string capability of the terminal's description ("" when it has none).
  static std::string capability(const char* name);
  int inputFd() const { return inputFd_; }
  // The terminal told its size (a window-size request means something to it).
  bool sizeKnown() const { return sizeKnown_; }
  // Bytes for the terminal itself, after all that curses has drawn so far.
  void sendToTerminal(std::string_view bytes);
  ColourDepth colourDepth() const { return depth_; }

  // The curses colour pair for an adapter foreground (0..15) and background (0..7).
  // Pairs are made as they are first needed.
  int pairFor(int foreground, int background);
  // The curses attributes an adapter attribute byte needs besides its colour pair
  // (blink, and bold or reverse where the terminal has too few colours).
  unsigned long attributesFor(std::uint8_t attribute) const;

 private:
  void startColours();

  bool utf8_ = false;
  bool ended_ = false;
  int inputFd_ = 0;
  bool sizeKnown_ = false;
  ColourDepth depth_ = ColourDepth::None;
  std::array<int, 128> pairs_{};  // 16 foregrounds by 8 backgrounds
  int nextPair_ = 1;
};

}  // namespace rhythmate::host
