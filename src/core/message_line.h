// The message line (row 25 of every page): the kind gate, display times, key errors, and
// the general error handler's report.
#pragma once

#include <string>

#include "core/message_kinds.h"
#include "core/presets.h"

namespace rhythmate {

struct Context;

// Shows the requested message on the pages in view when its kind may appear there; a key
// error also beeps while the run is idle with the sound on.
void showMessage(Context& ctx);
// Shows the key error the caller named, for a second in the alert colours.
void showKeyError(Context& ctx);
// Reports a key that is no command, unless the release-the-key request holds the line.
void showFalseKey(Context& ctx);
// Writes the message now shown on row 25 of video pages first..last by step.
void writeMessageLine(Context& ctx, int firstPage, int lastPage, int step);
// Whether the message shown has outlived its display time (across midnight too); asked
// each pass before the rotation or a follow-up replaces it.
bool expiryTest(Context& ctx);
// Fills the five request fields in one call.
void requestMessage(Context& ctx, const std::string& key, const std::string& textCp437,
                    float seconds, MessageKind kind, Preset preset);

}  // namespace rhythmate
