// Free bytes of the string store, as the free-memory line and the idle-pass collection check
// read them: as they stand, or after forcing a collection.
#pragma once

namespace rhythmate {

// The figure both calls report. Our strings live on the general heap, which grows on demand:
// there is no fixed string space to exhaust and no collector to run. The figure is the top of
// the 16-bit range the program prints, meaning "never low": the low-space path (a forced
// collection below 300 free bytes) never runs, and the free-memory line shows this constant.
// Reporting the process's free memory instead would be a different quantity under the same
// name, so we do not.
inline constexpr int kStringSpaceNeverLow = 65535;

// Free bytes without collecting.
int freeStringSpace();
// Free bytes after forcing a collection; with nothing to collect, the same figure.
int freeStringSpaceAfterCollection();

}  // namespace rhythmate
