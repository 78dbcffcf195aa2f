// Arbitrary pictures with arbitrary numbers and strings: the formatter must only ever return
// text or throw ProgramError, never crash or read out of bounds.
//
// Input: a count byte (up to 7 items); per item a kind byte (float, double or string) and its
// bytes (4, 8, or a length byte and that many bytes); the rest is the picture.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/number_format.h"
#include "platform/program_error.h"

namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool take(void* out, std::size_t n) {
    if (size_ - pos_ < n) return false;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  std::string_view rest() const {
    return {reinterpret_cast<const char*>(data_ + pos_), size_ - pos_};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using rhythmate::PictureItem;
  Reader in(data, size);
  std::uint8_t count = 0;
  if (!in.take(&count, 1)) return 0;
  std::vector<PictureItem> items;
  for (int i = 0; i < count % 8; ++i) {
    std::uint8_t kind = 0;
    if (!in.take(&kind, 1)) break;
    if (kind % 3 == 0) {
      float value = 0;
      if (!in.take(&value, sizeof value)) break;
      items.emplace_back(value);
      try {
        (void)rhythmate::plainNumber(value);
      } catch (const rhythmate::ProgramError&) {
      }
    } else if (kind % 3 == 1) {
      double value = 0;
      if (!in.take(&value, sizeof value)) break;
      items.emplace_back(value);
    } else {
      std::uint8_t length = 0;
      if (!in.take(&length, 1)) break;
      std::string text(length, '\0');
      if (!in.take(text.data(), text.size())) break;
      items.emplace_back(std::string_view(text));
    }
  }
  try {
    const std::string out = rhythmate::formatPicture(in.rest(), items);
    (void)out;
  } catch (const rhythmate::ProgramError&) {
  }
  return 0;
}
