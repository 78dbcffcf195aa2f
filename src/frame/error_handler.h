// The general error handler: reports an unexpected failure on the message line, waits for
// a key and ends the program.
#pragma once

#include <string>

namespace rhythmate {

struct Context;

// Returns the report line (as UTF-8) after the user has pressed a key.
std::string generalErrorHandler(Context& ctx, int errorNumber, int place);

}  // namespace rhythmate
