// The PC character set (code page 437) and its Unicode equivalents. Program texts are
// written in UTF-8 and turned into CP437 codes, which the text adapter stores.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rhythmate {

// The Unicode character shown for a CP437 code (the control range shows its glyphs: code 14
// is the musical note).
char32_t unicodeOfCp437(std::uint8_t code);
// An ASCII stand-in for terminals without UTF-8.
char asciiOfCp437(std::uint8_t code);
// The CP437 code of a Unicode character, if the PC character set has it.
std::optional<std::uint8_t> cp437Of(char32_t character);
// UTF-8 text to CP437 codes. ASCII stays as it is; a character CP437 lacks becomes "?".
std::string cp437(std::string_view utf8);
// CP437 codes to UTF-8 (for messages on stderr and for test failure output).
std::string utf8OfCp437(std::string_view codes);

}  // namespace rhythmate
