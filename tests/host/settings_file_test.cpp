// Where the settings file is, how it is read, and its replacement: whole or not at all,
// never through a link, and never over a file a kill interrupted.
#include "host/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rhythmate::host {
namespace {

namespace fs = std::filesystem;

// Gives each test its own root under the system's temporary directory and a settings place inside
// it. Setup only works the place out: neither the configuration folder nor the program's folder
// exists yet, so a test creates what it needs or lets an edit do so. The tests then run reads and
// edits against that place and compare the outcome with what the helpers see on disk directly, so
// the code under test is not its own witness.
class SettingsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in this buffer, so it must be writable, and the root is taken
    // from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "rhythmate-settings.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::string problem;
    // HOME is passed as null, so the place can only come from the temporary root, not from the
    // real settings of whoever runs the tests.
    place_ = *settingsPlace((root_ / "config").c_str(), nullptr, problem);
  }
  void TearDown() override {
    std::error_code ignored;
    // One test takes every permission off this folder; without giving them back, an ordinary user
    // could not empty it and the root would stay behind. The error is ignored because some tests
    // never make the folder.
    fs::permissions(root_ / "config" / "rhythmate", fs::perms::owner_all, ignored);
    fs::remove_all(root_, ignored);
  }

  // A file that cannot be opened gives empty text, so a match with non-empty text also shows that
  // the file exists.
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void writeFile(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // An edit that puts `text` in place of whatever was there.
  static SettingsEdit replaceBy(std::string text) {
    // The text is captured by value, since the returned edit outlives the parameter.
    return [text](const std::optional<std::string>&, std::string&) {
      return std::optional<std::string>(text);
    };
  }

  fs::path root_;
  SettingsPlace place_;
};

TEST(SettingsPlace, FollowsTheConfigurationFolderRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* path;  // null: no place
  };
  // XDG_CONFIG_HOME counts only when absolute; otherwise HOME with .config is used, under the same
  // condition. Trailing slashes are dropped, so "/x/conf//" gives "/x/conf/rhythmate/settings" and
  // "/" gives a single leading slash.
  const Case cases[] = {
      {"/x/conf", "/home/u", "/x/conf/rhythmate/settings"},
      {"/x/conf//", nullptr, "/x/conf/rhythmate/settings"},
      {"relative/conf", "/home/u", "/home/u/.config/rhythmate/settings"},  // ignored
      {"", "/home/u/", "/home/u/.config/rhythmate/settings"},
      {nullptr, "/home/u", "/home/u/.config/rhythmate/settings"},
      {"/", nullptr, "/rhythmate/settings"},
      {nullptr, "relative", nullptr},
      {nullptr, "", nullptr},
      {"conf", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    std::string problem;
    const std::optional<SettingsPlace> place = settingsPlace(c.xdg, c.home, problem);
    if (!c.path) {
      EXPECT_FALSE(place);
      EXPECT_NE(problem.find("neither XDG_CONFIG_HOME nor HOME"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(place) << problem;
    EXPECT_EQ(place->path, c.path);
    EXPECT_EQ(place->folder + "/settings", place->path);
  }
}

TEST_F(SettingsFolder, AMissingFileOrFolderIsMissingAndTheEditMakesThem) {
  std::string text;
  std::string problem;
  EXPECT_EQ(readSettingsFile(place_, text, problem), SettingsRead::Missing);
  bool sawNothing = false;
  const SettingsEdit edit = [&](const std::optional<std::string>& old, std::string&) {
    // An absent file reaches the edit as an empty optional, which differs from a file holding
    // empty text.
    sawNothing = !old;
    return std::optional<std::string>("[last session]\n");
  };
  ASSERT_TRUE(editSettingsFile(place_, edit, problem)) << problem;
  EXPECT_TRUE(sawNothing);
  // Exactly the owner's three bits: group and others get nothing.
  EXPECT_EQ((fs::status(place_.folder).permissions() & fs::perms::all), fs::perms::owner_all);
  ASSERT_EQ(readSettingsFile(place_, text, problem), SettingsRead::Read) << problem;
  EXPECT_EQ(text, "[last session]\n");
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(place_.folder), fs::directory_iterator()), 1);
}

TEST_F(SettingsFolder, AnEditThatRefusesLeavesTheFileAsItWas) {
  fs::create_directories(place_.folder);
  writeFile(place_.path, "[preset a]\nbroken\n");
  std::string problem;
  // An edit refuses by returning an empty optional; the reason it gives comes back unchanged as
  // the problem.
  const SettingsEdit refuse = [](const std::optional<std::string>& old, std::string& why) {
    EXPECT_EQ(old, "[preset a]\nbroken\n");
    why = "rhythmate: damaged";
    return std::optional<std::string>();
  };
  EXPECT_FALSE(editSettingsFile(place_, refuse, problem));
  EXPECT_EQ(problem, "rhythmate: damaged");
  EXPECT_EQ(contents(place_.path), "[preset a]\nbroken\n");
}

TEST_F(SettingsFolder, AKillBetweenTheWriteAndTheRenameLeavesTheOldFile) {
  std::string problem;
  ASSERT_TRUE(editSettingsFile(place_, replaceBy("old\n"), problem)) << problem;
  // SIGKILL cannot be caught, so the edit that dies needs a process of its own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string ignored;
    // The last argument is called after the new text is written and before the rename, so the kill
    // lands exactly between them.
    editSettingsFile(place_, replaceBy("new\n"), ignored, [] { raise(SIGKILL); });
    _exit(0);  // not reached when the kill came
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child that exited normally would mean the callback never ran and the checks below proved
  // nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(contents(place_.path), "old\n");
  // The kill came once the new text was whole in the temporary file.
  const fs::path temporary = fs::path(place_.folder) / ("settings.new-" + std::to_string(child));
  // The temporary file's name ends in the writer's process id, here the child's.
  EXPECT_EQ(contents(temporary), "new\n");
  // The next edit goes through and takes away what the killed one left.
  ASSERT_TRUE(editSettingsFile(place_, replaceBy("newer\n"), problem)) << problem;
  EXPECT_EQ(contents(place_.path), "newer\n");
  EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(SettingsFolder, ALinkIsNeitherFollowedNorReplaced) {
  fs::create_directories(place_.folder);
  const fs::path target = root_ / "elsewhere";
  writeFile(target, "precious\n");
  fs::create_symlink(target, place_.path);
  std::string text;
  std::string problem;
  EXPECT_EQ(readSettingsFile(place_, text, problem), SettingsRead::Failed);
  EXPECT_NE(problem.find("settings: is a symbolic link"), std::string::npos) << problem;
  // Cleared so that the next check cannot pass on the message left by the read.
  problem.clear();
  EXPECT_FALSE(editSettingsFile(place_, replaceBy("overwritten\n"), problem));
  EXPECT_NE(problem.find("is a symbolic link"), std::string::npos) << problem;
  EXPECT_EQ(contents(target), "precious\n");
  EXPECT_TRUE(fs::is_symlink(place_.path));

  // The program's folder planted as a link to another folder.
  fs::remove(place_.path);
  // This removes only an empty folder, so the link inside had to go first; the name must be free
  // before a link can take it.
  fs::remove(place_.folder);
  fs::create_directories(root_ / "other");
  writeFile(root_ / "other" / "settings", "precious\n");
  fs::create_directory_symlink(root_ / "other", place_.folder);
  EXPECT_EQ(readSettingsFile(place_, text, problem), SettingsRead::Failed);
  // The message now names the folder, where the earlier one named the settings file.
  EXPECT_NE(problem.find("rhythmate: is a symbolic link"), std::string::npos) << problem;
  EXPECT_FALSE(editSettingsFile(place_, replaceBy("overwritten\n"), problem));
  EXPECT_EQ(contents(root_ / "other" / "settings"), "precious\n");
}

TEST_F(SettingsFolder, WhatCannotBeReadIsOneLineNamingIt) {
  std::string text;
  std::string problem;
  // The program's folder is a file.
  fs::create_directories(fs::path(place_.folder).parent_path());
  writeFile(place_.folder, "");
  EXPECT_EQ(readSettingsFile(place_, text, problem), SettingsRead::Failed);
  EXPECT_NE(problem.find(place_.folder + ": is not a folder"), std::string::npos) << problem;
  EXPECT_FALSE(editSettingsFile(place_, replaceBy("x\n"), problem));
  fs::remove(place_.folder);

  // The settings file is a folder, or a named pipe that would never end.
  fs::create_directories(place_.path);
  EXPECT_EQ(readSettingsFile(place_, text, problem), SettingsRead::Failed);
  EXPECT_NE(problem.find("settings: is not a regular file"), std::string::npos) << problem;
  fs::remove(place_.path);
  // Opening a pipe for reading normally waits for a writer, and none ever comes here: a reader
  // that did so would hang the test.
  ASSERT_EQ(mkfifo(place_.path.c_str(), 0600), 0);
  EXPECT_EQ(readSettingsFile(place_, text, problem), SettingsRead::Failed);
  EXPECT_NE(problem.find("is not a regular file"), std::string::npos) << problem;
  // With the pipe still there, the write below would wait for a reader instead of making a regular
  // file.
  fs::remove(place_.path);

  // A folder that cannot be read (root reads every folder: nothing to see then).
  if (geteuid() != 0) {
    // Written while the folder still allows it; the next line shuts out the test as well.
    writeFile(place_.path, "[last session]\n");
    fs::permissions(place_.folder, fs::perms::none);
    EXPECT_EQ(readSettingsFile(place_, text, problem), SettingsRead::Failed);
    EXPECT_NE(problem.find("Permission denied"), std::string::npos) << problem;
    EXPECT_FALSE(editSettingsFile(place_, replaceBy("x\n"), problem));
  }
  // The last failure's message has no control characters, so no line break either. The cast keeps
  // bytes above 0x7F from counting as negative where char is signed.
  for (char c : problem) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
}

TEST_F(SettingsFolder, AFileLargerThanTheLimitIsReadOnlyAsFarAsTellsSo) {
  fs::create_directories(place_.folder);
  writeFile(place_.path, std::string(1 << 20, '#'));
  std::string text;
  std::string problem;
  ASSERT_EQ(readSettingsFile(place_, text, problem), SettingsRead::Read);
  // Of 1,048,576 bytes only 65,537 are read: the limit of 65,536 and one more, which tells a file
  // that is too large from one that just fits. The result is still Read, so the caller has to look
  // at the size.
  EXPECT_EQ(text.size(), 64u * 1024 + 1);
}

}  // namespace
}  // namespace rhythmate::host
