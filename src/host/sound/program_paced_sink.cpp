/*
 * Renders the speaker from the caller's own thread: pump() advances the pacer once its wake moment
 * has come or notes are waiting, and does nothing otherwise.
 */
#include "host/sound/program_paced_sink.h"

#include <algorithm>

#include "host/real_time_source.h"

namespace rhythmate::host {

void ProgramPacedSink::start(SampleSource& source) {
  if (source_ != nullptr) return;
  pacer_.restart(monotonicNanoseconds());
  source_ = &source;
  queuedAt_ = -1;
}

void ProgramPacedSink::stop() {
  if (source_ == nullptr) return;
  pump();
  source_ = nullptr;
}

void ProgramPacedSink::notesQueued() {
  // The first call since the last pump fixes the moment; later ones leave it alone.
  if (queuedAt_ < 0) queuedAt_ = monotonicNanoseconds();
}

double ProgramPacedSink::secondsUntilDue() const {
  if (source_ == nullptr) return -1;
  // Waiting notes make the sink due whatever the pacer planned.
  if (queuedAt_ >= 0) return 0;
  // A fresh start has no wake planned yet: due at once.
  return static_cast<double>(std::max<std::int64_t>(0, pacer_.wakeAt() - monotonicNanoseconds())) *
         1e-9;
}

void ProgramPacedSink::pump() {
  if (source_ == nullptr) return;
  const std::int64_t now = monotonicNanoseconds();
  if (queuedAt_ < 0 && now < pacer_.wakeAt()) return;
  pacer_.advance(*source_, *this, now, queuedAt_);
  queuedAt_ = -1;
}

}  // namespace rhythmate::host
