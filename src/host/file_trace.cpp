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

// Lines wait for the next sleep, or until this much waits.
constexpr std::size_t kMostPending = 4096;

FileTrace::~FileTrace() {
  FileTrace::flush();
  if (fd_ >= 0) ::close(fd_);
}

bool FileTrace::open() {
  if (fd_ >= 0) return true;
  fd_ = openOutputFile(path_, error_);
  pending_.reserve(2 * kMostPending);
  return fd_ >= 0;
}

void FileTrace::event(std::string_view name, std::string_view fields) {
  if (fd_ < 0 || failed_) return;
  pending_ += std::to_string(monotonicNanoseconds() / 1000);
  pending_ += '\t';
  appendClean(pending_, name, false);
  pending_ += '\t';
  // Fields are separated by tabs, like the columns.
  appendClean(pending_, fields, true);
  pending_ += '\n';
  if (pending_.size() >= kMostPending) flush();
}

void FileTrace::flush() {
  if (fd_ < 0 || failed_ || pending_.empty()) return;
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      error_ = n < 0 ? std::strerror(errno) : "nothing written";
      // The part of a line that got in goes again: the trace ends on a whole line.
      const std::size_t whole = pending_.rfind('\n', done == 0 ? 0 : done - 1);
      const std::size_t kept = done == 0 || whole == std::string::npos ? 0 : whole + 1;
      if (kept != done && ::ftruncate(fd_, static_cast<off_t>(written_ + kept)) != 0) {
        // Nothing more can be done for a file that cannot even be cut.
      }
      written_ += kept;
      pending_.clear();
      if (report_) report_("Cannot write the trace " + path_ + ": " + error_);
      return;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += pending_.size();
  pending_.clear();
}

}  // namespace rhythmate::host
