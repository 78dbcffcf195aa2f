// The PC keyboard's scan codes by the name of the key: what the keyboard buffer stores beside
// the character, what the host's key decoders produce and what the command keys test.
#pragma once

#include <cstdint>

namespace rhythmate::scan {

using Code = std::uint8_t;

// clang-format off
inline constexpr Code Escape    = 1;
inline constexpr Code Digit1    = 2;   // the main-row digits 1 to 9 are 2 to 10
inline constexpr Code Digit9    = 10;
inline constexpr Code Digit0    = 11;
inline constexpr Code Minus     = 12;
inline constexpr Code Equals    = 13;  // main-row "=" and "+"
inline constexpr Code Backspace = 14;
inline constexpr Code Tab       = 15;
inline constexpr Code Enter     = 28;
inline constexpr Code Space     = 57;

inline constexpr Code F1  = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63;
inline constexpr Code F6  = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
inline constexpr Code F11 = 133, F12 = 134;

// The cursor block, which is the keypad with Num Lock off.
inline constexpr Code Home   = 71, Up = 72, PgUp = 73;
inline constexpr Code Left   = 75, Keypad5 = 76, Right = 77;
inline constexpr Code End    = 79, Down = 80, PgDn = 81;
inline constexpr Code Insert = 82, Delete = 83;

inline constexpr Code KeypadTimes  = 55;
inline constexpr Code KeypadMinus  = 74;
inline constexpr Code KeypadPlus   = 78;
inline constexpr Code KeypadPoint  = Delete;
inline constexpr Code KeypadDivide = 53;  // the code of the main-row "/"
// clang-format on

// The function key Fn for n = 1..10.
constexpr Code functionKey(int n) {
  return static_cast<Code>(F1 + n - 1);
}
// Which function key, 1..10, a scan code is; 0 for any other key.
constexpr int functionKeyNumber(int code) {
  return code >= F1 && code <= F10 ? code - F1 + 1 : 0;
}
// The keypad digit keys 0..9 with Num Lock on: the digit with its key's scan code.
inline constexpr Code kKeypadDigits[10] = {Insert,  End,   Down, PgDn, Left,
                                           Keypad5, Right, Home, Up,   PgUp};

// The scan code of a printable ASCII character on the US layout (shifted or not); 0 for
// a character no key types.
Code usLayoutScan(char character);

}  // namespace rhythmate::scan
