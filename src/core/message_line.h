// The message line (row 25 of every page): the kind gate, display times, key errors, and
// the general error handler's report.
#pragma once

#include <string>

namespace rhythmate {

struct Context;

void showMessage(Context& ctx);
void showKeyError(Context& ctx);
void showFalseKey(Context& ctx);
void writeMessageLine(Context& ctx, int firstPage, int lastPage, int step);
void expiryTest(Context& ctx);
// Fills the five request fields in one call.
void requestMessage(Context& ctx, const std::string& key, const std::string& textCp437,
                    float seconds, int kind, int preset);

}  // namespace rhythmate
