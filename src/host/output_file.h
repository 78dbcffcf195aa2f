// The files the host writes (the WAV recording, the trace, a rendered track): opened only
// when they are regular files (or /dev/null), so a FIFO without a reader cannot hang the
// start and a terminal cannot be written over; and every failure to write them is kept to be
// told once on the screen and again on stderr after the terminal is restored.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace rhythmate::host {

// Creates or truncates the file for writing. Returns the descriptor, or -1 with `error`
// saying why ("is a FIFO, not a regular file", or the system's reason).
int openOutputFile(const std::string& path, std::string& error);

// Whether a new regular file may be put in the place of `path` (a rendered track, written
// beside it and renamed onto it): when nothing or a regular file is there. A rename would
// replace a device or a FIFO with a file, so they are refused, /dev/null too, as is a
// directory; `error` then says what is there ("it is a FIFO, not a regular file").
bool replaceableByFile(const std::string& path, std::string& error);

// A sentence shown on the screen ("Cannot write ...") as a line for stderr
// ("rhythmate: cannot write ...").
std::string stderrLine(const std::string& sentence);

// The first failure of each output, in the order they happened. Safe from any thread (the
// WAV writer's thread records here once, when it stops).
class OutputFaults {
 public:
  // Keeps the line ("cannot write the trace t.txt: No space left on device").
  void record(std::string line);
  std::vector<std::string> lines() const;
  bool any() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace rhythmate::host
