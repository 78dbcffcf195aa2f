// Reading the leading decimal number of a typed item: the beat intervals of a rhythm line
// and the tempo answer. Only the plain decimal form counts as a number (optional sign,
// digits, optional fraction, optional exponent with E or e); hexadecimal, "inf" and "nan"
// are not numbers here. The value is taken exactly as written, so rounding to an integer
// with halves to even is decided on the decimal digits themselves, never on a binary
// approximation, and no reading can overflow a machine type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rhythmate {

// How the part of a number after its integer part compares with one half.
enum class FractionPart { Zero, BelowHalf, Half, AboveHalf };

struct LeadingNumber {
  bool found = false;     // the text begins with a number
  bool negative = false;  // a minus sign was written (also for a value that is zero)
  // The magnitude is at least one million (this covers every reading beyond the range of
  // the reals, such as 1E999); integerPart and fraction are then not meaningful.
  bool huge = false;
  std::int64_t integerPart = 0;  // magnitude, below one million
  FractionPart fraction = FractionPart::Zero;
  std::size_t end = 0;  // when found: the position just after the number in the text
};

// Reads the number at the start of text (leading blanks skipped); found is false when the
// text does not begin with one.
LeadingNumber readLeadingNumber(std::string_view text);

// The magnitude rounded to the nearest integer, halves to the even one (huge excluded).
std::int64_t roundedMagnitude(const LeadingNumber& number);

// A beat interval: the rounded value, or 0 when the item holds no number, or the value
// lies outside -32767..32767.
int convertInterval(std::string_view item);

// The raw tempo of a tempo answer: 256 above 32767, 9 below -32768, otherwise the rounded
// value; 0 when the answer holds no number. Readings beyond the range of the reals count
// by their sign.
int convertTempoAnswer(std::string_view answer);

}  // namespace rhythmate
