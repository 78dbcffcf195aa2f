// Function-key soft strings and the key label line. The PC could give F1..F10 texts that a
// key press typed, and show them on a label line; the program clears them and hides the line
// at start-up. The terminal has neither, so both calls keep their place and do nothing: every
// function key always arrives as an extended key, and no row is taken by labels.
#pragma once

namespace rhythmate {

class Pc;

// Sets the soft strings of F1 to F10 to empty.
void clearSoftKeyStrings(Pc& pc);
// Hides the function-key label line.
void hideFunctionKeyLabels(Pc& pc);

}  // namespace rhythmate
