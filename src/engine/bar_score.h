// The bar score: the note-queue text of each beat. A beat is one sixteenth of click
// followed by the pauses that fill the rest of its interval, so that every beat lasts
// exactly its interval at any tempo. The pauses are built once per accepted rhythm; the
// click and the tempo are chosen each time a beat is queued.
#pragma once

#include <string>

namespace rhythmate {

struct Context;

// The pauses that follow the click of a beat of `interval` sixteenths (1..32767).
struct BeatRests {
  std::string restText;      // at most three pauses, "P1" first when there is a whole rest
  int extraWholeRests = -1;  // -1: no whole rest; else the further "P1" pauses after restText
};
// The pauses for a beat of this many sixteenths.
BeatRests beatRestsFor(int interval);

// Fills beatRestText and beatExtraWholeRests for every beat of the accepted rhythm.
void buildBarScore(Context& ctx);
// Fills the pauses of one beat of the accepted rhythm.
void buildBeatRests(Context& ctx, int beat);

// The whole text that sounds the beat: mode, tempo, click and pauses; while a count-in bar
// is queued, with the count-in's click.
std::string beatText(const Context& ctx, int beat);

}  // namespace rhythmate
