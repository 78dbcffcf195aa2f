// Readable note starts in test failures.
#pragma once

#include <ostream>

#include "platform/ports.h"

namespace rhythmate::host {

inline void PrintTo(const NoteOnset& onset, std::ostream* out) {
  *out << "{note " << onset.index << " at frame " << onset.frame << "}";
}

}  // namespace rhythmate::host
