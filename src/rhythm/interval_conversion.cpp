/*
 * Turns typed text into integers in two stages. readLeadingNumber reduces the text to a sign, an
 * integer part and a comparison of the rest with one half, and roundedMagnitude rounds from those
 * alone. The two converters share both stages and differ in how they treat values out of range.
 */
#include "rhythm/interval_conversion.h"

#include <string>

namespace rhythmate {

namespace {

constexpr std::int64_t kHugeDigits = 6;  // integer parts of seven digits or more are huge
constexpr std::int64_t kExponentLimit = 1000000000;  // saturates absurd exponents

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

LeadingNumber readLeadingNumber(std::string_view text) {
  LeadingNumber result;
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    result.negative = text[pos] == '-';
    ++pos;
  }

  // Every mantissa digit as written; fractionDigits counts those after the point, so the
  // value is digits × 10^(exponent − fractionDigits).
  std::string digits;
  std::int64_t fractionDigits = 0;
  while (pos < text.size() && isDigit(text[pos])) digits += text[pos++];
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && isDigit(text[pos])) {
      digits += text[pos++];
      ++fractionDigits;
    }
  }
  bool anyDigit = !digits.empty();
  if (!anyDigit) return LeadingNumber{};
  result.found = true;
  result.end = pos;

  // The exponent counts only when at least one digit follows its letter and sign.
  std::int64_t exponent = 0;
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    // A separate position looks ahead, so that in "4E" or "4E+" the number still ends right after
    // the 4.
    std::size_t look = pos + 1;
    bool exponentNegative = false;
    if (look < text.size() && (text[look] == '+' || text[look] == '-')) {
      exponentNegative = text[look] == '-';
      ++look;
    }
    if (look < text.size() && isDigit(text[look])) {
      while (look < text.size() && isDigit(text[look])) {
        // Further digits are skipped once the limit is reached, so exponent stays below ten times
        // the limit and cannot overflow.
        if (exponent < kExponentLimit) exponent = exponent * 10 + (text[look] - '0');
        ++look;
      }
      if (exponentNegative) exponent = -exponent;
      result.end = look;
    }
  }

  // Leading zeros change nothing; trailing zeros move into the scale.
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return result;  // zero, whatever the exponent
  std::size_t last = digits.find_last_not_of('0');
  // "12.50" gives digits 1250 with two after the point. Dropping one trailing zero leaves 125 with
  // scale -1, hence two integer digits.
  std::int64_t scale =
      exponent - fractionDigits + static_cast<std::int64_t>(digits.size() - last - 1);
  digits = digits.substr(first, last - first + 1);
  std::int64_t integerDigits = static_cast<std::int64_t>(digits.size()) + scale;

  if (integerDigits > kHugeDigits) {
    result.huge = true;
    return result;
  }
  std::int64_t integerPart = 0;
  for (std::int64_t i = 0; i < integerDigits; ++i) {
    // Positions past the last digit count as zeros: "4E2" has one digit but three integer places,
    // giving 400.
    integerPart =
        integerPart * 10 + (i < static_cast<std::int64_t>(digits.size()) ? digits[i] - '0' : 0);
  }
  result.integerPart = integerPart;

  // The fraction: the digits from position integerDigits on (preceded by zeros when
  // integerDigits is negative).
  if (integerDigits >= static_cast<std::int64_t>(digits.size())) {
    result.fraction = FractionPart::Zero;
  } else if (integerDigits < 0) {
    // At least one zero follows the point, as in 0.05, so the value is below a half whatever its
    // digits.
    result.fraction = FractionPart::BelowHalf;
  } else {
    // Trailing zeros are gone, so a 5 followed by anything is more than a half: 2.501 is above,
    // 2.500 is exactly half.
    std::string_view rest = std::string_view(digits).substr(integerDigits);
    if (rest[0] < '5') {
      result.fraction = FractionPart::BelowHalf;
    } else if (rest[0] > '5' || rest.size() > 1) {
      result.fraction = FractionPart::AboveHalf;
    } else {
      result.fraction = FractionPart::Half;
    }
  }
  return result;
}

std::int64_t roundedMagnitude(const LeadingNumber& number) {
  // 2.5 stays 2 and 3.5 becomes 4.
  bool up = number.fraction == FractionPart::AboveHalf ||
            (number.fraction == FractionPart::Half && number.integerPart % 2 == 1);
  return number.integerPart + (up ? 1 : 0);
}

int convertInterval(std::string_view item) {
  LeadingNumber number = readLeadingNumber(item);
  if (!number.found || number.huge) return 0;
  std::int64_t magnitude = roundedMagnitude(number);
  // Tested after rounding: 32767.4 is kept as 32767, but 32767.5 rounds to 32768 and gives 0.
  if (magnitude > 32767) return 0;
  return static_cast<int>(number.negative ? -magnitude : magnitude);
}

int convertTempoAnswer(std::string_view answer) {
  LeadingNumber number = readLeadingNumber(answer);
  if (!number.found) return 0;
  // Tested before rounding, unlike the interval: 32767.2 already counts as beyond and gives 256.
  // The negative side reaches one further, so -32768 itself is still returned.
  bool beyondPositive = number.huge || number.integerPart > 32767 ||
                        (number.integerPart == 32767 && number.fraction != FractionPart::Zero);
  bool beyondNegative = number.huge || number.integerPart > 32768 ||
                        (number.integerPart == 32768 && number.fraction != FractionPart::Zero);
  if (!number.negative && beyondPositive) return 256;
  if (number.negative && beyondNegative) return 9;
  std::int64_t magnitude = roundedMagnitude(number);
  return static_cast<int>(number.negative ? -magnitude : magnitude);
}

}  // namespace rhythmate
