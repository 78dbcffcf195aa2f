#include "platform/pc.h"

#include <algorithm>

namespace rhythmate {
namespace {

// The rate of a silent sink made before the sound has a device to follow.
constexpr unsigned kDefaultSampleRate = 48000;
// With nothing due at all (a question waiting for its answer) the wait still ends now and
// then; it costs one wake-up a second.
constexpr double kLongestWait = 1.0;
// The moment of a screen held until the next note begins.
constexpr double kAtNextNoteStart = 1e300;

}  // namespace

Pc::Pc(HostPorts& host, AdapterKind kind) : host_(host), text_(kind), clock_(*host.time) {
  music_.setWaker(host_.waiter.get());
  music_.setVolume(host_.volume);
  startSound();
}

Pc::~Pc() {
  music_.setSink(nullptr);
  if (host_.audio) host_.audio->stop();
}

void Pc::startSound() {
  if (!host_.audio) host_.audio = host_.makeSilentSink(kDefaultSampleRate);
  if (!host_.audio->open()) {
    const std::string name = host_.audio->name();
    useSilentSink(kDefaultSampleRate);
    host_.display->hostNotice("No sound device (" + name + "): playing silently.");
  }
  music_.setSampleRate(host_.audio->sampleRate());
  music_.setSink(host_.audio.get());
  host_.audio->start(music_.speaker());
}

void Pc::replaceFailedSound() {
  const std::string name = host_.audio->name();
  const std::string why = host_.audio->failure();
  host_.audio->stop();
  // The silent sink goes on at the same rate, so the note timing carries on unchanged.
  useSilentSink(music_.sampleRate());
  music_.setSink(host_.audio.get());
  host_.audio->start(music_.speaker());
  host_.display->hostNotice(why.empty() ? "Sound device lost (" + name + "): playing silently."
                                        : why + "; playing silently.");
}

void Pc::useSilentSink(unsigned sampleRate) {
  music_.setSink(nullptr);
  host_.audio = host_.makeSilentSink(sampleRate);
  host_.audio->open();
}

template <typename First, typename Second>
void Pc::traceNumbers(std::string_view name, First first, Second second) {
  traceFields_ = std::to_string(first);
  traceFields_ += '\t';
  traceFields_ += std::to_string(second);
  host_.trace->event(name, traceFields_);
}

void Pc::drainNoteStarts() {
  NoteOnset onset;
  bool begun = false;
  std::uint64_t lastFrame = 0;
  while (music_.takeNoteStart(onset)) {
    begun = true;
    lastFrame = onset.frame;
    if (!host_.trace) continue;
    traceNumbers("note-start", onset.index, onset.frame);
  }
  if (!begun) return;
  // Screens drawn before the first note of a run began are shown when it is heard.
  const double heard = host_.audio->heardAt(lastFrame);
  const double due = heard >= 0 ? heard : now() + std::max(0.0, host_.audio->outputLatency());
  latestNoteHeardAt_ = due;
  for (int i = 0; i < heldCount_; ++i) {
    HeldScreen& held = heldAt(i);
    if (held.due == kAtNextNoteStart) held.due = due;
  }
}

void Pc::traceSoundEvents() {
  SoundEvent event;
  while (host_.audio->takeSoundEvent(event)) {
    if (!host_.trace) continue;
    traceNumbers(event.kind == SoundEvent::Kind::ClickCut ? "click-cut" : "stream-jump",
                 event.frame, event.frames);
  }
}

void Pc::takeArrivedKeys() {
  KeyStroke key;
  while (!(keysAreData_ && keyboard_.waiting() >= KeyboardBuffer::kMaxWaiting) &&
         host_.keys->poll(key)) {
    keysArrived_ = true;
    if (!keyboard_.push(key)) beep();
  }
}

void Pc::standBySound(bool on) {
  if (on && !music_.idle()) return;
  if (on == soundStandingBy_) return;
  soundStandingBy_ = on;
  host_.audio->standBy(on);
}

void Pc::awaitSound() {
  // Short sleeps: the sink says nothing when it becomes ready.
  constexpr double kWatchSeconds = 0.005;
  const double until = now() + kLongestSoundWait;
  while (!host_.audio->readyToSound() && now() < until) {
    host_.waiter->wait(kWatchSeconds);
    takeArrivedKeys();
  }
}

void Pc::checkPoint() {
  takeArrivedKeys();
  // After a stop the sound sink starts again from where it was: the queue goes on as if
  // started from empty, rather than catching up the stopped time in a burst of notes.
  if (host_.time->takeResumedFromStop()) {
    host_.audio->stop();
    host_.audio->start(music_.speaker());
  }
  host_.audio->pump();
  drainNoteStarts();
  traceSoundEvents();
  music_.runDueEvents();
  if (host_.audio->failed()) replaceFailedSound();
  for (std::string notice = host_.audio->takeNotice(); !notice.empty();
       notice = host_.audio->takeNotice()) {
    host_.display->hostNotice(notice);
  }
  if (text_.takeChanged()) takeScreen();
}

void Pc::takeScreen() {
  // What is drawn is what is heard: a note that began here sounds `latency` seconds later
  // on the device, and a screen taken meanwhile may show it, so that screen waits until
  // then. Later screens (the run timer between beats, keys at a question) show nothing
  // unheard and go out at once. A run that has been queued but not yet begun (its first
  // beat is shown at once when queued) is shown when its first note begins.
  const double due =
      music_.waitingToSound() ? kAtNextNoteStart : std::max(now(), latestNoteHeardAt_);
  // Nothing sounds yet, so nothing older waits to be heard: the new picture replaces them.
  if (due == kAtNextNoteStart) heldCount_ = 0;
  HeldScreen* slot;
  if (heldCount_ < kHeldScreens) {
    slot = &heldAt(heldCount_);
    ++heldCount_;
    slot->due = due;
  } else {
    // Full: the newest held screen takes the newer picture and keeps its moment.
    slot = &heldAt(heldCount_ - 1);
  }
  const ScreenView view = text_.screenView();
  std::copy_n(view.cells, view.rows * view.columns, slot->cells.begin());
  slot->view = view;
  slot->page = text_.visiblePage();
  slot->number = ++screensTaken_;
  // A screen may be shown well after it is taken, after later beat steps: the trace says
  // which picture each flush shows.
  if (host_.trace) host_.trace->event("screen-taken", std::to_string(slot->number));
}

void Pc::presentDue() {
  // A run queued but not yet begun (its first note starts on the sound thread a moment after
  // it is queued): what waits, drawn before the notes were queued too, is shown when it is
  // heard.
  if (music_.waitingToSound()) {
    for (int i = 0; i < heldCount_; ++i) heldAt(i).due = kAtNextNoteStart;
    return;
  }
  // Of the screens that are due, only the newest is shown: one flush, the latest picture.
  const double t = now();
  int latest = -1;
  for (int i = 0; i < heldCount_; ++i) {
    if (heldAt(i).due <= t) latest = i;
  }
  if (latest < 0) return;
  presentedSinceWait_ = true;
  HeldScreen& shown = heldAt(latest);
  shown.view.cells = shown.cells.data();
  host_.display->present(shown.view);
  if (host_.trace) traceNumbers("screen-flush", shown.page, shown.number);
  heldFirst_ = (heldFirst_ + latest + 1) % kHeldScreens;
  heldCount_ -= latest + 1;
}

void Pc::dueIn(double seconds) {
  const double at = now() + std::max(0.0, seconds);
  if (deadline_ < 0 || at < deadline_) deadline_ = at;
}

IdleSleep Pc::idleWait() {
  if (text_.takeChanged()) takeScreen();
  presentDue();
  double until = deadline_;
  deadline_ = -1;
  for (int i = 0; i < heldCount_; ++i) {
    const double due = heldAt(i).due;
    if (due != kAtNextNoteStart && (until < 0 || due < until)) until = due;
  }
  const double start = now();
  for (const double due : {host_.keys->secondsUntilDue(), host_.audio->secondsUntilDue()}) {
    if (due >= 0 && (until < 0 || start + due < until)) until = start + due;
  }
  // Keys that came in during the pass are work to do before sleeping.
  if (keysArrived_) until = start;
  if (host_.trace) host_.trace->flush();
  IdleSleep sleep;
  sleep.slept =
      host_.waiter->wait(until < 0 ? kLongestWait : std::clamp(until - start, 0.0, kLongestWait));
  const double woke = now();
  // Awake from the last wake-up until this sleep began (a slow processor may still have
  // been at work inside the wait).
  sleep.awake = awakeSince_ < 0 ? 0 : std::max(0.0, woke - sleep.slept - awakeSince_);
  awakeSince_ = woke;
  presentedSinceWait_ = false;
  checkPoint();
  keysArrived_ = false;  // those that came now are taken by the caller before it waits again
  return sleep;
}

std::string Pc::inkey() {
  const std::optional<KeyStroke> key = keyboard_.pop();
  if (!key) return {};
  if (key->character != 0) return std::string(1, static_cast<char>(key->character));
  return std::string{'\0', static_cast<char>(key->scan)};
}

void Pc::beep() {
  host_.display->bell();
}

void Pc::endPass() {
  if (text_.takeChanged()) takeScreen();
  if (!presentedSinceWait_) presentDue();
  presentedSinceWait_ = false;
  host_.waiter->onPass();
}

void Pc::trace(std::string_view name, std::string_view fields) {
  if (host_.trace) host_.trace->event(name, fields);
}

void Pc::entryTaken(const TakenAnswers& answers) {
  if (host_.entryRecord) host_.entryRecord->entryTaken(answers);
}

}  // namespace rhythmate
