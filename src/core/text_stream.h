// The built-in text stream: every fixed text read item by item, in a fixed order, with
// marks to rewind to. Items are stored in UTF-8 and handed out as CP437 codes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rhythmate {

enum class TextMark { Start, Picture, MainText };

class TextStream {
 public:
  TextStream();
  std::string next();  // the next item, as CP437 codes; reading past the end is an error
  void rewind(TextMark mark);
  std::size_t position() const { return position_; }

 private:
  std::vector<std::string> items_;
  std::size_t position_ = 0;
  std::size_t pictureMark_ = 0;
  std::size_t mainTextMark_ = 0;
};

// The maker's line of the banners and pictures (20 characters).
std::string makerLine();

}  // namespace rhythmate
