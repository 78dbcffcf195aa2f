// Answers to the start-up questions, checked before the screen opens: the rhythm line goes
// through the program's own analysis on an emulated PC without a screen, the tempo answer
// through the dialog's own reading of numbers.
#pragma once

#include <optional>
#include <string>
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

// An answer from the command line that the dialog takes, but not as it was typed: more
// after an item's number ("3+3+2" is one beat of 3), a fraction it rounds ("96.5" is 96), or
// beats beyond the 128 a bar holds. Typed at the questions, such lines are echoed on the
// screen for the user to see; from the command line they would play without a word.
struct Misreading {
  int item = 0;         // the blank-separated item (1-based); 0: the answer as a whole
  std::string reading;  // what the dialog takes, e.g. "one beat of 3"
  std::string advice;   // e.g. "separate beats with blanks"
};

// For a rhythm line (CP437 codes) that the analysis accepts.
std::optional<Misreading> misreadRhythm(std::string_view rhythmCodes);
// For a tempo answer (CP437 codes) that is one number.
std::optional<Misreading> misreadTempo(std::string_view tempoCodes);

// The refusal after the option's name, e.g. "'3+3+2' reads as one beat of 3; separate beats
// with blanks": the item quoted from the answer as typed (UTF-8, which splits into the same
// blank-separated items as its codes), cut short when it is very long.
std::string refusalOf(std::string_view typed, const Misreading& misreading);

// An answer from the command line: the option's value as typed (UTF-8) and the characters
// (CP437 codes) the dialog's line input collects from it.
struct TypedAnswer {
  std::string_view typed;
  std::string_view codes;
};

// The checks of the rhythm and tempo answers before the screen opens: one line for stderr
// when the dialog would refuse an answer, take only part of it, or take it otherwise than
// it was typed; nothing when both are taken as typed, and `beatCount` then holds the beats
// of the answered rhythm (unchanged without one).
std::optional<std::string> answerRefusal(const std::optional<TypedAnswer>& rhythm,
                                         const std::optional<TypedAnswer>& tempo, int& beatCount);

}  // namespace rhythmate
