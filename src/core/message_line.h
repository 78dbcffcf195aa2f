// The message line (row 25 of every page): the kind gate, display times, key errors, and
// the general error handler's report.
#pragma once

#include <string>

#include "core/message_kinds.h"
#include "core/presets.h"

namespace rhythmate {

struct Context;

void showMessage(Context& ctx);
void showKeyError(Context& ctx);
void showFalseKey(Context& ctx);
void writeMessageLine(Context& ctx, int firstPage, int lastPage, int step);
bool expiryTest(Context& ctx);
// Fills the five request fields in one call.
void requestMessage(Context& ctx, const std::string& key, const std::string& textCp437,
                    float seconds, MessageKind kind, Preset preset);

}  // namespace rhythmate
