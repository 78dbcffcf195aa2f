// Where each beat of the rhythm sits on the Rhythm page: its number and length in line
// groups of two rows, a new group when a label would pass column 40, up to seven groups.
// Only the places are worked out here; the Rhythm page draws them.
#pragma once

namespace rhythmate {

struct RhythmModel;
struct RhythmPageState;

// The first line group, its first 13 columns taken by the row labels.
void startBeatLayout(RhythmPageState& layout);
// Places beat i behind the previous one (its label, line group and column); once the
// seventh group is full the page is full (layoutGroup 0) and the remaining beats have no
// place (beatRow 0).
void placeBeat(RhythmModel& rhythm, RhythmPageState& layout, int beat);

}  // namespace rhythmate
