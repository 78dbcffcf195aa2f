// The --trace=PATH writer: one line per event, "<microseconds>\t<event>\t<fields>", the time
// on CLOCK_MONOTONIC. Each line is written out at once, so a killed program leaves a
// complete trace up to its last event.
#pragma once

#include <cstdio>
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

  // Creates (or truncates) the file. False when it cannot; error() then says why.
  bool open();
  const std::string& error() const { return error_; }

  // Program thread only. Control characters in the fields are written as blanks, so one
  // event stays one line.
  void event(std::string_view name, std::string_view fields) override;

 private:
  std::string path_;
  std::string error_;
  std::FILE* file_ = nullptr;
  std::string line_;
};

}  // namespace rhythmate::host
