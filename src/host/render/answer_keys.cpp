/*
 * Turns answer text from the options into keystrokes and feeds them to the program in place of a
 * typist. keysOfText decodes the UTF-8 and maps each character through the terminal's own decoder;
 * dialogAnswers strings such keys together in the order of the questions. typeInto wraps the
 * ports' key source and waiter, after which poll hands out the queued keys one per round, behind
 * the user's own. Text that cannot be typed is refused whole, with the reason in `problem`.
 */
#include "host/render/answer_keys.h"

#include <cstdint>

#include "host/control_characters.h"
#include "host/terminal/terminal_keys.h"

namespace rhythmate::host {
namespace {

constexpr char kEnter = '\r';

// The next code point of UTF-8 text, or nothing for a malformed sequence.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos) {
  // The caller guarantees pos < text.size(). Unsigned, or bytes from 0x80 up would be negative and
  // match no lead pattern.
  const auto lead = static_cast<unsigned char>(text[pos]);
  int length = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
  // Length 0 is a stray continuation byte or a lead from 0xF8 up; the second test stops a sequence
  // cut off by the end of the text.
  if (length == 0 || pos + length > text.size()) return std::nullopt;
  // The mask keeps the lead's payload bits: for C3 A9 it is 0x1F, leaving 3, and the loop makes (3
  // << 6) | 0x29 = 0xE9.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  // An overlong form or a surrogate is not UTF-8: read leniently, "\xC1\xB1" would be a 'q'.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += static_cast<std::size_t>(length);
  return value;
}

bool appendText(std::vector<KeyStroke>& keys, const char* option, std::string_view text,
                std::string& problem) {
  std::string why;
  const auto typed = keysOfText(text, why);
  if (!typed) {
    problem = std::string("rhythmate: ") + option + ": " + why;
    return false;
  }
  // Reached only once the whole text has decoded, so a refused answer leaves `keys` as it was.
  keys.insert(keys.end(), typed->begin(), typed->end());
  return true;
}

}  // namespace

std::optional<std::vector<KeyStroke>> keysOfText(std::string_view utf8, std::string& problem) {
  std::vector<KeyStroke> keys;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // nextCodePoint moves pos past a well-formed character, so its start is kept for the message,
    // which counts bytes from 1.
    const std::size_t at = pos;
    const std::optional<char32_t> character = nextCodePoint(utf8, pos);
    if (!character) {
      problem = "not UTF-8 text at byte " + std::to_string(at + 1);
      return std::nullopt;
    }
    // Control characters would act as keys (Enter, Backspace, ESC) instead of being text.
    const std::optional<KeyStroke> key = isControlCharacter(*character)
                                             ? std::nullopt
                                             : decodeTerminalKey(TerminalInput{false, *character});
    if (!key) {
      problem = "the character at byte " + std::to_string(at + 1) + " cannot be typed";
      return std::nullopt;
    }
    keys.push_back(*key);
  }
  return keys;
}

std::string charactersOf(std::span<const KeyStroke> keys) {
  std::string codes;
  for (const KeyStroke& key : keys) codes.push_back(static_cast<char>(key.character));
  return codes;
}

KeyStroke keyOfCharacter(char c) {
  const auto code = static_cast<std::uint8_t>(c);
  if (const auto key = decodeTerminalKey(TerminalInput{false, code})) return *key;
  return KeyStroke{code, 0};
}

std::optional<DialogAnswers> dialogAnswers(const HostOptions& options, std::string& problem) {
  DialogAnswers answers;
  const bool anything = options.videoAnswer || options.rhythmAnswer || options.tempoAnswer ||
                        options.accentsAnswer || options.startRun;
  // An empty result means success with nothing to type; nullopt is kept for a refused answer.
  if (!anything) return answers;
  std::vector<KeyStroke>& keys = answers.keys;
  // The video answer is a single key without Enter, while the two lines below each end with one.
  // With --start alone the result is four Enters.
  keys.push_back(keyOfCharacter(options.videoAnswer ? *options.videoAnswer : kEnter));
  if (options.rhythmAnswer) {
    const std::size_t from = keys.size();
    if (!appendText(keys, "--rhythm", *options.rhythmAnswer, problem)) return std::nullopt;
    // Taken before the closing Enter is pushed, so the codes hold only the line's text.
    answers.rhythmCodes = charactersOf(std::span(keys).subspan(from));
  }
  keys.push_back(keyOfCharacter(kEnter));
  if (options.tempoAnswer) {
    const std::size_t from = keys.size();
    if (!appendText(keys, "--tempo", *options.tempoAnswer, problem)) return std::nullopt;
    answers.tempoCodes = charactersOf(std::span(keys).subspan(from));
  }
  keys.push_back(keyOfCharacter(kEnter));
  keys.push_back(keyOfCharacter(!options.accentsAnswer   ? kEnter
                                : *options.accentsAnswer ? 'y'
                                                         : 'n'));
  return answers;
}

AnsweringKeys::AnsweringKeys(std::unique_ptr<KeySource> user, std::span<const KeyStroke> keys)
    : user_(std::move(user)), waiting_(keys.begin(), keys.end()) {}

bool AnsweringKeys::poll(KeyStroke& key) {
  // A user's key leaves typedThisRound_ alone, so it neither uses up nor ends the round.
  if (user_ && user_->poll(key)) return true;
  // One typed key per check point: the check point's next poll ends its round.
  if (typedThisRound_) {
    // Two queued keys, each taken promptly, give true, false, true, false over four polls.
    typedThisRound_ = false;
    return false;
  }
  if (waiting_.empty() || (taken_ && !taken_())) return false;
  key = waiting_.front();
  waiting_.pop_front();
  typedThisRound_ = true;
  return true;
}

AnsweringKeys& typeInto(HostPorts& ports, std::span<const KeyStroke> keys) {
  auto typing = std::make_unique<AnsweringKeys>(std::move(ports.keys), keys);
  // Bound before the move below: the object stays put when its unique_ptr changes hands, so the
  // waiter and the caller can both refer to it while ports.keys owns it.
  AnsweringKeys& answering = *typing;
  ports.keys = std::move(typing);
  ports.waiter = std::make_unique<AnsweringWaiter>(std::move(ports.waiter), answering);
  return answering;
}

void AnsweringKeys::type(std::span<const KeyStroke> keys) {
  waiting_.insert(waiting_.end(), keys.begin(), keys.end());
}

}  // namespace rhythmate::host
