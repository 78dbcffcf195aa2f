// Number text for the screen: the plain form the PC prints for a number, and number
// pictures ("###.##", "+###", "\    \" and the like) that lay numbers and strings out in
// fixed-width fields. Both are pure: CP437 codes in, CP437 codes out.
#pragma once

#include <concepts>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace rhythmate {

// One value laid into a picture: a single-precision number (the program's reals), a
// double-precision number, an integer, or a string for a backslash field.
class PictureItem {
 public:
  enum class Kind { Single, Double, Text };

  PictureItem(float value) : kind_(Kind::Single), number_(value) {}
  PictureItem(double value) : kind_(Kind::Double), number_(value) {}
  template <std::integral T>
  PictureItem(T value) : kind_(Kind::Double), number_(static_cast<double>(value)) {}
  PictureItem(std::string_view text) : kind_(Kind::Text), text_(text) {}
  PictureItem(const char* text) : kind_(Kind::Text), text_(text) {}
  PictureItem(const std::string& text) : kind_(Kind::Text), text_(text) {}

  Kind kind() const { return kind_; }
  bool isText() const { return kind_ == Kind::Text; }
  double number() const { return number_; }
  const std::string& text() const { return text_; }

 private:
  Kind kind_;
  double number_ = 0;
  std::string text_;
};

// The plain form of a number: "-" or a blank, the shortest decimal text that reads back as
// the same single-precision value (at most 7 significant digits), then a blank.
// 128 -> " 128 ", -4 -> "-4 ", 0.5 -> " 0.5 ", 15000000 -> " 1.5E+07 ".
// A value that is not finite is an overflow (ProgramError).
std::string plainNumber(float value);

// Lays the items into the picture (see number_format.cpp for the rules). Misuse of the
// picture (a number for a string field or the reverse, items but no field, a field of more
// than 24 digits) and numbers that are not finite are programming errors (ProgramError).
std::string formatPicture(std::string_view picture, std::span<const PictureItem> items);
inline std::string formatPicture(std::string_view picture,
                                 std::initializer_list<PictureItem> items) {
  return formatPicture(picture, std::span<const PictureItem>(items.begin(), items.size()));
}

}  // namespace rhythmate
