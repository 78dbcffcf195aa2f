/*
 * Both queries return the same fixed figure and touch no state.
 */
#include "platform/string_space.h"

namespace rhythmate {

int freeStringSpace() {
  return kStringSpaceNeverLow;
}

int freeStringSpaceAfterCollection() {
  return kStringSpaceNeverLow;
}

}  // namespace rhythmate
