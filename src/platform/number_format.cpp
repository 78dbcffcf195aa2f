// Plain number text and number pictures.
//
// Decimal digits. A number is first turned into the shortest decimal text that reads back as
// the same value (a float item as a float, a double item as a double), and all rounding is
// done on those decimal digits. So 2.675f, which the screen elsewhere shows as 2.675, prints
// as 2.68 at two places, although its binary value lies a hair below 2.675. Halves round away
// from zero: 2.5 -> 3, -2.5 -> -3, 0.125 -> 0.13 at two places. The program's reals should
// come as float items: widened to double first, 2.675f would read 2.67499995... and print
// 2.67. A field has at most 24 digit positions.
//
// Picture rules:
//   "#"        a digit position; the number is right-aligned and blank-filled.
//   "."        the decimal point when it follows "#" or is followed by "#"; the number is
//              rounded to the places shown after it. "###." prints "120." (write "###_." for
//              a literal full stop after a field).
//   "+"        first or last in a field: the sign is always printed ("+" or "-") and floats
//              next to the digits. Without "+", a negative number takes one "#" for its "-".
//              A zero integer part prints "0" when a position is left for it ("##.##" 0.5 ->
//              " 0.50"), and no "0" when not ("#.##" -0.5 -> "-.50"). A number that rounds to
//              zero at the places shown prints without "-".
//   "_"        the next character is copied as it is; a "_" at the very end is copied itself.
//   "\  \"     a string field: a backslash, blanks, a backslash; it holds as many characters as
//              it is wide (both backslashes count); a longer string is cut, a shorter one
//              padded with blanks on the right. "\\" is a field of two.
//   other      copied. Text between fields is copied as the items reach it.
// Items are laid into the fields in order. When the items outlast the fields, the picture
// starts again from its beginning; when the items run out, the copying stops at the next field
// (or the end of the picture). A number too wide for its field is printed in full after "%"
// ("##" 123 -> "%123"), with the field's places and sign rules.
#include "platform/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/program_error.h"

namespace rhythmate {
namespace {

// The most digit positions one numeric field may have, as on the PC.
constexpr int kMaxFieldDigits = 24;
// Significant digits of the plain form of a single-precision number.
constexpr std::size_t kPlainDigits = 7;

[[noreturn]] void fail(ErrorNumber number, const std::string& what) {
  throw ProgramError(number, Place::TextAdapter, what);
}

// A finite number as decimal digits: value = d0.d1d2... x 10^exponent (digits "0" for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// Reads "-d.ddde+xx" as printed by to_chars or printf in scientific form.
Decimal parseScientific(const char* p, const char* end) {
  Decimal d;
  if (p != end && *p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') d.digits.push_back(*p);
  }
  if (p != end) {
    ++p;  // 'e'
    std::from_chars(p != end && *p == '+' ? p + 1 : p, end, d.exponent);
  }
  return d;
}

// The shortest digits that read back as the same value.
template <typename Real>
Decimal decimalOf(Real value) {
  if (!std::isfinite(value)) fail(ErrorNumber::Overflow, "number is not finite");
  if (value == 0) return Decimal{false, "0", 0};
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  if (error != std::errc{}) fail(ErrorNumber::Internal, "number text too long");
  return parseScientific(text, end);
}

// Every digit of a float's binary value (a float has at most 112 significant decimal digits).
Decimal exactDecimalOf(float value) {
  if (value == 0) return Decimal{false, "0", 0};
  char text[160];
  const int length = std::snprintf(text, sizeof text, "%.120e", static_cast<double>(value));
  return parseScientific(text, text + length);
}

Decimal decimalOf(const PictureItem& item) {
  if (item.kind() == PictureItem::Kind::Single) return decimalOf(static_cast<float>(item.number()));
  return decimalOf(item.number());
}

// Adds one to a string of decimal digits ("" counts as 0).
void increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// |value| x 10^places rounded to a whole number, halves away from zero, as digits without
// leading zeros ("0" for zero).
std::string scaledDigits(const Decimal& d, int places) {
  const long keep = static_cast<long>(d.exponent) + 1 + places;  // digits before the cut
  std::string n;
  bool roundUp = false;
  if (keep >= 0) {
    const auto k = static_cast<std::size_t>(keep);
    if (k >= d.digits.size()) {
      n = d.digits;
      n.append(k - d.digits.size(), '0');
    } else {
      n = d.digits.substr(0, k);
      roundUp = d.digits[k] >= '5';
    }
  }
  if (roundUp) increment(n);
  const auto first = n.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : n.substr(first);
}

struct NumberField {
  bool leadingPlus = false;
  bool trailingPlus = false;
  int integerPositions = 0;  // "#" before the point
  bool hasPoint = false;
  int places = 0;  // "#" after the point
  int width() const { return leadingPlus + integerPositions + hasPoint + places + trailingPlus; }
};

std::string formatNumberField(const NumberField& field, const Decimal& d) {
  const std::string n = scaledDigits(d, field.places);
  const auto places = static_cast<std::size_t>(field.places);
  const bool negative = d.negative && n != "0";
  std::string integer = n.size() > places ? n.substr(0, n.size() - places) : std::string();
  std::string fraction;
  if (places > 0) {
    fraction =
        n.size() >= places ? n.substr(n.size() - places) : std::string(places - n.size(), '0') + n;
  }
  const bool plus = field.leadingPlus || field.trailingPlus;
  const char sign = negative ? '-' : (plus ? '+' : '\0');
  const long room = field.integerPositions - ((negative && !plus) ? 1 : 0);
  const bool overflow = static_cast<long>(integer.size()) > room;
  if (integer.empty() && (overflow || room >= 1)) integer = "0";

  std::string body;
  if (sign != '\0' && !field.trailingPlus) body.push_back(sign);
  body += integer;
  if (field.hasPoint) {
    body.push_back('.');
    body += fraction;
  }
  if (field.trailingPlus) body.push_back(sign);

  if (overflow) return "%" + body;
  return std::string(static_cast<std::size_t>(field.width()) - body.size(), ' ') + body;
}

std::string formatStringField(int width, const std::string& text) {
  std::string out = text.substr(0, static_cast<std::size_t>(width));
  out.append(static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

// The picture cut into literal characters and fields.
struct Token {
  enum class Type { Literal, Number, String } type = Type::Literal;
  char literal = 0;
  NumberField number;
  int stringWidth = 0;
};

bool startsNumberField(std::string_view p, std::size_t i) {
  auto at = [&](std::size_t k, char c) { return k < p.size() && p[k] == c; };
  if (at(i, '#')) return true;
  if (at(i, '.') && at(i + 1, '#')) return true;
  return at(i, '+') && (at(i + 1, '#') || (at(i + 1, '.') && at(i + 2, '#')));
}

std::vector<Token> tokenize(std::string_view p) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < p.size()) {
    Token t;
    if (startsNumberField(p, i)) {
      t.type = Token::Type::Number;
      NumberField& f = t.number;
      if (p[i] == '+') {
        f.leadingPlus = true;
        ++i;
      }
      for (; i < p.size() && p[i] == '#'; ++i) ++f.integerPositions;
      if (i < p.size() && p[i] == '.') {
        f.hasPoint = true;
        for (++i; i < p.size() && p[i] == '#'; ++i) ++f.places;
      }
      if (!f.leadingPlus && i < p.size() && p[i] == '+') {
        f.trailingPlus = true;
        ++i;
      }
      if (f.integerPositions + f.places > kMaxFieldDigits) {
        fail(ErrorNumber::IllegalFunctionCall, "picture field has too many digits");
      }
    } else if (p[i] == '\\') {
      std::size_t j = i + 1;
      while (j < p.size() && p[j] == ' ') ++j;
      if (j < p.size() && p[j] == '\\') {
        t.type = Token::Type::String;
        t.stringWidth = static_cast<int>(j - i + 1);
        i = j + 1;
      } else {
        t.literal = '\\';
        ++i;
      }
    } else if (p[i] == '_' && i + 1 < p.size()) {
      t.literal = p[i + 1];
      i += 2;
    } else {
      t.literal = p[i];
      ++i;
    }
    tokens.push_back(t);
  }
  return tokens;
}

// Rounds the digits to at most `count` significant digits, halves away from zero, and drops
// trailing zeros.
void roundSignificant(Decimal& d, std::size_t count) {
  if (d.digits.size() > count) {
    const bool roundUp = d.digits[count] >= '5';
    d.digits.resize(count);
    if (roundUp) increment(d.digits);
    if (d.digits.size() > count) {  // 9999999.5 -> 10000000
      d.digits.resize(count);
      ++d.exponent;
    }
  }
  const auto last = d.digits.find_last_not_of('0');
  d.digits.resize(last == std::string::npos ? 1 : last + 1);
}

}  // namespace

// The plain form: the shortest digits when they are at most 7, otherwise the value rounded to
// 7 significant digits, halves away from zero. Exponent form is used when the decimal exponent lies
// outside -4..6, that is from 10 000 000 up and below 0.0001: mantissa without trailing zeros, "E",
// the exponent's sign and at least two digits ("1.5E+07", "1E-05", "3.402823E+38").
std::string plainNumber(float value) {
  Decimal d = decimalOf(value);
  if (d.digits.size() > kPlainDigits) {
    // No 7-digit text reads back as this value: the nearest 7-digit one, from the exact value
    // (FLT_MAX is 3.4028234664e38, so 3.402823E+38, although its shortest text ends in 35).
    d = exactDecimalOf(value);
  }
  roundSignificant(d, kPlainDigits);
  std::string text(1, d.negative ? '-' : ' ');
  const auto count = static_cast<long>(d.digits.size());
  if (d.exponent >= -4 && d.exponent <= 6) {
    if (d.exponent >= 0) {
      const long integerDigits = d.exponent + 1;
      if (count <= integerDigits) {
        text += d.digits;
        text.append(static_cast<std::size_t>(integerDigits - count), '0');
      } else {
        text += d.digits.substr(0, static_cast<std::size_t>(integerDigits));
        text += '.';
        text += d.digits.substr(static_cast<std::size_t>(integerDigits));
      }
    } else {
      text += "0.";
      text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
      text += d.digits;
    }
  } else {
    text += d.digits[0];
    if (count > 1) {
      text += '.';
      text += d.digits.substr(1);
    }
    text += d.exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(d.exponent);
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
  }
  text += ' ';
  return text;
}

std::string formatPicture(std::string_view picture, std::span<const PictureItem> items) {
  const std::vector<Token> tokens = tokenize(picture);
  bool hasField = false;
  for (const Token& t : tokens) hasField = hasField || t.type != Token::Type::Literal;
  if (!hasField && !items.empty()) {
    fail(ErrorNumber::IllegalFunctionCall, "picture without a field");
  }

  std::string out;
  std::size_t next = 0;  // next item
  std::size_t pos = 0;   // next token
  for (;;) {
    if (pos == tokens.size()) {
      if (next == items.size()) break;
      pos = 0;  // more items: the picture again from its start
      continue;
    }
    const Token& t = tokens[pos];
    if (t.type == Token::Type::Literal) {
      out.push_back(t.literal);
      ++pos;
      continue;
    }
    if (next == items.size()) break;
    const PictureItem& item = items[next++];
    if (t.type == Token::Type::Number) {
      if (item.isText()) fail(ErrorNumber::IllegalFunctionCall, "string for a number field");
      out += formatNumberField(t.number, decimalOf(item));
    } else {
      if (!item.isText()) fail(ErrorNumber::IllegalFunctionCall, "number for a string field");
      out += formatStringField(t.stringWidth, item.text());
    }
    ++pos;
  }
  return out;
}

}  // namespace rhythmate
