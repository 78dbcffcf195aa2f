// The characters that act on a terminal instead of showing (the C0 controls and DEL), for
// every place where outside text is echoed, written or typed.
#pragma once

#include <string_view>

namespace rhythmate::host {

// True for a C0 control or DEL; wider code points (UTF-8 lead bytes, Unicode) are text.
constexpr bool isControlCharacter(char32_t code) {
  return code < 0x20 || code == 0x7F;
}

// True for a byte of a std::string that is a C0 control or DEL.
constexpr bool isControlByte(char byte) {
  return isControlCharacter(static_cast<unsigned char>(byte));
}

// True when no byte of the text is a control character.
constexpr bool hasNoControls(std::string_view text) {
  for (char c : text) {
    if (isControlByte(c)) return false;
  }
  return true;
}

}  // namespace rhythmate::host
