#include "engine/engine.h"

#include <chrono>

#include "engine/core/log.h"
#include "engine/media/audio.h"
#include "engine/media/audio_recording.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/activity.h"
#include "engine/platform/dialogs.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/url_opener.h"

namespace eng {
namespace {
std::uint32_t seedFrom(const EngineOptions& o) {
  if (o.seeded) return o.seed;
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
}  // namespace

Engine::Engine(EngineOptions options) : CoreContext(seedFrom(options)) {
  paths_ = std::make_unique<Paths>(options.assetDir, options.writableDir);
  // An unusable save directory is reported once, here; the settings then live in memory only.
  bool writable = paths_->prepareWritableDir();
  settings_ = std::make_unique<SettingsStore>(paths_->writablePath() + "settings.ini", !writable);
  Paths* paths = paths_.get();
  textures_ = std::make_unique<TextureCache>([paths](const std::string& name) { return paths->fullPathForFilename(name); });
  audio_ = options.audio ? std::move(options.audio) : std::make_unique<RecordingAudio>();
  activity_ = std::make_unique<Activity>();
  dialogs_ = options.dialogs ? std::move(options.dialogs) : std::make_unique<ScriptedDialogs>();
}

Engine::~Engine() {
  // Scenes go first: their nodes may still reach the services while they are destroyed.
  director().end();
  drainReleasePool();
}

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
