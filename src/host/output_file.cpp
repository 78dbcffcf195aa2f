#include "host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace rhythmate::host {
namespace {

// What a file that is not a regular file is, for the message that refuses it.
const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device (a terminal or the like)";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string notRegular(mode_t mode) {
  return std::string("it is ") + kindOf(mode) + ", not a regular file";
}

bool isDevNull(const struct stat& info) {
  struct stat null {};
  return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         info.st_rdev == null.st_rdev;
}

// Refuses what is neither a regular file nor /dev/null (a directory is left to open(),
// which says so in the system's words).
bool acceptable(const struct stat& info, std::string& error) {
  if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) || isDevNull(info)) return true;
  error = notRegular(info.st_mode);
  return false;
}

}  // namespace

int openOutputFile(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no file name given";
    return -1;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !acceptable(info, error)) return -1;
  // Not blocking and not taking a terminal, should the path change under our feet.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  if (::fstat(fd, &info) != 0 || !acceptable(info, error)) {
    if (error.empty()) error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool replaceableByFile(const std::string& path, std::string& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return true;
  error = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : notRegular(info.st_mode);
  return false;
}

std::string stderrLine(const std::string& sentence) {
  std::string line = "rhythmate: " + sentence;
  const std::size_t first = std::string("rhythmate: ").size();
  if (line.size() > first && line[first] >= 'A' && line[first] <= 'Z') line[first] += 'a' - 'A';
  return line;
}

void OutputFaults::record(std::string line) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> OutputFaults::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool OutputFaults::any() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !lines_.empty();
}

}  // namespace rhythmate::host
