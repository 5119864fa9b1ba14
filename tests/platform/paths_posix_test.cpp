/*
 * Checks which folders eng::Paths chooses on a POSIX system and how it reports the ones it cannot
 * find or use. Tests that read environment variables pin them with EnvGuard, so the results do not
 * depend on the machine's own settings. The file tests share a fixture that gives each test a
 * fresh scratch folder and a log of error messages. They build a small tree, ask Paths about it,
 * then compare both the answer and the number of messages logged.
 */
#include "engine/platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "platform/test_support.h"

namespace fs = std::filesystem;
using eng::Paths;
using testing_support::ErrorLog;
using testing_support::readText;
using testing_support::ScratchDir;
using testing_support::writeText;

namespace {

// Sets or clears an environment variable for one scope.
class EnvGuard {
 public:
  // Copies the old value before changing the variable, because setenv may invalidate the pointer
  // getenv returned. An empty value and nullopt differ: the first sets the variable to an empty
  // string, the second removes it.
  EnvGuard(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~EnvGuard() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the callers here pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PathsTest, DefaultWritableDirFollowsXdgThenHome) {
  struct Case {
    std::optional<std::string> xdg;
    std::string expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/data/xdg/garagepals/"},
      {"/data/xdg/", "/data/xdg/garagepals/"},
      {"", "/home/kid/.local/share/garagepals/"},                 // empty: ignored
      {"relative/dir", "/home/kid/.local/share/garagepals/"},     // relative: ignored, as XDG says
      {std::nullopt, "/home/kid/.local/share/garagepals/"},
  };
  EnvGuard home("HOME", "/home/kid");
  for (const auto& c : cases) {
    // Made inside the loop, so each case's value is undone before the next one is set; HOME stays
    // fixed around them and gives the fallback a known path.
    EnvGuard xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(Paths::defaultWritableDir(), c.expected) << c.xdg.value_or("(unset)");
  }
}

class PathsTreeTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  ErrorLog errors;
  void makeFile(const std::string& rel) {
    fs::create_directories(fs::path(dir / rel).parent_path());
    writeText(dir / rel, "x");
  }
};

TEST_F(PathsTreeTest, AssetDirIsFoundInTheBuildTreeThenTheInstallTree) {
  makeFile("build/garagepals");
  fs::create_directories(dir / "build/assets");
  makeFile("prefix/bin/garagepals");
  fs::create_directories(dir / "prefix/share/garagepals/assets");
  makeFile("bare/bin/garagepals");
  fs::create_symlink(dir / "build/garagepals", dir / "launcher");

  // fs::path equality counts a trailing slash, so this also requires the result to end in one.
  EXPECT_EQ(fs::path(Paths::findAssetDir(dir / "build/garagepals")), fs::path(dir / "build/assets/"));
  // Both sides are resolved first, so a result that climbs from bin through ../share still matches
  // the plain path.
  EXPECT_EQ(fs::weakly_canonical(Paths::findAssetDir(dir / "prefix/bin/garagepals")),
            fs::weakly_canonical(dir / "prefix/share/garagepals/assets"));
  // A symlinked launcher finds the assets of the tree it points into.
  EXPECT_EQ(fs::path(Paths::findAssetDir(dir / "launcher")), fs::path(dir / "build/assets/"));
  EXPECT_EQ(errors.count(), 0u) << errors.joined();

  // Nothing there: one message naming both places; no path of the build is compiled in.
  EXPECT_EQ(Paths::findAssetDir(dir / "bare/bin/garagepals"), dir / "bare/bin/assets/");
  // ASSERT ends the test here if nothing was logged, since reading messages[0] would then be out
  // of range.
  ASSERT_EQ(errors.count(), 1u);
  EXPECT_NE(errors.messages[0].find(dir / "bare/bin/assets"), std::string::npos) << errors.messages[0];
  EXPECT_NE(errors.messages[0].find("../share/garagepals/assets"), std::string::npos) << errors.messages[0];
}

TEST_F(PathsTreeTest, NamesResolveInsideTheAssetDirAndDirectoriesKeepATrailingSlash) {
  Paths paths(dir / "assets", dir / "save");
  EXPECT_EQ(paths.fullPathForFilename("Tap.mp3"), dir / "assets/Tap.mp3");
  EXPECT_EQ(paths.fullPathForFilename("/abs/Photo_Car.png"), "/abs/Photo_Car.png");
  EXPECT_EQ(paths.writablePath(), dir / "save/");
  Paths slashed(dir / "assets/", dir / "save/");
  EXPECT_EQ(slashed.writablePath(), dir / "save/");
  EXPECT_EQ(slashed.fullPathForFilename("Tap.mp3"), dir / "assets/Tap.mp3");
}

TEST_F(PathsTreeTest, WritableDirIsCreatedOnFirstUse) {
  Paths paths(dir / "assets", dir / "deep/er/save");
  EXPECT_FALSE(fs::exists(dir / "deep"));
  EXPECT_TRUE(paths.prepareWritableDir());
  EXPECT_TRUE(fs::is_directory(dir / "deep/er/save"));
  EXPECT_TRUE(fs::is_empty(dir / "deep/er/save"));  // the write probe cleans up after itself
  EXPECT_TRUE(paths.writeFile("Photo_Car.png", "png bytes"));
  EXPECT_EQ(readText(dir / "deep/er/save/Photo_Car.png"), "png bytes");
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
}

TEST_F(PathsTreeTest, UnusableWritableDirLogsOnceNamingItAndSavesFailSoftly) {
  writeText(dir / "plain", "a regular file");
  Paths paths(dir / "assets", dir / "plain/save");
  // Called twice to show that the failure is reported once: both calls return false, but the log
  // holds a single message. The failed save further down adds its own, which names the file.
  EXPECT_FALSE(paths.prepareWritableDir());
  EXPECT_FALSE(paths.prepareWritableDir());
  ASSERT_EQ(errors.count(), 1u);
  EXPECT_NE(errors.messages[0].find(dir / "plain/save/"), std::string::npos) << errors.messages[0];
  EXPECT_NE(errors.messages[0].find("Not a directory"), std::string::npos) << errors.messages[0];

  EXPECT_FALSE(paths.writeFile("Photo_Car.png", "png"));
  EXPECT_EQ(errors.count(), 2u);
  EXPECT_NE(errors.messages[1].find("Photo_Car.png"), std::string::npos);
}

TEST_F(PathsTreeTest, ReadFileGivesTheBytesAndRefusesMissingFilesAndDirectoriesWithOneMessage) {
  // The length is explicit because the data has a NUL inside: 1 + 3 + 1 + 2 = 7 bytes. Without it
  // the string would end after the fourth byte, and a reader that stops at NUL would go unnoticed.
  const std::string bytes("\x89PNG\0\r\n", 7);
  fs::create_directories(dir / "assets/folder");
  writeText(dir / "assets/picture.png", bytes);
  Paths paths(dir / "assets", dir / "save");

  auto data = paths.readFile("picture.png");
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string(data->begin(), data->end()), bytes);
  EXPECT_TRUE(paths.fileExists("picture.png"));
  EXPECT_TRUE(paths.fileExists(dir / "assets/picture.png"));
  EXPECT_FALSE(paths.fileExists("folder"));
  EXPECT_FALSE(paths.fileExists("missing.png"));
  EXPECT_EQ(errors.count(), 0u);

  struct Case {
    std::string name;
    std::string mention;
  };
  const Case refused[] = {{"missing.png", "No such file"}, {"folder", "directory"}};
  for (const auto& c : refused) {
    errors.messages.clear();
    EXPECT_FALSE(paths.readFile(c.name)) << c.name;
    ASSERT_EQ(errors.count(), 1u) << c.name;
    EXPECT_NE(errors.messages[0].find(dir / "assets/" + c.name), std::string::npos) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find(c.mention), std::string::npos) << errors.messages[0];
  }
}

}  // namespace

namespace {

TEST(PathsTest, DefaultConfigDirFollowsXdgThenHome) {
  EnvGuard home("HOME", "/home/kid");
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {"/conf", "/conf/garagepals/"},
      {"", "/home/kid/.config/garagepals/"},
      {"relative", "/home/kid/.config/garagepals/"},
      {std::nullopt, "/home/kid/.config/garagepals/"},
  };
  for (const auto& [xdg, expected] : cases) {
    EnvGuard config("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(Paths::defaultConfigDir(), expected) << xdg.value_or("(unset)");
  }
}

TEST(PathsTest, PicturesFolderIsTheOneUserDirsNames) {
  ScratchDir dir;
  // Home points at the scratch folder and XDG_CONFIG_HOME is cleared, so the file is looked up
  // under .config there. XDG_PICTURES_DIR is cleared too, because a value from outside could
  // change the answer.
  EnvGuard home("HOME", dir.path());
  EnvGuard config("XDG_CONFIG_HOME", std::nullopt);
  EnvGuard env("XDG_PICTURES_DIR", std::nullopt);
  fs::create_directories(dir / ".config");
  struct Case {
    const char* file;  // nullptr: no user-dirs.dirs
    std::string expected;
  } cases[] = {
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       dir / "Bilder/"},
      {"XDG_PICTURES_DIR=\"/srv/pictures\"\n", "/srv/pictures/"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", dir.path() + "/"},
      {"XDG_PICTURES_DIR=\"relative/dir\"\n", dir.path() + "/"},  // not a form the file may hold
      {"XDG_PICTURES_DIR=$HOME/NoQuotes\n", dir.path() + "/"},
      {nullptr, dir.path() + "/"},  // as xdg-user-dir: the home folder
  };
  for (const auto& c : cases) {
    // Removed on each pass so that the nullptr case does not read the previous case's file. On the
    // first pass there is nothing to remove, which fs::remove reports without throwing.
    fs::remove(dir / ".config/user-dirs.dirs");
    if (c.file) writeText(dir / ".config/user-dirs.dirs", c.file);
    EXPECT_EQ(Paths::userPicturesDir(), c.expected) << (c.file ? c.file : "(no file)");
  }
  // Nested inside the earlier guard for the same variable. Destructors run in reverse order, so
  // this one goes back to unset and the outer one then restores the value from before the test.
  EnvGuard fromEnv("XDG_PICTURES_DIR", "/media/pics");
  EXPECT_EQ(Paths::userPicturesDir(), "/media/pics/");
}

TEST(PathsTest, SystemConfigFilesAreLookedUpThroughXdgConfigDirs) {
  ScratchDir dir;
  fs::create_directories(dir / "b/gp");
  writeText(dir / "b/gp/x.conf", "x");
  // Folder a does not exist, so the search has to go on to b, whose trailing slash must not show
  // up doubled in the result.
  EnvGuard dirs("XDG_CONFIG_DIRS", (dir / "a") + ":" + (dir / "b") + "/");
  EXPECT_EQ(Paths::findSystemConfigFile("gp/x.conf"), dir / "b/gp/x.conf");
  EXPECT_EQ(Paths::findSystemConfigFile("gp/none.conf"), "");
}

}  // namespace
