/*
 * Turns float samples into 16-bit PCM and gathers them in a buffer that goes out in large
 * positioned writes, behind space kept for the header. create() must come first, since append()
 * and commit() refuse without the descriptor it opens. commit() trims the data, fills in the
 * header and renames the file, while discard() undoes an unfinished render. The name the signal
 * handler removes is file-level state with room for one path, so one render is guarded at a time.
 */
#include "host/track_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>

#include "host/output_file.h"
#include "host/wav_format.h"

namespace rhythmate::host {
namespace {

constexpr std::size_t kHeaderBytes = kWavHeaderBytes;
constexpr std::size_t kBufferFrames = 1 << 16;

// The temporary file of the render in progress, for the signal handler: an interrupted
// render removes it before it ends.
char gTemporary[PATH_MAX] = {};
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction gPrevious[sizeof kSignals / sizeof kSignals[0]];
// Past a file size limit a write fails (and is reported) instead of killing the render.
struct sigaction gPreviousFileSize;

// The signal is blocked while its handler runs, so the raised one takes its default action on
// return and the exit status still shows the signal.
extern "C" void removeTemporaryAndDie(int signal) {
  if (gTemporary[0] != '\0') ::unlink(gTemporary);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void guardTemporary(const std::string& path) {
  if (path.size() >= sizeof gTemporary) return;
  // The name is in place before the handlers are, so they find it complete.
  std::memcpy(gTemporary, path.c_str(), path.size() + 1);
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

void releaseTemporary() {
  if (gTemporary[0] == '\0') return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &gPrevious[i], nullptr);
  gTemporary[0] = '\0';
}

// pwrite may take only part of the data, so this loops until all is out. Explicit offsets let the
// header be rewritten without moving a file position.
bool writeAll(int fd, const void* data, std::size_t bytes, std::uint64_t offset) {
  const auto* from = static_cast<const unsigned char*>(data);
  while (bytes > 0) {
    const ssize_t n = ::pwrite(fd, from, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero-byte write sets no errno, and fail() needs a reason to report.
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

TrackFile::TrackFile(std::string path, unsigned sampleRate)
    : path_(std::move(path)), rate_(sampleRate) {}

TrackFile::~TrackFile() {
  discard();
}

// Call it straight after the failing call, before anything else can change errno.
bool TrackFile::fail() {
  error_ = std::strerror(errno);
  return false;
}

bool TrackFile::create() {
  if (!replaceableByFile(path_, error_)) return false;
  const std::size_t slash = path_.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  // The same directory means the same file system, which rename() needs. "out/a.wav" gives
  // "out/.rhythmate-track-XXXXXX"; a bare name gives a relative path.
  std::string name = directory + ".rhythmate-track-XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return fail();
  temporary_ = name;
  guardTemporary(temporary_);
  // The permissions a newly created file gets (mkostemp makes it private).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  buffer_.reserve(kBufferFrames);
  // Zeros hold the header's place until commit() knows the length.
  const unsigned char header[kHeaderBytes] = {};
  if (!writeAll(fd_, header, sizeof header, 0)) return fail();
  return true;
}

bool TrackFile::append(const float* samples, std::size_t frames) {
  if (fd_ < 0) return false;
  // A block that would pass the limit is refused whole, so frames_ still counts only accepted
  // samples.
  if (frames_ + frames > kMaxFrames) {
    full_ = true;
    return false;
  }
  while (frames > 0) {
    const std::size_t filled = buffer_.size();
    // With 65000 samples buffered and 1000 arriving, 536 fill the buffer, it is flushed, and 464
    // start the next one.
    const std::size_t n = std::min(frames, kBufferFrames - filled);
    buffer_.resize(filled + n);
    std::int16_t* out = buffer_.data() + filled;
    for (std::size_t i = 0; i < n; ++i) {
      // Most of a track is silence between the clicks.
      out[i] = samples[i] == 0.0f ? 0 : pcmOf(samples[i]);
    }
    samples += n;
    frames -= n;
    frames_ += n;
    if (buffer_.size() == kBufferFrames && !flush()) return false;
  }
  return true;
}

bool TrackFile::flush() {
  if (buffer_.empty()) return true;
  static_assert(std::endian::native == std::endian::little, "WAV samples are little-endian");
  if (!writeAll(fd_, buffer_.data(), buffer_.size() * sizeof(std::int16_t),
                kHeaderBytes + flushed_ * sizeof(std::int16_t))) {
    return fail();
  }
  // Advances only after a complete write, so a failed flush keeps its samples and a retry writes
  // them at the same offset.
  flushed_ += buffer_.size();
  buffer_.clear();
  return true;
}

bool TrackFile::commit(std::uint64_t frames) {
  if (fd_ < 0) return false;
  if (frames > frames_) frames = frames_;
  // With 65536 of 70000 frames flushed, keeping 68000 leaves 2464 in the buffer; keeping 60000
  // empties it and ftruncate cuts the excess from disk.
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
  const int fd = fd_;
  // Cleared before the result of close is known, so discard() cannot close the descriptor again.
  fd_ = -1;
  if (::close(fd) != 0) return fail();
  // The render may have taken hours: what is at the path now is what the rename replaces.
  if (!replaceableByFile(path_, error_)) return false;
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return fail();
  // With no name left, a later discard() or the destructor has nothing to unlink.
  temporary_.clear();
  releaseTemporary();
  return true;
}

void TrackFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  releaseTemporary();
}

}  // namespace rhythmate::host
