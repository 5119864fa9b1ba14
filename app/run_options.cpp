/*
 * Turns the parsed command line into the run's settings and the engine's storage folders.
 * runOptions hands out one shared object that can be changed in place, while runOptionsFrom only
 * returns a fresh value, so that value counts for the run once a caller stores it there.
 */
#include "app/run_options.h"

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/platform/file_service.h"
#include "engine/platform/paths.h"

namespace game {

RunOptions& runOptions() {
  static RunOptions options;
  return options;
}

RunOptions runOptionsFrom(const CommandLine& o) {
  RunOptions r;
  r.mute = o.mute;
  r.kiosk = o.kiosk;
  r.noLinks = o.noLinks;
  r.easyTouch = o.easyTouch;
  // Keeping no pictures wins even when a folder is given too. A given "cars" becomes "cars/" and
  // "cars/" stays as it is.
  if (o.noPictures) {
    r.picturesDir.clear();
  } else if (!o.picturesDir.empty()) {
    r.picturesDir = o.picturesDir.back() == '/' ? o.picturesDir : o.picturesDir + "/";
  } else if (!o.headless) {
    r.picturesDir = eng::Paths::userPicturesDir() + "Garage Pals/";
  }
  return r;
}

void reportMissingAssetDir(const std::string& assetDir) {
  if (!eng::files().isFolder(assetDir))
    eng::log::error("the asset directory \"" + assetDir + "\" does not exist: pictures and sounds will be missing");
}

void setSavePlaces(const CommandLine& o, eng::EngineOptions& eo) {
  if (!o.saveDir.empty()) {
    eo.writableDir = o.saveDir;
    eo.configDir.clear();
    return;
  }
  eo.writableDir = eng::Paths::defaultWritableDir();
  eo.configDir = eng::Paths::defaultConfigDir();
}

}  // namespace game
