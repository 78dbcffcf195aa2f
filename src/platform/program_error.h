// Unexpected failures: a C++ exception that carries an error number and a place number.
// The general error handler around the main loop reports them as
// "Error <number> on line <place> ; notify author." and ends the program.
#pragma once

#include <stdexcept>
#include <string>

namespace rhythmate {

// Error numbers, one per kind of failure.
enum class ErrorNumber : int {
  IllegalFunctionCall = 5,  // a bad argument: a music text or a screen position out of range
  Overflow = 6,             // arithmetic beyond the 16-bit range
  OutOfMemory = 7,
  DivisionByZero = 11,
  OutOfStringSpace = 14,
  DeviceUnavailable = 68,  // the console or the sound device failed
  Internal = 51,           // anything else
};

// Place numbers: where the failure happened. Each subsystem has its own hundred.
enum class Place : int {
  Unknown = 0,
  StartUp = 100,
  MainLoop = 120,
  CommandKeys = 130,
  PageSwitch = 140,
  MessageLine = 150,
  VideoType = 160,
  TextAdapter = 210,
  LineInput = 220,
  MusicText = 230,
  NoteQueue = 240,
  RhythmEntry = 310,
  RhythmAnalysis = 320,
  BarScore = 410,
  RunStates = 420,
  TempoControl = 430,
  AutoTempo = 440,
  RhythmPage = 510,
  Pendulum = 520,
  Statistics = 610,
  LoadSupervision = 620,
  KeyboardGuard = 630,
  FixedPages = 710,
  DosAndPlayPages = 720,
  StandardMessages = 730,
};

class ProgramError : public std::runtime_error {
 public:
  ProgramError(ErrorNumber number, Place place, const std::string& what)
      : std::runtime_error(what), number_(number), place_(place) {}
  int number() const { return static_cast<int>(number_); }
  int place() const { return static_cast<int>(place_); }

 private:
  ErrorNumber number_;
  Place place_;
};

}  // namespace rhythmate
