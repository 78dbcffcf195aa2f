// Answers to the start-up questions, checked before the screen opens: the rhythm line goes
// through the program's own analysis on an emulated PC without a screen, the tempo answer
// through the dialog's own reading of numbers.
#pragma once

#include <string_view>

namespace rhythmate {

struct RhythmVerdict {
  bool accepted = false;
  int illegalInterval = 0;  // when rejected: the beat the analysis names (1-based)
  int beatCount = 0;        // when accepted: the beats of the bar, shorthand expanded
};

// Analyses a rhythm line (CP437 codes, as the line input collects them) as the dialog would.
// Called by the host before it opens the screen.
RhythmVerdict checkRhythmAnswer(std::string_view rhythmCodes);

// True when the whole answer is one decimal number in the dialog's notation (sign, digits,
// fraction, exponent), blanks around it allowed. Called before the screen opens.
bool isTempoNumber(std::string_view answer);

}  // namespace rhythmate
