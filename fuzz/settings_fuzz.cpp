// Any bytes as the settings file, read as the program reads it: nothing may crash, a refusal
// names a line of the text and is printable UTF-8 without a control character, and a text
// that is taken can be edited and read back with the section in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/settings_text.h"
#include "host/stored_settings.h"

namespace {

using namespace rhythmate::host;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SettingsProblem problem;
  const std::optional<SettingsText> parsed = readSettingsText(text, {}, problem);
  if (!parsed) {
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    check(problem.line >= 0 && static_cast<std::size_t>(problem.line) <= lines);
    const std::string line = settingsProblemLine({"/f", "/f/settings"}, problem);
    check(line.rfind("rhythmate: /f/settings", 0) == 0);
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      check(byte >= 0x20 && byte != 0x7F);
    }
    check(printableArgument(line, line.size()) == line);
    return 0;
  }
  presetList(*parsed);
  const std::string edited = withSection(text, *parsed, "fuzz", {{"tempo", "96"}});
  SettingsProblem again;
  const std::optional<SettingsText> reread = readSettingsText(edited, {}, again);
  // The edit adds at most a line end, a blank line and its own short lines.
  if (edited.size() <= kMaxSettingsBytes) {
    check(reread && reread->preset("fuzz") && reread->preset("fuzz")->entries.size() == 1);
  }
  return 0;
}
