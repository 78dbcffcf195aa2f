#include "rhythm/rhythm_entry.h"

#include <algorithm>
#include <string>

#include "core/context.h"
#include "core/message_keys.h"
#include "core/message_line.h"
#include "core/screen.h"
#include "core/text_stream.h"
#include "platform/cp437.h"
#include "platform/line_input.h"
#include "platform/user_interrupt.h"
#include "rhythm/interval_conversion.h"
#include "rhythm/rhythm_analysis.h"
#include "rhythm/rhythm_graphic.h"

namespace rhythmate {

namespace {

constexpr int kEnter = 13;
// Rows 18 to 23 hold the tempo and accent questions; a rhythm echo that ends below this
// row is scrolled up out of their way.
constexpr int kLastFreeRow = 17;
// The cut rhythm's notice: on the line while the next questions wait; the page name takes
// its place when the dialog ends.
constexpr float kRhythmCutSeconds = 4;

void drawEntryPage(Context& ctx) {
  TextAdapter& text = ctx.pc.text();
  text.clear();
  printAt(ctx, 1, 7, "═─ RHYTHMATE version ");
  printCodes(ctx, kVersionText);
  print(ctx, " ─═");
  text.newLine();
  printAt(ctx, 2, 7, makerLine());
  printCodes(ctx, kReleaseDate);
  text.newLine();
  showInputTitle(ctx);
  printAt(ctx, 4, 1, "Enter rhythm,specifying interval lengths");
  text.newLine();
  printAt(ctx, 5, 1, "in 16ths between the beats within a bar,");
  text.newLine();
  printAt(ctx, 6, 1, "separated by spaces, up to");
  text.writeNumber(kMaxBeats);
  print(ctx, "beats;");
  text.newLine();
  printAt(ctx, 7, 1, "(add minus sign for accent, e.g. -4 4 6)");
  text.newLine();
  printAt(ctx, 8, 1, "[default quadruple time sign.: 4 4 4 4]");
  text.newLine();
}

// Blanks the answer rows 9 to 15 of the 40-column page before the rhythm is asked again.
// A line can be longer than those rows hold, and a shorthand echo of 128 beats runs on
// below them too: the blanks then reach to the end of lastRow, so that nothing of the
// rejected line stays beside the tempo and accent answers.
void blankAnswerRows(Context& ctx, int lastRow) {
  TextAdapter& text = ctx.pc.text();
  const int reach = (lastRow - 8) * text.columns() - ctx.frame.columnOffset;
  at(ctx, 9, 1);
  text.writeBlanks(std::max(7 * 40, reach));
}

// Asks until a rhythm is accepted; true when the accepted line was cut at the entry's limit.
bool askRhythm(Context& ctx) {
  RhythmModel& rhythm = ctx.rhythm;
  rhythm.rhythmAccepted = false;
  bool cut = false;
  while (!rhythm.rhythmAccepted) {
    printAt(ctx, 9, 1, "Enter rhythm:");
    rhythm.rhythmText = readLine(ctx.pc, cut);
    ctx.entry.entryEndRow = ctx.pc.text().cursorRow();
    const int typedEndRow = ctx.entry.entryEndRow;
    showInputTitle(ctx);
    analyseRhythm(ctx);
    if (!rhythm.rhythmAccepted) blankAnswerRows(ctx, std::max(typedEndRow, ctx.entry.entryEndRow));
  }
  return cut;
}

// The rhythm played is the line as far as the entry took it: said in place of the bar
// picture while the tempo and the accents are asked (the keys beyond had only a beep).
void showRhythmCut(Context& ctx) {
  static_assert(kMaxLineInput == 1000, "the message names the entry's limit");
  requestMessage(ctx, kErrorRhythmCut, cp437("  Rhythm line cut after 1000 characters "),
                 kRhythmCutSeconds, kWarning, kAlert);
  showMessage(ctx);
}

// A long rhythm or shorthand echo moves up out of the rows of the next questions; row 25
// does not scroll.
void makeRoomBelowRhythm(Context& ctx) {
  TextAdapter& text = ctx.pc.text();
  text.locate(24, 1);
  for (int i = 0; i < ctx.entry.entryEndRow - kLastFreeRow; ++i) text.newLine();
}

void askTempo(Context& ctx) {
  printAt(ctx, 18, 1, "(The next settings may be changed later)");
  ctx.pc.text().newLine();
  printAt(ctx, 20, 1, "Tempo may be from slow, 32 to fast, 255;");
  ctx.pc.text().newLine();
  printAt(ctx, 21, 1, "Enter tempo (crotchets/min.) [120]: ");
  ctx.entry.tempoAnswer = readLine(ctx.pc);
  ctx.tempo.tempo = convertTempoAnswer(ctx.entry.tempoAnswer);
}

// Y, y, N, n or Enter; Ctrl+C leaves the program; any other key beeps and the wait goes on.
void askAccent(Context& ctx) {
  printAt(ctx, 23, 1, "Accent on (first) beat(s)? [Y]/N: ");
  Pc& pc = ctx.pc;
  const Pc::AwaitingAnswer awaitingAnswer(pc);
  bool accentsOn = true;
  while (true) {
    std::string key = pc.inkey();
    if (key.empty()) {
      pc.idleWait();
      continue;
    }
    if (key == "Y" || key == "y" || key == std::string(1, static_cast<char>(kEnter))) {
      accentsOn = true;
      break;
    }
    if (key == "N" || key == "n") {
      accentsOn = false;
      break;
    }
    if (key == std::string(1, kInterruptKey)) throw UserInterrupt{};
    pc.beep();
  }
  ctx.rhythm.accentsOn = accentsOn;
  printAt(ctx, 23, 35, accentsOn ? "YES" : "NO");
  ctx.pc.text().newLine();
}

}  // namespace

void showInputTitle(Context& ctx) {
  applyPreset(ctx, kInverse);
  printAt(ctx, 25, 1, "               Input page               ");
  ctx.frame.message.shownKey = kInputKey;
  applyPreset(ctx, kNormal);
}

void enterRhythm(Context& ctx) {
  drawEntryPage(ctx);
  const bool rhythmCut = askRhythm(ctx);
  drawRhythmGraphic(ctx);
  if (rhythmCut) showRhythmCut(ctx);
  makeRoomBelowRhythm(ctx);
  askTempo(ctx);
  askAccent(ctx);
}

}  // namespace rhythmate
