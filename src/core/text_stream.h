// The built-in text stream: every fixed text read item by item, in a fixed order, with
// marks to rewind to. Items are stored in UTF-8 and handed out as CP437 codes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rhythmate {

// Where a reading can go back to: the first item, the pendulum picture, the Main page text.
enum class TextMark { Start, Picture, MainText };

class TextStream {
 public:
  // Builds the stream with every fixed text and its marks, once at start-up.
  TextStream();
  // The next item, as CP437 codes; reading past the end is an error.
  std::string next();
  // Goes back to a mark, before a page or picture that is painted from the stream again.
  void rewind(TextMark mark);

 private:
  std::vector<std::string> items_;
  std::size_t position_ = 0;
  std::size_t pictureMark_ = 0;
  std::size_t mainTextMark_ = 0;
};

// The maker's line of the banners and pictures (20 characters).
std::string makerLine();

}  // namespace rhythmate
