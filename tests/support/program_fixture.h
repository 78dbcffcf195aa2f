// A program on the simulated host, for tests: the emulated PC, the context, and readers
// for the video pages in the terms of the 40-column layout.
#pragma once

#include <optional>
#include <string>

#include "core/context.h"
#include "host/sim/simulated_host.h"
#include "platform/pc.h"

namespace rhythmate::testing {

class ProgramFixture {
 public:
  // With a video key, start-up runs at once and that key answers the video-type question.
  // The simulated local time starts at `start` (noon by default; a test of midnight starts
  // shortly before it).
  explicit ProgramFixture(AdapterKind kind = AdapterKind::Pages40,
                          std::optional<char> videoKey = 'C',
                          LocalTime start = host::kDefaultStart);

  host::SimulatedHost sim;
  Pc pc;
  Context ctx;

  void runStartUp(char videoKey);

  // Text of a whole adapter row (all columns), as UTF-8.
  std::string rowText(int page, int row) const;
  // Text at a layout position (columnOffset added), as UTF-8.
  std::string textAt(int page, int row, int column, int length) const;
  const Cell& cellAt(int page, int row, int column) const;
  int foregroundAt(int page, int row, int column) const;  // 0..15
  int backgroundAt(int page, int row, int column) const;  // 0..7
  bool blinkAt(int page, int row, int column) const;
  // The lowest preset whose colours the cell has (negative when blinking), 0 for none.
  int presetAt(int page, int row, int column) const;
};

}  // namespace rhythmate::testing
