// The screen fields whose value changed since they were last drawn. The owner of a value
// changes it and marks its field here; the page that shows the field draws it once, before
// the pass reaches its next check point, and clears the mark.
#pragma once

namespace rhythmate {

// The Main page's marked fields, drawn in the order they are listed.
struct MainPageDue {
  bool stateCaption = false;     // the run-state panel's caption (row 12), after the trap mode
  bool miniPendulum = false;     // the colour of the small pendulum's beat
  bool accentField = false;      // the accent switch, On or Off
  bool amount = false;           // the amount of the automatic change, in its colours
  bool digitMode = false;        // what a digit key does to the amount: =, + or -
  bool correctionLabel = false;  // "Cor" while the tempo correction is on
};

// The Rhythm page's head, drawn in the order listed; the two share the cells of the beat
// number field.
struct RhythmPageDue {
  bool beatLabel = false;   // "Beat:" with the old bar number cleared, as a run resets
  bool statusText = false;  // the run status text (Cancelled, Pause)
};

// The page in view, whichever it is.
struct ShownPageDue {
  bool runPrepared = false;  // a new rhythm's run made ready: the page shows it at rest
};

struct DueFields {
  RhythmPageDue rhythmPage;
  ShownPageDue shownPage;
  MainPageDue mainPage;
};

}  // namespace rhythmate
