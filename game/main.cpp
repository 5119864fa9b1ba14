// Garage Pals: the game's one executable. In a window by default; --headless for scripted runs.

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/screen_registry.h"
#include "app/system_defaults.h"
#include "engine/core/log.h"
#include "engine/platform/paths.h"
#include "engine/platform/program_start.h"
#include "game/screen_index.h"

#ifndef GP_VERSION
#error "the build gives the version"
#endif
#ifndef GP_INSTALLED_ASSETS
#define GP_INSTALLED_ASSETS "../share/garagepals/assets"
#endif

#ifdef __EMSCRIPTEN__
// The browser page (web_main.cpp): the game on the web host, or a scripted headless run.
int runWeb(const game::CommandLine& options, const std::string& assetDir);
#else
int runWindow(const game::CommandLine& options, const std::string& assetDir);
#endif

namespace {

int run(int argc, char** argv) {
  std::vector<std::string> args = eng::startProgram(argc, argv);
  auto parsed = game::parseCommandLine(args);
  if (!parsed.error.empty()) {
    eng::log::print(parsed.error);
    std::cerr << game::usageSummary();
    return 2;
  }
  if (parsed.options.help) {
    std::cout << game::usageText();
    return 0;
  }
  if (parsed.options.version) {
    std::cout << "garagepals " GP_VERSION "\n";
    return 0;
  }
  if (parsed.options.checkConfig) return game::checkSystemDefaults(parsed.options.checkConfigFile, std::cout);
  // The window game starts from the machine's defaults file, which the command line overrides.
  // Headless runs depend on their arguments alone.
  if (!parsed.options.headless) {
    game::SystemDefaults defaults = game::readSystemDefaults();
    if (!defaults.args.empty()) {
      defaults.args.insert(defaults.args.end(), args.begin(), args.end());
      parsed = game::parseCommandLine(defaults.args);
      if (!parsed.error.empty()) {  // cannot happen: every argument was checked on its own
        eng::log::print(defaults.file + " with the command line: " + parsed.error);
        return 2;
      }
    }
  }
  const auto& o = parsed.options;
  std::string assets = o.dataDir.empty()
                           ? eng::Paths::findAssetDir(eng::Paths::executablePath(argv[0]), GP_INSTALLED_ASSETS)
                           : o.dataDir;
  game::registerAllScreens();
  if (!o.start.empty() && !game::hasScreen(o.start)) {
    eng::log::print("argument --start: there is no screen named \"" + o.start + "\"");
    return 2;
  }
#ifdef __EMSCRIPTEN__
  return runWeb(o, assets);
#else
  if (o.headless) return game::runHeadless(o, assets);
  return runWindow(o, assets);
#endif
}

}  // namespace

// Memory can run short anywhere (a huge picture, a machine under load): that is one message and
// status 1, never an abort.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    eng::log::print("out of memory; the game stops");
  } catch (const std::exception& e) {
    eng::log::print(std::string("the game stops on an unexpected failure: ") + e.what());
  } catch (...) {
    eng::log::print("the game stops on an unexpected failure");
  }
  return 1;
}
