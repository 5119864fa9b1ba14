// Garage Pals: the game's one executable. In a window by default; --headless for scripted runs.

#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "engine/platform/paths.h"
#include "game/screen_index.h"

#ifndef GP_DEFAULT_ASSET_DIR
#define GP_DEFAULT_ASSET_DIR "assets"
#endif

int runWindow(const game::CommandLine& options, const std::string& assetDir);

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = game::parseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "garagepals: " << parsed.error << "\n" << game::usageText();
    return 2;
  }
  if (parsed.options.help) {
    std::cout << game::usageText();
    return 0;
  }
  const auto& o = parsed.options;
  std::string assets = o.dataDir.empty() ? eng::Paths::findAssetDir(argv[0], GP_DEFAULT_ASSET_DIR) : o.dataDir;
  game::registerAllScreens();
  if (parsed.options.headless) return game::runHeadless(parsed.options, assets);
  return runWindow(parsed.options, assets);
}
