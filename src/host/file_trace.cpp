#include "host/file_trace.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/control_characters.h"
#include "host/output_file.h"
#include "host/real_time_source.h"

namespace rhythmate::host {
namespace {

void appendClean(std::string& line, std::string_view text, bool allowTabs) {
  for (char c : text) {
    line += (isControlByte(c) && !(allowTabs && c == '\t')) ? ' ' : c;
  }
}

}  // namespace

FileTrace::~FileTrace() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileTrace::open() {
  if (fd_ >= 0) return true;
  fd_ = openOutputFile(path_, error_);
  return fd_ >= 0;
}

void FileTrace::event(std::string_view name, std::string_view fields) {
  if (fd_ < 0 || failed_) return;
  line_ = std::to_string(monotonicNanoseconds() / 1000);
  line_ += '\t';
  appendClean(line_, name, false);
  line_ += '\t';
  // Fields are separated by tabs, like the columns.
  appendClean(line_, fields, true);
  line_ += '\n';
  std::size_t done = 0;
  while (done < line_.size()) {
    const ssize_t n = ::write(fd_, line_.data() + done, line_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      error_ = n < 0 ? std::strerror(errno) : "nothing written";
      // The part of the line that got in goes again: the trace ends on a whole line.
      if (done > 0 && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
        // Nothing more can be done for a file that cannot even be cut.
      }
      if (report_) report_("Cannot write the trace " + path_ + ": " + error_);
      return;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += line_.size();
}

}  // namespace rhythmate::host
