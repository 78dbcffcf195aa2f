// Answers typed for the user: the start-up questions answered from the options, and keys
// typed into the running program, each key as the terminal would have delivered it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_options.h"
#include "platform/ports.h"

namespace rhythmate::host {

// The keystrokes of a text typed at the terminal (UTF-8), or nothing when a character cannot
// be typed; `problem` then says which.
std::optional<std::vector<KeyStroke>> keysOfText(std::string_view utf8, std::string& problem);

// The characters (CP437 codes) that typed keys put into an answer line.
std::string charactersOf(std::span<const KeyStroke> keys);

// The keys that answer the start-up questions: the video type, the rhythm line, the tempo
// line and the accent key. Once any answer or --start is given, a question without its
// option is answered with Enter, its default. Empty when the options answer nothing.
struct DialogAnswers {
  std::vector<KeyStroke> keys;
  std::string rhythmCodes;  // the rhythm line as typed, when --rhythm gave one
  std::string tempoCodes;   // the tempo line as typed, when --tempo gave one
};
// Nothing (and one line in `problem`) when an answer holds a character that cannot be typed.
std::optional<DialogAnswers> dialogAnswers(const HostOptions& options, std::string& problem);

// A key source that types keys into the program as a quick typist would: a key only once the
// program has taken the one before, and at most one per check point. Keys from the
// underlying source (the user's own, Ctrl+C among them) go first.
class AnsweringKeys : public KeySource {
 public:
  AnsweringKeys(std::unique_ptr<KeySource> user, std::span<const KeyStroke> keys);

  bool poll(KeyStroke& key) override;
  // The underlying source's own deadlines (a lone ESC, a notice to end) still wake the wait.
  double secondsUntilDue() const override { return user_ ? user_->secondsUntilDue() : -1; }
  // Tells when the program has taken the keys typed so far (its keyboard buffer is empty).
  // Set once the PC exists; until then a key is typed at every check point.
  void setTaken(std::function<bool()> taken) { taken_ = std::move(taken); }
  // Types more keys after those still waiting. Called on the program's thread.
  void type(std::span<const KeyStroke> keys);
  // Nothing more waits to be typed.
  bool done() const { return waiting_.empty(); }
  // A key waits to be typed and the program has taken the one before.
  bool ready() const { return !waiting_.empty() && (!taken_ || taken_()); }

 private:
  std::unique_ptr<KeySource> user_;
  std::deque<KeyStroke> waiting_;
  std::function<bool()> taken_;
  bool typedThisRound_ = false;
};

// The waiter of a host that types keys: a wait returns at once while a key is ready to be
// typed, since the host's own waiter cannot see those keys coming.
class AnsweringWaiter : public Waiter {
 public:
  AnsweringWaiter(std::unique_ptr<Waiter> inner, const AnsweringKeys& keys)
      : inner_(std::move(inner)), keys_(keys) {}
  double wait(double maxSeconds) override { return keys_.ready() ? 0 : inner_->wait(maxSeconds); }
  void wake() override { inner_->wake(); }
  void onPass() override { inner_->onPass(); }

 private:
  std::unique_ptr<Waiter> inner_;
  const AnsweringKeys& keys_;
};

// Puts an answering key source (typing these keys) and its waiter into the host's ports,
// before the PC is made; the keys stay owned by the ports.
AnsweringKeys& typeInto(HostPorts& ports, std::span<const KeyStroke> keys);

// The keystroke of one character as typed (13: Enter, 27: ESC).
KeyStroke keyOfCharacter(char c);

}  // namespace rhythmate::host
