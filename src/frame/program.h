// The program: start-up, the rhythm entry and the main loop on an emulated PC.
#pragma once

#include <string>

namespace rhythmate {

class Pc;

struct ProgramResult {
  int exitStatus = 0;
  std::string errorLine;  // the general error handler's report, empty after a normal end
};

// What the host hands the program as it starts, beside the PC itself.
struct ProgramSettings {
  int countInBars = 0;  // bars counted in before the first bar of every run, 0 to 4
};

// Runs the program until the user quits (status 0), leaves at a question with Ctrl+C (130)
// or the general error handler ends it (1).
ProgramResult runProgram(Pc& pc, const ProgramSettings& settings = {});

}  // namespace rhythmate
