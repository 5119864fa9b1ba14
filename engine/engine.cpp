#include "engine/engine.h"

#include <chrono>

#include "engine/core/log.h"
#include "engine/media/audio.h"
#include "engine/media/audio_recording.h"
#include "engine/media/picture_saves.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/activity.h"
#include "engine/platform/dialogs.h"
#include "engine/platform/file_service.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/url_opener.h"
#include "engine/render/canvas_device.h"

namespace eng {
namespace {
std::uint32_t seedFrom(const EngineOptions& o) {
  if (o.seeded) return o.seed;
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
constexpr const char* kSettingsFile = "settings.ini";

// Earlier versions kept the settings beside the photos; they are moved once, by a rename, so the
// file is whole in one place or the other. Returns false when old settings are there and could
// not be moved: the game then keeps using them where they are, and nothing is lost.
bool moveOldSettings(const std::string& from, const std::string& to) {
  if (files().isRegularFile(to) || !files().isRegularFile(from)) return true;
  std::string reason;
  if (files().rename(from, to, &reason)) {
    log::info("settings moved from " + from + " to " + to);
    return true;
  }
  log::error("settings cannot be moved to their new place (" + reason + "); they are kept in " + from);
  return false;
}

}  // namespace

Engine::Engine(EngineOptions options) : CoreContext(seedFrom(options)) {
  paths_ = std::make_unique<Paths>(options.assetDir, options.writableDir);
  pictureSaves_ = std::make_unique<PictureSaves>();
  // An unusable save directory is reported once, here; the settings then live in memory only.
  bool writable = paths_->prepareWritableDir();
  std::string settingsFile = paths_->writablePath() + kSettingsFile;
  if (!options.configDir.empty()) {
    std::string dir = options.configDir.back() == '/' ? options.configDir : options.configDir + "/";
    if (std::string why; !files().prepareFolder(dir, &why)) {
      log::error("settings folder " + dir + " is not usable (" + why + "); the settings are kept in " +
                 paths_->writablePath());
    } else if (moveOldSettings(settingsFile, dir + kSettingsFile)) {
      settingsFile = dir + kSettingsFile;
      writable = true;
    }
  }
  settings_ = std::make_unique<SettingsStore>(settingsFile, !writable);
  Paths* paths = paths_.get();
  textures_ = std::make_unique<TextureCache>([paths](const std::string& name) { return paths->fullPathForFilename(name); });
  textures_->setChangingFolder(paths_->writablePath());  // the photos; the assets never change
  audio_ = options.audio ? std::move(options.audio) : std::make_unique<RecordingAudio>();
  activity_ = std::make_unique<Activity>();
  dialogs_ = options.dialogs ? std::move(options.dialogs) : std::make_unique<ScriptedDialogs>();
  provide<Paths>(paths_.get());
  provide<TextureCache>(textures_.get());
  provide<PictureSaves>(pictureSaves_.get());
}

Engine::~Engine() {
  pictureSaves_->finish();  // no picture lost, no half file
  // Scenes go first: their nodes may still reach the services while they are destroyed.
  director().end();
  drainReleasePool();
}

CanvasDevice* Engine::canvasDevice() const { return find<CanvasDevice>(); }
void Engine::setCanvasDevice(CanvasDevice* device) { provide<CanvasDevice>(device); }

bool Engine::openUrl(const std::string& url) {
  if (!isOpenableUrl(url)) {
    log::error("link refused: \"" + url + "\" is not an http or https address");
    return false;
  }
  dialogs_->parentalGate([this, url](bool passed) {
    if (!passed) return;
    bool opened = urlOpener ? urlOpener(url) : openUrlWithSystem(url);
    if (opened && onLinkOpened) onLinkOpened(url);
  });
  return true;
}

}  // namespace eng
