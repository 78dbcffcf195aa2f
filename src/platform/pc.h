// The emulated PC: text adapter, keyboard buffer, note queue and clock, on top of a host.
// Everything the program sees goes through this object.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/keyboard_buffer.h"
#include "platform/music_queue.h"
#include "platform/ports.h"
#include "platform/text_adapter.h"

namespace rhythmate {

class Pc {
 public:
  // Starts the host's audio sink pulling the speaker (opening it first; a sink that cannot be
  // opened is replaced by the silent one, with a host notice).
  Pc(HostPorts& host, AdapterKind kind);
  // Stops the audio sink: it must not pull a speaker that is gone.
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  TextAdapter& text() { return text_; }
  const TextAdapter& text() const { return text_; }
  KeyboardBuffer& keyboard() { return keyboard_; }
  const KeyboardBuffer& keyboard() const { return keyboard_; }
  MusicQueue& music() { return music_; }
  const MusicQueue& music() const { return music_; }
  Clock& clock() { return clock_; }

  // A check point: after a stop of the program the sound sink is started again; keys that
  // arrived go into the keyboard buffer (a full buffer drops the key
  // with a beep; while keys are data they wait at the host instead), a due low-queue handler runs,
  // a failed sound device is replaced by the silent one, what the sink says about the sound
  // becomes a host notice, and the shown page goes to the display when it changed.
  void checkPoint();
  // An idle moment: waits at most about a millisecond, waking early for a key or a note
  // that begins; then a check point.
  void idleWait();
  // One key read without waiting: "" when none, one character, or "\0" + scan code.
  std::string inkey();
  void beep();
  // The end of a main-loop pass (a simulated host charges the cost of a pass here).
  void endPass();
  // One trace line from the program (the beat engine's steps), when a trace is kept.
  void trace(std::string_view name, std::string_view fields);

  // While one lives, keys are data (line input waits): the host keeps the keys that find no
  // room in the keyboard buffer, none is dropped.
  class KeysAsData {
   public:
    explicit KeysAsData(Pc& pc) : pc_(pc), before_(pc.keysAreData_) { pc_.keysAreData_ = true; }
    ~KeysAsData() { pc_.keysAreData_ = before_; }
    KeysAsData(const KeysAsData&) = delete;
    KeysAsData& operator=(const KeysAsData&) = delete;

   private:
    Pc& pc_;
    bool before_;
  };

 private:
  void startSound();
  void replaceFailedSound();
  void drainNoteStarts();

  HostPorts& host_;
  TextAdapter text_;
  KeyboardBuffer keyboard_;
  MusicQueue music_;
  Clock clock_;
  std::string traceFields_;
  bool keysAreData_ = false;
};

}  // namespace rhythmate
