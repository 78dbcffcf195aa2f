// Drawing helpers in the program's own terms: positions of the 40-column layout with the
// column offset added, and the colour presets.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/number_format.h"

namespace rhythmate {

struct Context;

// Cursor to (row, column) of the layout: columnOffset is added to the column.
void at(Context& ctx, int row, int column);
// at() and then write the UTF-8 literal (converted to CP437) without a line end.
void printAt(Context& ctx, int row, int column, std::string_view utf8);
// Writes a CP437 string at the cursor.
void printCodes(Context& ctx, std::string_view codes);
// Writes a UTF-8 literal at the cursor.
void print(Context& ctx, std::string_view utf8);
// Formats the items with a picture (UTF-8 literal) at the cursor, no line end. A float
// stays single precision, so it rounds as the program's reals do.
void printNumberPicture(Context& ctx, std::string_view pictureUtf8, const PictureItem& value);
void printNumberPicture(Context& ctx, std::string_view pictureUtf8,
                        std::initializer_list<PictureItem> items);

// Colour presets: n = 1..6, negative for a blinking foreground.
void applyPreset(Context& ctx, int n);
// The presets by their use on the Main page.
inline constexpr int kNormal = 1;
inline constexpr int kAlert = 2;
inline constexpr int kInverse = 3;
inline constexpr int kHighlight = 4;
inline constexpr int kContrast = 5;
inline constexpr int kLabel = 6;
// Fixed colours, not a preset.
void setColours(Context& ctx, int foreground, int background);

}  // namespace rhythmate
