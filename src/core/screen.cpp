/*
 * Turns layout positions, UTF-8 text and colour presets into calls on the text adapter. Literals
 * pass through cp437 first, while strings already in CP437, such as the text stream's items, go
 * out unchanged through printCodes.
 */
#include "core/screen.h"

#include "core/context.h"
#include "platform/cp437.h"
#include "platform/number_format.h"

namespace rhythmate {

void at(Context& ctx, int row, int column) {
  ctx.pc.text().locate(row, column + ctx.frame.columnOffset);
}

void printAt(Context& ctx, int row, int column, std::string_view utf8) {
  at(ctx, row, column);
  print(ctx, utf8);
}

void printCodes(Context& ctx, std::string_view codes) {
  ctx.pc.text().write(codes);
}

void print(Context& ctx, std::string_view utf8) {
  ctx.pc.text().write(cp437(utf8));
}

void printNumberPicture(Context& ctx, std::string_view pictureUtf8, const PictureItem& value) {
  ctx.pc.text().writePicture(cp437(pictureUtf8), {value});
}

void printNumberPicture(Context& ctx, std::string_view pictureUtf8,
                        std::initializer_list<PictureItem> items) {
  ctx.pc.text().writePicture(cp437(pictureUtf8), items);
}

void setColours(Context& ctx, int foreground, int background) {
  ctx.pc.text().setColours(foreground, background);
}

void applyPreset(Context& ctx, Preset preset) {
  const bool blinks = preset < 0;
  // The sign only marks blinking, so -2 takes entry 2; adding 16 to the foreground makes it blink,
  // for example 4 becomes 20.
  const ColourPreset& colours = ctx.frame.presets[blinks ? -preset : preset];
  setColours(ctx, colours.foreground + (blinks ? 16 : 0), colours.background);
}

}  // namespace rhythmate
