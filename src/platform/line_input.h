// Line input with echo: the answer to a question the caller has just printed.
#pragma once

#include <cstddef>
#include <string>

namespace rhythmate {

class Pc;

// The longest line the user can type.
inline constexpr std::size_t kMaxLineInput = 1000;

// Reads a line at the cursor of the active page, with the cursor shown. Printable keys (codes
// 32 to 255 but 127) are echoed in the current colours and may run on into the rows below,
// scrolling the window at row 24; a Tab is taken as a blank. Backspace (8, or 127) takes back the
// last character and blanks its echo, also on the row above. Enter (13) ends the line: the cursor
// goes to the start of the next row and is hidden. Any other control character, any extended key, a
// key beyond kMaxLineInput characters and a Backspace with nothing to take back are refused with a
// beep. Ctrl+C throws UserInterrupt. Returns the CP437 codes typed. Waits with Pc::idleWait while
// no key is there; meanwhile the PC takes keys from the host only as far as the keyboard buffer has
// room, so a pasted line arrives whole.
std::string readLine(Pc& pc);
// The same, and `cutAtLimit` tells whether a printable key was refused because the line
// already held kMaxLineInput characters: a longer line, typed or pasted, was cut there.
std::string readLine(Pc& pc, bool& cutAtLimit);

}  // namespace rhythmate
