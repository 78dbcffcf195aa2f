// Drawing helpers in the program's own terms: positions of the 40-column layout with the
// column offset added, and the colour presets.
#pragma once

#include <initializer_list>
#include <string_view>

#include "core/presets.h"
#include "platform/number_format.h"

namespace rhythmate {

struct Context;

// The Main page's statistics box: labels start in this column, values in the next.
inline constexpr int kStatsLabelColumn = 23;
inline constexpr int kStatsValueColumn = 32;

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
// Formats several items with one picture at the cursor, no line end.
void printNumberPicture(Context& ctx, std::string_view pictureUtf8,
                        std::initializer_list<PictureItem> items);

// Sets the colours for the next output from the preset the video type filled.
void applyPreset(Context& ctx, Preset preset);
// Fixed colours, not a preset.
void setColours(Context& ctx, int foreground, int background);

}  // namespace rhythmate
