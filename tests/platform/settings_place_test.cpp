// Where the settings live: in the config folder when the engine is given one, with a settings
// file from the old place (the data folder) moved there once and nothing lost; in the save folder
// otherwise, as always.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/platform/settings_store.h"
#include "platform/test_support.h"

namespace fs = std::filesystem;
using testing_support::ErrorLog;
using testing_support::readText;
using testing_support::ScratchDir;
using testing_support::writeText;

namespace {

eng::EngineOptions optionsFor(const ScratchDir& dir, bool withConfig) {
  eng::EngineOptions o;
  o.assetDir = dir / "assets";
  o.writableDir = dir / "data";
  if (withConfig) o.configDir = dir / "config";
  return o;
}

TEST(SettingsPlace, AnOldSettingsFileIsMovedOnceWithEverythingInIt) {
  ScratchDir dir;
  fs::create_directories(dir / "data");
  writeText(dir / "data/settings.ini", eng::SettingsStore::render({{"isMusicOn", false}, {"best", 12}}));
  const std::string before = readText(dir / "data/settings.ini");
  ErrorLog errors;
  {
    eng::Engine engine(optionsFor(dir, true));
    EXPECT_EQ(engine.settings().filePath(), dir / "config/settings.ini");
    EXPECT_FALSE(engine.settings().getBool("isMusicOn"));
    EXPECT_EQ(engine.settings().getInt("best"), 12);
    engine.settings().setInt("best", 13);
  }
  EXPECT_FALSE(fs::exists(dir / "data/settings.ini"));
  EXPECT_EQ(errors.count(), 0u) << errors.joined();

  // Once: a file that turns up in the old place later does not replace the one in the new.
  writeText(dir / "data/settings.ini", before);
  {
    eng::Engine engine(optionsFor(dir, true));
    EXPECT_EQ(engine.settings().getInt("best"), 13);
  }
  EXPECT_EQ(readText(dir / "data/settings.ini"), before);
}

TEST(SettingsPlace, WithoutAConfigFolderTheSettingsStayInTheSaveFolder) {
  ScratchDir dir;
  eng::Engine engine(optionsFor(dir, false));
  EXPECT_EQ(engine.settings().filePath(), dir / "data/settings.ini");
  engine.settings().setBool("isSoundOn", true);
  EXPECT_TRUE(fs::exists(dir / "data/settings.ini"));
  EXPECT_FALSE(fs::exists(dir / "config"));
}

TEST(SettingsPlace, AConfigFolderThatCannotBeMadeKeepsTheSettingsInTheSaveFolder) {
  ScratchDir dir;
  writeText(dir / "config", "a file where the folder should be");
  ErrorLog errors;
  eng::Engine engine(optionsFor(dir, true));
  EXPECT_EQ(engine.settings().filePath(), dir / "data/settings.ini");
  ASSERT_EQ(errors.count(), 1u) << errors.joined();
  EXPECT_NE(errors.messages[0].find(dir / "config"), std::string::npos) << errors.messages[0];
}

}  // namespace
