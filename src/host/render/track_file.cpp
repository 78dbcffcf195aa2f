#include "host/render/track_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>

#include "host/output_file.h"
#include "host/sound/wav_format.h"

namespace rhythmate::host {
namespace {

constexpr std::size_t kHeaderBytes = kWavHeaderBytes;
constexpr std::size_t kBufferFrames = 1 << 16;
constexpr std::uint64_t kPageBytes = 4096;
// Silent pages are found a run of samples at a time, compared with zeros by memcmp, which
// the C library does many bytes at a time.
constexpr std::size_t kSilenceRun = 256;

bool zeroRun(const std::int16_t* at) {
  static constexpr std::int16_t kZeros[kSilenceRun] = {};
  return std::memcmp(at, kZeros, sizeof kZeros) == 0;
}

// The hidden name of the render in progress, if it has one, for the signal handler: an
// interrupted render removes it before it ends. A file without a name needs no such care.
char gTemporary[PATH_MAX] = {};
bool gGuarded = false;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction gPrevious[sizeof kSignals / sizeof kSignals[0]];
struct sigaction gPreviousFileSize;

extern "C" void removeTemporaryAndDie(int signal) {
  if (gTemporary[0] != '\0') ::unlink(gTemporary);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// These signals end a render, also one a shell started in the background with SIGINT
// ignored; past a file size limit a write fails (and is reported) instead.
void guardRender() {
  if (gGuarded) return;
  gGuarded = true;
  gTemporary[0] = '\0';
  struct sigaction action {};
  action.sa_handler = removeTemporaryAndDie;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &action, &gPrevious[i]);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &gPreviousFileSize);
}

void guardTemporary(const std::string& path) {
  if (path.empty() || path.size() >= sizeof gTemporary) return;
  // The handler sees no name until the whole name is there.
  std::memcpy(gTemporary + 1, path.c_str() + 1, path.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gTemporary[0] = path[0];
}

void releaseRender() {
  if (!gGuarded) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &gPrevious[i], nullptr);
  gTemporary[0] = '\0';
  gGuarded = false;
}

std::string procPathOf(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// A file without a name in `directory`: nothing of it stays, whatever ends the render, even
// SIGKILL. -1 where the file system or the kernel has no such files (open says so in one of
// several ways: EOPNOTSUPP, EISDIR, EINVAL...), and where the file could not be linked in at
// the end (no /proc); the caller then takes a hidden name, which also says in the system's
// words why a directory cannot take a file at all.
int openUnnamed(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (::access(procPathOf(fd).c_str(), F_OK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Gives the open file without a name the name `target`, which must be free.
bool linkUnnamed(int fd, const std::string& target) {
  const std::string byProc = procPathOf(fd);
  if (::linkat(AT_FDCWD, byProc.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return true;
  }
  // /proc gone meanwhile: by the descriptor itself, where the process may do that.
  return errno == ENOENT && ::linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0;
}

bool writeAll(int fd, const void* data, std::size_t bytes, std::uint64_t offset) {
  const auto* from = static_cast<const unsigned char*>(data);
  while (bytes > 0) {
    const ssize_t n = ::pwrite(fd, from, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    from += n;
    bytes -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

TrackFile::TrackFile(std::string path, unsigned sampleRate, Staging staging)
    : path_(std::move(path)),
      rate_(sampleRate),
      staging_(staging),
      flac_(isFlacPath(path_)),
      heldFrames_(flac_ ? sampleRate : 0) {
  const std::size_t slash = path_.rfind('/');
  directory_ = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
}

TrackFile::~TrackFile() {
  discard();
}

bool TrackFile::fail() {
  error_ = std::strerror(errno);
  return false;
}

bool TrackFile::create() {
  if (!replaceableByFile(path_, error_)) return false;
  guardRender();
  if (staging_ == Staging::Unnamed) fd_ = openUnnamed(directory_.empty() ? "." : directory_);
  unnamed_ = fd_ >= 0;
  if (!unnamed_) {
    std::string name = directory_ + ".rhythmate-track-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return fail();
    temporary_ = name;
    guardTemporary(temporary_);
    // The permissions a newly created file gets (mkostemp makes it private), as the file
    // without a name got them from open.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
  }
  buffer_.reserve(kBufferFrames + heldFrames_);
  if (flac_) {
    if (encoder_.open(fd_, rate_)) return true;
    error_ = encoder_.error();
    return false;
  }
  const unsigned char header[kHeaderBytes] = {};
  if (!writeAll(fd_, header, sizeof header, 0)) return fail();
  return true;
}

bool TrackFile::append(const float* samples, std::size_t frames) {
  if (fd_ < 0) return false;
  if (frames_ + frames > kMaxFrames) {
    full_ = true;
    return false;
  }
  while (frames > 0) {
    const std::size_t filled = buffer_.size();
    const std::size_t n = std::min(frames, kBufferFrames + heldFrames_ - filled);
    buffer_.resize(filled + n);
    // The silence between the clicks mostly comes by appendSilence: these samples mostly
    // sound, and a plain loop converts them many at a time (a silent one gives 0).
    std::int16_t* out = buffer_.data() + filled;
    for (std::size_t i = 0; i < n; ++i) out[i] = pcmOf(samples[i]);
    samples += n;
    frames -= n;
    frames_ += n;
    if (buffer_.size() == kBufferFrames + heldFrames_ && !flush()) return false;
  }
  return true;
}

bool TrackFile::appendSilence(std::uint64_t frames) {
  if (fd_ < 0) return false;
  if (frames_ + frames > kMaxFrames) {
    full_ = true;
    return false;
  }
  if (!flac_) {
    // The samples before it go to the file; the silence stays a hole, and the commit gives
    // the file its whole length.
    if (!flush()) return false;
    flushed_ += frames;
    frames_ += frames;
    return true;
  }
  // The encoder takes every sample, the silent ones too.
  while (frames > 0) {
    const std::size_t filled = buffer_.size();
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(frames, kBufferFrames + heldFrames_ - filled));
    buffer_.resize(filled + n, 0);
    frames -= n;
    frames_ += n;
    if (buffer_.size() == kBufferFrames + heldFrames_ && !flush()) return false;
  }
  return true;
}

bool TrackFile::flushFlac(std::size_t keep) {
  const std::size_t encoded = buffer_.size() - std::min(keep, buffer_.size());
  if (!encoder_.write(buffer_.data(), encoded)) {
    error_ = encoder_.error();
    return false;
  }
  flushed_ += encoded;
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(encoded));
  return true;
}

bool TrackFile::writeRun(std::size_t from, std::size_t to) {
  if (from == to) return true;
  return writeAll(fd_, buffer_.data() + from, (to - from) * sizeof(std::int16_t),
                  kHeaderBytes + (flushed_ + from) * sizeof(std::int16_t));
}

bool TrackFile::flush() {
  if (flac_) return flushFlac(heldFrames_);
  if (buffer_.empty()) return true;
  static_assert(std::endian::native == std::endian::little, "WAV samples are little-endian");
  // Pages of silence are not written: they stay holes, which read as zeros, and the commit
  // gives the file its whole length. An hour at a high rate is mostly silence.
  const std::size_t count = buffer_.size();
  std::size_t runStart = 0;  // the samples from here to `at` wait to be written
  std::size_t at = 0;
  while (at < count) {
    const std::uint64_t offset = kHeaderBytes + (flushed_ + at) * sizeof(std::int16_t);
    const std::size_t inPage = static_cast<std::size_t>(kPageBytes - offset % kPageBytes) / 2;
    const std::size_t end = std::min(count, at + std::max<std::size_t>(inPage, 1));
    bool silent = true;
    for (std::size_t from = at; silent && from < end; from += kSilenceRun) {
      silent = from + kSilenceRun <= end
                   ? zeroRun(buffer_.data() + from)
                   : std::all_of(buffer_.begin() + static_cast<std::ptrdiff_t>(from),
                                 buffer_.begin() + static_cast<std::ptrdiff_t>(end),
                                 [](std::int16_t sample) { return sample == 0; });
    }
    if (silent && !writeRun(runStart, at)) return fail();
    at = end;
    if (silent) runStart = at;
  }
  if (!writeRun(runStart, count)) return fail();
  flushed_ += count;
  buffer_.clear();
  return true;
}

bool TrackFile::commit(std::uint64_t frames) {
  if (fd_ < 0) return false;
  if (frames > frames_) frames = frames_;
  if (flac_) {
    // Encoded samples cannot be taken back; the held second is far more than the track's
    // end is ever noticed after its frame.
    if (frames < flushed_) {
      error_ = "the end of the track was found after its samples were encoded";
      return false;
    }
    buffer_.resize(static_cast<std::size_t>(frames - flushed_));
    if (!flushFlac(0)) return false;
    if (!encoder_.finish()) {
      error_ = encoder_.error();
      return false;
    }
    if (!replaceableByFile(path_, error_)) return false;
    return unnamed_ ? linkIntoPlace() : renameIntoPlace();
  }
  const std::uint64_t unflushed = frames > flushed_ ? frames - flushed_ : 0;
  buffer_.resize(static_cast<std::size_t>(unflushed));
  if (!flush()) return false;
  const std::uint64_t dataBytes = frames * sizeof(std::int16_t);
  if (::ftruncate(fd_, static_cast<off_t>(kHeaderBytes + dataBytes)) != 0) {
    return fail();
  }
  unsigned char header[kHeaderBytes] = {};
  fillWavHeader(header, rate_, static_cast<std::uint32_t>(dataBytes));
  if (!writeAll(fd_, header, sizeof header, 0)) return fail();
  // The render may have taken hours: what is at the path now is what the track replaces.
  if (!replaceableByFile(path_, error_)) return false;
  return unnamed_ ? linkIntoPlace() : renameIntoPlace();
}

bool TrackFile::linkIntoPlace() {
  // A new track appears at its path at once, whole, never having had another name.
  if (linkUnnamed(fd_, path_)) {
    if (closeFile()) {
      releaseRender();
      return true;
    }
    fail();
    ::unlink(path_.c_str());  // the file just linked: no track is better than a bad one
    return false;
  }
  if (errno != EEXIST) return fail();
  // A track already there is replaced at once by a rename, from a hidden name the file has
  // only for that moment. linkat takes no name that is there already, nor follows a link.
  constexpr int kNameAttempts = 100;
  for (int attempt = 0;; ++attempt) {
    std::string name = directory_ + ".rhythmate-track-" + std::to_string(::getpid()) + "-" +
                       std::to_string(attempt);
    if (linkUnnamed(fd_, name)) {
      temporary_ = std::move(name);
      guardTemporary(temporary_);
      return renameIntoPlace();
    }
    if (errno != EEXIST || attempt + 1 == kNameAttempts) return fail();
  }
}

bool TrackFile::renameIntoPlace() {
  if (!closeFile()) return fail();
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return fail();
  temporary_.clear();
  releaseRender();
  return true;
}

bool TrackFile::closeFile() {
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

void TrackFile::discard() {
  if (encoder_.isOpen()) encoder_.finish();  // into the file about to go, before its close
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  releaseRender();
}

}  // namespace rhythmate::host
