// The --trace=PATH writer: one line per event, "<microseconds>\t<event>\t<fields>", the time
// on CLOCK_MONOTONIC (taken at the event). The lines of a pass go out in one write before
// the program sleeps (or once a few kilobytes wait), so a killed program leaves a complete
// trace up to its last sleep, at one system call a pass. A line that cannot be written whole
// is cut off again, so the trace always ends on a whole line, and the failure is told once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ports.h"

namespace rhythmate::host {

class FileTrace : public Trace {
 public:
  explicit FileTrace(std::string path) : path_(std::move(path)) {}
  ~FileTrace() override;
  FileTrace(const FileTrace&) = delete;
  FileTrace& operator=(const FileTrace&) = delete;

  // Creates (or truncates) the file; refuses what is not a regular file or /dev/null. False
  // when it cannot; error() then says why.
  bool open();
  const std::string& error() const { return error_; }
  // Called once, with a sentence for the user, when a line cannot be written.
  void onFailure(std::function<void(const std::string&)> report) { report_ = std::move(report); }
  bool failed() const { return failed_; }

  // Program thread only. Control characters in the fields are written as blanks, so one
  // event stays one line.
  void event(std::string_view name, std::string_view fields) override;
  // Writes out the lines that wait; called before the program sleeps, and at the end.
  void flush() override;

 private:
  std::string path_;
  std::string error_;
  int fd_ = -1;
  bool failed_ = false;
  std::uint64_t written_ = 0;  // bytes of whole lines in the file
  std::string pending_;        // whole lines not yet written
  std::function<void(const std::string&)> report_;
};

}  // namespace rhythmate::host
