/*
 * Feeds parsed music text to the speaker and runs the handler for a low queue. playMusic parses,
 * checks the room and pushes the notes, while the waiting notes and the low-queue state are kept
 * by the speaker. The handler is held here and runs from runDueEvents, on the thread that calls
 * it.
 */
#include "platform/music_queue.h"

#include <string>
#include <utility>

#include "platform/program_error.h"

namespace rhythmate {

void MusicQueue::playMusic(std::string_view mml) {
  // A copy, because a text can parse well and still not fit; state_ then keeps its old tempo and
  // octave.
  MusicState state = state_;
  parsed_.clear();
  parseMusic(mml, state, parsed_);
  // Checked for the whole text before the first push, so a text is queued complete or not at all.
  if (parsed_.size() > speaker_.freeSlots()) {
    throw ProgramError(ErrorNumber::IllegalFunctionCall, Place::NoteQueue,
                       "note queue full: " + std::to_string(queuedNotes()) + " waiting, " +
                           std::to_string(parsed_.size()) + " more");
  }
  for (const MusicNote& note : parsed_) speaker_.push(note);
  if (!parsed_.empty()) speaker_.notifyQueued();
  state_ = state;
}

int MusicQueue::queuedNotes() const {
  return speaker_.waiting();
}

void MusicQueue::armQueueLow(int n, std::function<void()> handler) {
  if (n < 1 || n > 32) {
    throw ProgramError(ErrorNumber::IllegalFunctionCall, Place::NoteQueue,
                       "low-queue threshold " + std::to_string(n) + " outside 1..32");
  }
  handler_ = std::move(handler);
  speaker_.armLow(n);
}

void MusicQueue::queueLowOn() {
  speaker_.setLowState(QueueLowState::On);
}
void MusicQueue::queueLowOff() {
  speaker_.setLowState(QueueLowState::Off);
}
void MusicQueue::queueLowHold() {
  speaker_.setLowState(QueueLowState::Hold);
}

void MusicQueue::stopSound() {
  speaker_.stop();
}

void MusicQueue::runDueEvents() {
  // A handler that reaches a check point itself does not run again inside itself.
  if (handlerRunning_ || speaker_.lowState() != QueueLowState::On) return;
  if (!speaker_.takeDueLow() || !handler_) return;
  // A copy, since the handler may arm a new one.
  const std::function<void()> handler = handler_;
  // The destructor clears the flag even when the handler throws; left set, it would block all
  // later handlers.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(handlerRunning_);
  handler();
}

}  // namespace rhythmate
