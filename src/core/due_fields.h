// The screen fields whose value changed since they were last drawn. The owner of a value
// changes it and marks its field here; the page that shows the field draws it once, before
// the pass reaches its next check point, and clears the mark.
#pragma once

namespace rhythmate {

// The Main page's marked fields, drawn in the order they are listed.
struct MainPageDue {
  bool countInPanel = false;     // the run-state panel as a count-in begins and ends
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

// The fields the beat and key work marks as it changes their values, on the Metronome and
// Blink pages. Unlike the marks above, which wait for the command to end, these are drawn at
// the check point that follows: the next keyboard-guard read, or the point where the owner's
// next draw relies on them being on the screen.
struct BeatPagesNow {
  bool pendulumWeight = false;  // the Metronome page's weight at the row of the tempo
  bool blinkTempo = false;      // the Blink page's tempo field, in the highlight colours
};

// The same on the Main page, drawn in the order listed. Several are drawn at the cursor or in
// the colours in force, as the owner leaves them before its check point.
struct MainPageNow {
  bool statePanel = false;         // the whole run-state panel, hint lines included
  bool timerLabel = false;         // the run timer's label
  bool statsToggle = false;        // the statistics switch
  bool restMarkerCleared = false;  // the rest chunk number blanked, in the colours in force
  bool restMarker = false;         // the number of the rest chunk about to be queued
  bool suppressionNotice = false;  // why the statistics are off, the box blanked around it
  bool suppressionFrame = false;   // the rules around the notice and the blinking mark
  bool liveFields = false;         // bar number, statistics, small pendulum and correction
  bool statistics = false;         // the tempo figures, the timer and the bar time
  bool correction = false;         // the correction figure
  bool barNumber = false;          // "Bar" and the bar now playing, at the cursor
  bool barCount = false;           // "Bars" and the bars played, at the cursor
  bool timerAndBarTime = false;    // the timer at the last bar start and the time per bar
  bool barTime = false;            // the measured time of the last bar
  bool nominalBarTime = false;     // the time a bar takes at the set tempo
  bool unitNote = false;           // the note on the fine time units
  bool direction = false;          // the direction of the automatic change, in the style in force
  bool amountUnit = false;         // per beat or per bar
  bool mainTempo = false;          // the set tempo in the statistics box
  bool threshold = false;          // the tempo above which the statistics switch off
  bool dateLine = false;           // the date line
  bool timeLine = false;           // the time of day last read (stats.lastTimeShown)
  bool runTimer = false;           // the run timer, now (clock reading less the run's start)
  bool freeMemory = false;         // the free string space, after a collection
};

struct Context;
// Draws and clears the marks of BeatPagesNow and MainPageNow; the program installs it, since
// the drawing belongs to the pages and the owners of the values never call them.
using MarkedFieldsDrawer = void (*)(Context&);

struct DueFields {
  RhythmPageDue rhythmPage;
  ShownPageDue shownPage;
  MainPageDue mainPage;
  BeatPagesNow beatPagesNow;
  MainPageNow mainPageNow;
  MarkedFieldsDrawer drawMarked = nullptr;
};

// A check point of the beat and key work: draws the fields marked Now so far, beat pages
// first, through the installed drawer (none before the program started: the marks wait).
void drawMarkedFields(Context& ctx);

}  // namespace rhythmate
