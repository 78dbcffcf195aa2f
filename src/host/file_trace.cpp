#include "host/file_trace.h"

#include <cerrno>
#include <cstring>

#include "host/real_time_source.h"

namespace rhythmate::host {
namespace {

void appendClean(std::string& line, std::string_view text, bool allowTabs) {
  for (char c : text) {
    const bool control = static_cast<unsigned char>(c) < 32 || c == 127;
    line += (control && !(allowTabs && c == '\t')) ? ' ' : c;
  }
}

}  // namespace

FileTrace::~FileTrace() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileTrace::open() {
  if (file_ != nullptr) return true;
  file_ = std::fopen(path_.c_str(), "w");
  if (file_ == nullptr) {
    error_ = std::strerror(errno);
    return false;
  }
  return true;
}

void FileTrace::event(std::string_view name, std::string_view fields) {
  if (file_ == nullptr) return;
  line_ = std::to_string(monotonicNanoseconds() / 1000);
  line_ += '\t';
  appendClean(line_, name, false);
  line_ += '\t';
  // Fields are separated by tabs, like the columns.
  appendClean(line_, fields, true);
  line_ += '\n';
  std::fwrite(line_.data(), 1, line_.size(), file_);
  std::fflush(file_);
}

}  // namespace rhythmate::host
