#include "platform/soft_keys.h"

namespace rhythmate {

// Nothing to clear: no key of the terminal carries a soft string.
void clearSoftKeyStrings(Pc&) {}

// Nothing to hide: the terminal shows no key labels.
void hideFunctionKeyLabels(Pc&) {}

}  // namespace rhythmate
