// The program: start-up, the rhythm entry and the main loop on an emulated PC.
#pragma once

#include <string>

namespace rhythmate {

class Pc;

struct ProgramResult {
  int exitStatus = 0;
  std::string errorLine;  // the general error handler's report, empty after a normal end
};

// Runs the program until the user quits (status 0), leaves at a question with Ctrl+C (130)
// or the general error handler ends it (1).
ProgramResult runProgram(Pc& pc);

}  // namespace rhythmate
