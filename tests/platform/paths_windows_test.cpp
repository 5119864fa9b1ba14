// Where the game's folders are on Windows: settings in %APPDATA%, photos in %LOCALAPPDATA%, the
// defaults file in %PROGRAMDATA%, pictures in the Pictures known folder, assets next to the
// executable; every path with '/' between folders, whatever the system gave.

#include "engine/platform/paths.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/test_support.h"

using eng::Paths;
using testing_support::ScratchDir;
using testing_support::writeText;

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope, and puts the old value back after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    testing_support::setEnv(name, value ? value->c_str() : nullptr);
  }
  ~ScopedEnv() { testing_support::setEnv(name_, old_ ? old_->c_str() : nullptr); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowsPathsTest, SettingsAndPhotosFollowAppDataAndLocalAppDataWithTheSystemsSeparatorsTurned) {
  struct Case {
    const char* variable;
    std::string (*folder)();
  } cases[] = {{"APPDATA", Paths::defaultConfigDir}, {"LOCALAPPDATA", Paths::defaultWritableDir}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    {
      ScopedEnv env(c.variable, "D:\\Users\\Zoë\\AppData");
      EXPECT_EQ(c.folder(), "D:/Users/Zoë/AppData/GaragePals/");
    }
    {
      // A relative value is not a place: the known folder is.
      ScopedEnv env(c.variable, "relative\\AppData");
      std::string known = c.folder();
      EXPECT_TRUE(Paths::isAbsolute(known)) << known;
      EXPECT_EQ(known.find('\\'), std::string::npos) << known;
      EXPECT_TRUE(known.ends_with("/GaragePals/")) << known;
    }
  }
}

TEST(WindowsPathsTest, TheDefaultsFileIsLookedForInProgramDataUnderTheGamesOwnFolder) {
  ScratchDir dir;
  ScopedEnv env("PROGRAMDATA", dir.path());
  EXPECT_EQ(Paths::findSystemConfigFile("garagepals/garagepals.conf"), "");
  // What --check-config says then names the Windows place, not the XDG folders.
  EXPECT_EQ(Paths::systemConfigNotFound("garagepals/garagepals.conf"),
            "there is no " + (dir / "GaragePals/garagepals.conf"));
  fs::create_directories(dir / "GaragePals");
  writeText(dir / "GaragePals/garagepals.conf", "kiosk = true\n");
  EXPECT_EQ(Paths::findSystemConfigFile("garagepals/garagepals.conf"), dir / "GaragePals/garagepals.conf");
}

TEST(WindowsPathsTest, PicturesAndTheExecutableAreFullPathsWithForwardSlashes) {
  for (const std::string& p : {Paths::userPicturesDir(), Paths::executablePath("argv0")}) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(Paths::isAbsolute(p));
    EXPECT_EQ(p.find('\\'), std::string::npos);
  }
  EXPECT_TRUE(Paths::userPicturesDir().ends_with("/"));
  EXPECT_TRUE(Paths::executablePath("argv0").ends_with(".exe"));
}

TEST(WindowsPathsTest, FullPathsAreThoseWithADriveOrAShare) {
  const std::pair<const char*, bool> cases[] = {
      {"C:/Games/assets", true}, {"c:\\games", true},    {"//server/share/x", true}, {"\\\\server\\share", true},
      {"/games", false},         {"C:games", false},     {"assets/Tap.mp3", false},  {"", false},
  };
  for (const auto& [path, full] : cases) EXPECT_EQ(Paths::isAbsolute(path), full) << path;
  Paths paths("C:/Games/Garage Pals/assets", "C:\\Users\\kid\\save");
  EXPECT_EQ(paths.fullPathForFilename("Tap.mp3"), "C:/Games/Garage Pals/assets/Tap.mp3");
  EXPECT_EQ(paths.fullPathForFilename("D:/photos/Photo_Car.png"), "D:/photos/Photo_Car.png");
  EXPECT_EQ(paths.writablePath(), "C:/Users/kid/save/");
}

TEST(WindowsPathsTest, TheAssetsAreFoundNextToTheExecutable) {
  ScratchDir dir;
  fs::create_directories(dir / "Garage Pals/assets");
  writeText(dir / "Garage Pals/garagepals.exe", "MZ");
  EXPECT_EQ(Paths::findAssetDir(dir / "Garage Pals/garagepals.exe", "assets"), dir / "Garage Pals/assets/");
}

}  // namespace
