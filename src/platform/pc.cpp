#include "platform/pc.h"

namespace rhythmate {
namespace {

// The rate of a silent sink made before the sound has a device to follow.
constexpr unsigned kDefaultSampleRate = 48000;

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
    host_.audio = host_.makeSilentSink(kDefaultSampleRate);
    host_.audio->open();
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
  music_.setSink(nullptr);
  host_.audio = host_.makeSilentSink(music_.sampleRate());
  host_.audio->open();
  music_.setSink(host_.audio.get());
  host_.audio->start(music_.speaker());
  host_.display->hostNotice(why.empty() ? "Sound device lost (" + name + "): playing silently."
                                        : why + "; playing silently.");
}

void Pc::drainNoteStarts() {
  NoteOnset onset;
  while (music_.takeNoteStart(onset)) {
    if (!host_.trace) continue;
    traceFields_ = std::to_string(onset.index);
    traceFields_ += '\t';
    traceFields_ += std::to_string(onset.frame);
    host_.trace->event("note-start", traceFields_);
  }
}

void Pc::checkPoint() {
  KeyStroke key;
  while (!(keysAreData_ && keyboard_.waiting() >= KeyboardBuffer::kMaxWaiting) &&
         host_.keys->poll(key)) {
    if (!keyboard_.push(key)) beep();
  }
  // After a stop the sound sink starts again from where it was: the queue goes on as if
  // started from empty, rather than catching up the stopped time in a burst of notes.
  if (host_.time->takeResumedFromStop()) {
    host_.audio->stop();
    host_.audio->start(music_.speaker());
  }
  drainNoteStarts();
  music_.runDueEvents();
  if (host_.audio->failed()) replaceFailedSound();
  for (std::string notice = host_.audio->takeNotice(); !notice.empty();
       notice = host_.audio->takeNotice()) {
    host_.display->hostNotice(notice);
  }
  if (text_.takeChanged()) {
    host_.display->present(text_.screenView());
    if (host_.trace) host_.trace->event("screen-flush", std::to_string(text_.visiblePage()));
  }
}

void Pc::idleWait() {
  host_.waiter->wait(0.001);
  checkPoint();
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
  host_.waiter->onPass();
}

void Pc::trace(std::string_view name, std::string_view fields) {
  if (host_.trace) host_.trace->event(name, fields);
}

}  // namespace rhythmate
