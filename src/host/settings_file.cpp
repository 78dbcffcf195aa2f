/*
 * Finds, reads and replaces the settings file, working through a descriptor of its folder.
 * settingsPlace builds the paths; readSettingsFile and editSettingsFile both open the folder
 * without following a link and pass the descriptor to readIn. An edit then runs under a lock: read
 * the old text, let the caller's function make the new one, clear leftovers, write and flush a
 * temporary file, rename it over the old. A plain read takes no lock, since the rename shows it
 * either the whole old file or the whole new one.
 */
#include "host/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/host_options.h"
#include "host/settings_text.h"

namespace rhythmate::host {
namespace {

constexpr const char* kFolderName = "rhythmate";
constexpr const char* kFileName = "settings";
constexpr std::size_t kLongestShownPath = 4096;

std::string shown(std::string_view path) {
  return printableArgument(path, kLongestShownPath);
}

std::string failed(std::string_view path, std::string_view what) {
  return "rhythmate: " + shown(path) + ": " + std::string(what);
}

// A file descriptor closed when it goes.
class OpenFile {
 public:
  // Takes over the descriptor. A negative one, from an open that failed, is kept as it is, so the
  // caller can test fd() and read errno.
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }
  // Closes now, to learn whether the last writes failed.
  bool closeNow() {
    // The member is cleared first, so the destructor does not close the same number again; by then
    // it could belong to another file.
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

// What errno says about a folder that could not be opened (a link refused by O_NOFOLLOW
// is ENOTDIR when a folder was asked for).
std::string folderFault(const std::string& path, int error) {
  struct stat status {};
  // The caller's error came in as a value, so lstat may change errno here without spoiling the
  // message.
  const bool link = lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
  if (error == ELOOP || link) return "is a symbolic link, not the program's folder";
  if (error == ENOTDIR) return "is not a folder";
  return std::strerror(error);
}

// Reads the settings file of an open folder.
SettingsRead readIn(int folder, const SettingsPlace& place, std::string& text,
                    std::string& problem) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name belongs to a FIFO; the fstat
  // below then refuses it. errno must be read before any other call.
  OpenFile file(openat(folder, kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.fd() < 0) {
    if (errno == ENOENT) return SettingsRead::Missing;
    problem = failed(place.path, errno == ELOOP ? "is a symbolic link, not read or replaced"
                                                : std::strerror(errno));
    return SettingsRead::Failed;
  }
  struct stat status {};
  if (fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
    problem = failed(place.path, "is not a regular file");
    return SettingsRead::Failed;
  }
  // One byte past the limit is enough to tell that the file is too large.
  text.assign(kMaxSettingsBytes + 1, '\0');
  std::size_t got = 0;
  // A read may give fewer bytes than asked for, so it repeats until the end of the file or a full
  // buffer.
  while (got < text.size()) {
    const ssize_t n = read(file.fd(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = failed(place.path, std::strerror(errno));
      return SettingsRead::Failed;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return SettingsRead::Read;
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, or the loop could go round for ever without progress.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

constexpr std::string_view kTemporaryLead = "settings.new-";

// Temporary files that a writer killed before its rename left behind. Called under the
// lock: no other writer has one open.
void removeLeftovers(int folder) {
  // closedir closes the descriptor it was given, so the listing gets a copy; the caller's stays
  // open and keeps the lock.
  const int copy = dup(folder);
  if (copy < 0) return;
  DIR* entries = fdopendir(copy);
  if (!entries) {
    close(copy);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    if (std::string_view(entry->d_name).rfind(kTemporaryLead, 0) == 0) {
      unlinkat(folder, entry->d_name, 0);
    }
  }
  closedir(entries);
}

// Makes the last part of the path only; its parent must exist. EEXIST also comes back for
// something that is not a folder, which the caller's later steps run into.
bool makeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Leaves a lone "/" alone: "/home/a//" gives "/home/a", "/" stays "/".
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::optional<SettingsPlace> settingsPlace(const char* xdgConfigHome, const char* home,
                                           std::string& problem) {
  // A relative XDG_CONFIG_HOME is not a configuration folder: it is ignored.
  std::string base;
  // An empty variable fails this test as well, its first character being the terminator, and HOME
  // is tried next.
  if (xdgConfigHome && xdgConfigHome[0] == '/') {
    base = xdgConfigHome;
  } else if (home && home[0] == '/') {
    base = withoutTrailingSlashes(home) + "/.config";
  } else {
    problem =
        "rhythmate: no folder for the settings: neither XDG_CONFIG_HOME nor HOME is an absolute "
        "path";
    return std::nullopt;
  }
  base = withoutTrailingSlashes(base);
  SettingsPlace place;
  // With the root as base the slash is not doubled: "/" gives "/rhythmate", "/home/a/.config"
  // gives "/home/a/.config/rhythmate".
  place.folder = (base == "/" ? "" : base) + "/" + kFolderName;
  place.path = place.folder + "/" + kFileName;
  return place;
}

std::optional<SettingsPlace> settingsPlace(std::string& problem) {
  return settingsPlace(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), problem);
}

SettingsRead readSettingsFile(const SettingsPlace& place, std::string& text, std::string& problem) {
  OpenFile folder(open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.fd() < 0) {
    if (errno == ENOENT) return SettingsRead::Missing;
    problem = failed(place.folder, folderFault(place.folder, errno));
    return SettingsRead::Failed;
  }
  return readIn(folder.fd(), place, text, problem);
}

bool editSettingsFile(const SettingsPlace& place, const SettingsEdit& edit, std::string& problem,
                      const std::function<void()>& beforeRename) {
  // The parent of the program's folder; empty for "/rhythmate", where there is nothing above to
  // make.
  const std::string base = place.folder.substr(0, place.folder.rfind('/'));
  if (!base.empty() && !makeFolder(base)) {
    problem = failed(base, std::strerror(errno));
    return false;
  }
  if (!makeFolder(place.folder)) {
    problem = failed(place.folder, std::strerror(errno));
    return false;
  }
  // The folder is opened once, without following a link, and everything after happens in
  // it: a link planted in its place cannot send the new file elsewhere.
  OpenFile folder(open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.fd() < 0) {
    problem = failed(place.folder, folderFault(place.folder, errno));
    return false;
  }
  // Waits while another instance holds the lock. It is taken before the read, so the edit starts
  // from the latest text, and it goes when `folder` is closed on return.
  if (flock(folder.fd(), LOCK_EX) != 0) {
    problem = failed(place.folder, std::strerror(errno));
    return false;
  }
  std::string oldText;
  const SettingsRead read = readIn(folder.fd(), place, oldText, problem);
  if (read == SettingsRead::Failed) return false;
  // A missing file reaches the edit as nullopt, an empty one as an empty string. A refusal returns
  // before any file in the folder is touched.
  const std::optional<std::string> newText = edit(
      read == SettingsRead::Read ? std::optional<std::string>(oldText) : std::nullopt, problem);
  if (!newText) return false;

  removeLeftovers(folder.fd());
  // Process 4711 writes "settings.new-4711". Leftovers go first, because O_EXCL below would fail
  // on one with the same number.
  const std::string temporary = std::string(kTemporaryLead) + std::to_string(getpid());
  const std::string temporaryPath = place.folder + "/" + temporary;
  const int fd = openat(folder.fd(), temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    problem = failed(temporaryPath, std::strerror(errno));
    return false;
  }
  OpenFile file(fd);
  // Flushed before the rename; otherwise a crash could leave the new name on a file whose bytes
  // never reached the disk.
  const bool written = writeAll(file.fd(), *newText) && fsync(file.fd()) == 0;
  // Kept now, because the close below may change errno. The message uses this value when the write
  // or flush failed, and the later errno when only the close did.
  const int writeError = errno;
  if (!file.closeNow() || !written) {
    problem = failed(temporaryPath, std::strerror(written ? errno : writeError));
    unlinkat(folder.fd(), temporary.c_str(), 0);
    return false;
  }
  if (beforeRename) beforeRename();
  // Both names are in the same folder, so the rename swaps the file in one step.
  if (renameat(folder.fd(), temporary.c_str(), folder.fd(), kFileName) != 0) {
    problem = failed(place.path, std::strerror(errno));
    unlinkat(folder.fd(), temporary.c_str(), 0);
    return false;
  }
  // The rename itself reaches the disk with the folder.
  fsync(folder.fd());
  return true;
}

}  // namespace rhythmate::host
