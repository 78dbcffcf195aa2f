// Any argument vector (the input split at its NUL bytes, which no argument can hold), read as
// the program reads its command line before anything opens: the parser, then the checks of
// the answers and of a track's keys. Nothing may crash, the parser gives the same verdict
// when it runs again, and every refusal is written as
//   - the parser's: exactly two lines, its own and "Try 'rhythmate --help' for more
//     information.", with exit status 2;
//   - a later check's: exactly one line, with exit status 2;
// where the refusal's own line starts with "rhythmate: " and is valid UTF-8 without a
// control character (C0, DEL or C1), so that nothing in it breaks the line or acts on the
// terminal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "frame/answer_check.h"
#include "host/host_options.h"
#include "host/render/answer_keys.h"
#include "host/render/track_plan.h"

namespace {

using namespace rhythmate;

void check(bool condition) {
  if (!condition) std::abort();
}

// Strict UTF-8 (no overlong forms, no surrogates) whose code points are all text.
bool printableUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    if (length == 0 || pos + length > text.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[pos + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
    pos += length;
  }
  return true;
}

void checkRefusal(std::string_view line, host::RefusedBy by) {
  check(line.rfind("rhythmate: ", 0) == 0);
  check(printableUtf8(line));
  std::ostringstream err;
  check(host::refuse(err, line, by) == 2);
  const std::string expected =
      std::string(line) + '\n' + (by == host::RefusedBy::Parser ? host::tryHelpText() : "");
  check(err.str() == expected);
}

// The checks after the parser, in the order the program makes them.
void checkLater(const host::HostOptions& options) {
  // These print something and exit before any answer is looked at.
  if (options.help || options.version || options.listDevices || options.listPresets) return;
  std::string problem;
  const std::optional<host::DialogAnswers> answers = host::dialogAnswers(options, problem);
  if (!answers) {
    checkRefusal(problem, host::RefusedBy::LaterCheck);
    return;
  }
  const auto typed = [](const std::optional<std::string>& value, const std::string& codes) {
    return value ? std::optional<TypedAnswer>(TypedAnswer{*value, codes}) : std::nullopt;
  };
  int beatCount = 4;
  if (const std::optional<std::string> refusal =
          answerRefusal(typed(options.rhythmAnswer, answers->rhythmCodes),
                        typed(options.tempoAnswer, answers->tempoCodes), beatCount)) {
    checkRefusal(*refusal, host::RefusedBy::LaterCheck);
    return;
  }
  check(beatCount >= 1 && beatCount <= 128);
  if (options.renderPath.empty()) return;
  problem.clear();
  if (!host::planTrack(options, problem)) checkRefusal(problem, host::RefusedBy::LaterCheck);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kMaxArguments = 64;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> arguments;
  for (std::size_t from = 0; from < input.size() && arguments.size() < kMaxArguments;) {
    const std::size_t end = std::min(input.find('\0', from), input.size());
    arguments.push_back(input.substr(from, end - from));
    from = end + 1;
  }
  const host::ParsedOptions parsed = host::parseHostOptions(arguments);
  const host::ParsedOptions again = host::parseHostOptions(arguments);
  check(parsed.error == again.error && parsed.options == again.options);
  if (!parsed.options) {
    checkRefusal(parsed.error, host::RefusedBy::Parser);
    return 0;
  }
  check(parsed.error.empty());
  checkLater(*parsed.options);
  return 0;
}
