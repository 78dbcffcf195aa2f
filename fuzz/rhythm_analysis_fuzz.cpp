// Any typed rhythm line: the analysis either rejects it or builds a bar whose every beat,
// sounded through the note queue's parser, lasts exactly its interval.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/context.h"
#include "engine/bar_score.h"
#include "frame/startup.h"
#include "host/sim/simulated_host.h"
#include "platform/mml_parser.h"
#include "platform/pc.h"
#include "platform/program_error.h"
#include "rhythm/rhythm_analysis.h"

namespace {

using namespace rhythmate;

// Members are built in declaration order: pc takes its ports from sim and ctx is built on pc, so
// reordering them would hand out unconstructed objects.
struct Program {
  Program() : pc(sim.ports(), AdapterKind::Pages40), ctx(pc) {
    sim.scriptText(sim.now(), "C");
    startUp(ctx);
  }
  host::SimulatedHost sim;
  Pc pc;
  Context ctx;
};

void check(bool condition) {
  if (!condition) std::abort();
}

void checkAcceptedBar(Context& ctx) {
  const RhythmModel& rhythm = ctx.rhythm;
  check(rhythm.beatCount >= 1 && rhythm.beatCount <= kMaxBeats);
  long sum = 0;
  for (int i = 1; i <= rhythm.beatCount; ++i) {
    int interval = rhythm.beatInterval[i];
    check(interval != 0 && interval >= -32767 && interval <= 32767);
    sum += std::abs(interval);
  }
  // No interval is zero, so each beat adds at least 1 and the bar can't be shorter than its beat
  // count.
  check(static_cast<long>(rhythm.barLength) == sum && rhythm.barLength >= rhythm.beatCount);
  int unit = rhythm.signatureUnit;
  check(unit == 1 || unit == 2 || unit == 4);
  check(sum % unit == 0);

  buildBarScore(ctx);
  for (int i = 1; i <= rhythm.beatCount; ++i) {
    // A fresh state for each beat means its text must give the right length without settings
    // carried over from the beat before.
    MusicState state;
    std::vector<MusicNote> notes;
    parseMusic(beatText(ctx, i), state, notes);
    check(notes.size() <= 7);
    int extra = rhythm.beatExtraWholeRests[i];
    long units = 0;
    for (const MusicNote& note : notes) units += note.length;
    // Whole rests kept outside the beat's text count towards its length; a negative count adds
    // nothing.
    units += static_cast<long>(extra > 0 ? extra : 0) * kWholeNoteUnits;
    // Intervals are in sixteenths of a whole note, their sign ignored: -4 must last a quarter of
    // kWholeNoteUnits.
    check(units == static_cast<long>(std::abs(rhythm.beatInterval[i])) * kWholeNoteUnits / 16);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Started once and reused for later inputs, so the fields set below are reset before each
  // analysis.
  static Program program;
  Context& ctx = program.ctx;
  ctx.rhythm.rhythmText.assign(reinterpret_cast<const char*>(data), size);
  ctx.rhythm.rhythmAccepted = false;
  ctx.entry.entryEndRow = 10;
  try {
    analyseRhythm(ctx);
    if (ctx.rhythm.rhythmAccepted) checkAcceptedBar(ctx);
  } catch (const ProgramError&) {
    std::abort();  // the analysis contains every failure of a typed line
  }
  return 0;
}
