// The fields of the Main page's status column and statistics box. Each draws its field
// from the current state, when main_page_due.h finds it marked as due, or as the Main page
// is painted or brought into view.
#pragma once

#include <string>

namespace rhythmate {

struct Context;

// Nine characters of a duration at the cursor (u, s, m, h or d as the size asks); the run
// timer and the bar times use it.
void formatDuration(Context& ctx, float seconds);
// The actual and average tempo of the last bar and the run, flagged when far from the set
// tempo or untrustworthy, then the timer and bar time; after each bar start.
void showStatistics(Context& ctx);
// The run timer at the last clock reading, in the label colours; while the run plays.
void showRunTimer(Context& ctx);
// The timer label, the elapsed time at the last bar start and the time per bar.
void showTimerAndBarTime(Context& ctx);
// The measured time of the last bar; the nominal one while no bar was measured yet.
void showBarTime(Context& ctx);
// The time a bar takes at the set tempo, in capitals: computed, not measured.
void showNominalBarTime(Context& ctx);
// The number of beats of the bar, when a rhythm is accepted or no bar was counted.
void showBeatsLine(Context& ctx);
// "Bar" and the number of the bar now playing, at the cursor; at each bar start.
void showBarNumber(Context& ctx);
// "Bars" and the number of bars played, when a finish completes (beats line if none).
void showBarCount(Context& ctx);
// The run timer's label, unless the statistics are off during a run.
void showTimerLabel(Context& ctx);
// The note that times under an hour are in 1/256 s, while the fine units are on.
void showUnitNote(Context& ctx);

// The beat line of the statistics box: the interval and number of the beat shown, in the
// colours of its accent or lateness.
void showBeatInfo(Context& ctx);
// The small pendulum of the status column (rows 22 and 23): upright while idle, else on the
// side of the beat, yellow when the beat is accented; with the beat line during a run.
void drawMiniPendulum(Context& ctx);

// The number of the rest chunk about to be queued, while a beat has extra whole rests.
void showRestMarker(Context& ctx);
// Blanks the rest chunk number, when the beat's rests are over or the run stops.
void clearRestMarker(Context& ctx);

// The set tempo in the status column, whenever the tempo changes.
void showMainTempo(Context& ctx);
// The sound switch, On or Off, when it is toggled and when the page is painted.
void showSoundSetting(Context& ctx);
// The accent switch, On or Off, after the entry dialog and when it is toggled.
void showAccentStatus(Context& ctx);
// Whether the automatic change counts per beat or per bar, when it is toggled.
void showAmountUnit(Context& ctx);
// What a digit key does to the amount (=, + or -), when the mode is cycled.
void showDigitMode(Context& ctx);
// The direction of the automatic change (Constant, Increase, Decrease) and the amount, in
// the colours of the direction, or in the style in force when constant; as it starts or ends.
void showDirection(Context& ctx);
// The amount of the automatic change, at its place beside the direction label.
void showAmountDigits(Context& ctx);
// The amount in the colours of the direction, unless another key already waits and will
// draw it anyway.
void showAmount(Context& ctx);
// The correction field of the statistics box, marked when it was cut at a limit.
void showCorrection(Context& ctx);
// The "Cor" label while the correction is on; blank, with the field cleared, once it is off.
void showCorrectionLabel(Context& ctx);
// The statistics switch, On or Off, in the status column; whenever it is switched.
void showStatsToggle(Context& ctx);
// The tempo above which the statistics switch themselves off, in the statistics box.
void showThreshold(Context& ctx);
// The notice of why the statistics are off, in the statistics box, with the mini pendulum,
// free space and correction blanked and the beats line shown; when they are suppressed.
void showSuppressionNotice(Context& ctx);
// The rules around the suppression notice and the blinking mark standing in for the
// activity indicator; after the notice and the page announcement.
void showSuppressionFrame(Context& ctx);
// The date line of the statistics box, as day/month-year; when the day may have changed.
void showDateLine(Context& ctx);
// The time line of the statistics box with the time of day given; when the second changes.
void showTimeLine(Context& ctx, const std::string& time);
// The free string space, after a collection, in the statistics box.
void showFreeMemory(Context& ctx);

}  // namespace rhythmate
