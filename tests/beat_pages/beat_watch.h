// Watching a session beat by beat: main-loop passes run until a number of beats has been
// displayed, and the test looks at the pages after each pass that displayed one.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "frame/main_loop.h"
#include "support/session.h"

namespace rhythmate::testing {

struct DisplayedBeat {
  int beat = 0;      // currentBeat after the pass
  int presents = 0;  // screens presented during that pass
};

// Runs passes until `beats` beats (beat steps seen in the trace and displayed) or the time
// limit; returns the number of beats seen.
inline int runBeats(Session& s, int beats, const std::function<void(const DisplayedBeat&)>& atBeat,
                    double limitSeconds = 60) {
  const auto& lines = s.sim.traceLines();
  std::size_t scanned = lines.size();
  int stepsSeen = 0, shown = 0;
  const double limit = s.sim.now() + limitSeconds;
  while (shown < beats && s.sim.now() < limit && !s.ctx.frame.programEnded) {
    const int presentsBefore = s.sim.presents();
    mainLoopPass(s.ctx);
    for (; scanned < lines.size(); ++scanned) {
      if (lines[scanned].find("\tbeat-step\t") != std::string::npos) ++stepsSeen;
    }
    if (stepsSeen > shown && !s.ctx.engine.beatDisplayDue) {
      shown = stepsSeen;
      atBeat({s.ctx.engine.currentBeat, s.sim.presents() - presentsBefore});
    }
  }
  return shown;
}

// True when the last presented screen is video page `page`, cell by cell.
inline bool viewShowsPage(const Session& s, int page) {
  const TextAdapter& text = s.pc.text();
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= text.columns(); ++column) {
      const Cell& cell = text.cell(page, row, column);
      const std::uint16_t packed = static_cast<std::uint16_t>(cell.code | cell.attribute << 8);
      if (s.sim.lastCell(row, column) != packed) return false;
    }
  }
  return true;
}

}  // namespace rhythmate::testing
