// Where the settings file lives and how it is read and replaced: one small file in the
// program's folder of the user's configuration folder, replaced whole through a temporary
// file in the same folder (written, flushed to the disk, then renamed over the old one), so a
// crash or a kill at any moment leaves either the old file or the new one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rhythmate::host {

struct SettingsPlace {
  std::string folder;  // $XDG_CONFIG_HOME/rhythmate, or ~/.config/rhythmate
  std::string path;    // folder + "/settings"
};

// The place from the variables (null: unset): XDG_CONFIG_HOME when it is an absolute path,
// else HOME's .config when HOME is one; nothing, and why in `problem`, when neither is.
std::optional<SettingsPlace> settingsPlace(const char* xdgConfigHome, const char* home,
                                           std::string& problem);
// The same, from the environment.
std::optional<SettingsPlace> settingsPlace(std::string& problem);

enum class SettingsRead { Read, Missing, Failed };
// Reads the file whole. A file or folder that is a symbolic link, or a file that is not a
// regular one or larger than the settings' limit, is Failed with one line in `problem`.
SettingsRead readSettingsFile(const SettingsPlace& place, std::string& text, std::string& problem);

// Makes the new text from the old (nothing when the file is missing), or refuses with a line
// in `problem`.
using SettingsEdit = std::function<std::optional<std::string>(const std::optional<std::string>& old,
                                                              std::string& problem)>;

// Replaces the file with what `edit` makes of it, under a lock that keeps two instances of
// the program from editing it at once (and so lets it take away the temporary files of a
// writer killed before its rename); creates the folders (mode 0700) when missing. False,
// with one line in `problem`, when anything fails: the old file then stays as it was.
// `beforeRename`, for tests, runs once the temporary file is written and flushed.
bool editSettingsFile(const SettingsPlace& place, const SettingsEdit& edit, std::string& problem,
                      const std::function<void()>& beforeRename = {});

}  // namespace rhythmate::host
