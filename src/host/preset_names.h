// The names a preset may have: short words that stand in a section header of the settings
// file and on the command line without quoting.
#pragma once

#include <cstddef>
#include <string_view>

namespace rhythmate::host {

inline constexpr std::size_t kMaxPresetName = 32;

// How a good name is made, as the refusal of a bad one says it.
inline constexpr std::string_view kPresetNameRule =
    "a preset name is 1 to 32 letters, digits, '.', '_' or '-', beginning with a letter or "
    "a digit";

// True for 1 to kMaxPresetName ASCII letters, digits, '.', '_' and '-', the first a letter
// or a digit (so that a name is never an option, a hidden file or a path).
constexpr bool isPresetName(std::string_view name) {
  const auto alphanumeric = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  if (name.empty() || name.size() > kMaxPresetName || !alphanumeric(name[0])) return false;
  for (char c : name) {
    if (!alphanumeric(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

}  // namespace rhythmate::host
