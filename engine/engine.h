#pragma once
// The one engine object. A host (or a test) creates it; the game reaches its services through
// Engine::get(). It holds the core (director, scheduler, input, random source) and the services
// above it: paths, settings, textures, audio, the hosting activity and dialogs. It provides the
// ones the engine's own layers use (the texture cache, the paths, the picture saves) to the core,
// where they find them by type (context.h): nothing below this file includes it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/context.h"
#include "engine/media/audio.h"
#include "engine/platform/dialogs.h"

namespace eng {

class Paths;
class SettingsStore;
class TextureCache;
class Activity;
class CanvasDevice;
class PictureSaves;

struct EngineOptions {
  std::string assetDir;     // where the game's pictures, sounds and particles are
  std::string writableDir;  // where photos go, and settings unless configDir is given (created on first use)
  // Where the settings file lives; empty: in writableDir. A settings file still in writableDir
  // (where earlier versions kept it) is moved here once, when there is none here yet.
  std::string configDir;
  std::uint32_t seed = 0;
  bool seeded = false;      // without a seed the clock seeds the random source
  std::unique_ptr<AudioEngine> audio;  // default: a recording (silent) backend
  std::unique_ptr<Dialogs> dialogs;    // default: scripted dialogs that answer no
};

class Engine : public CoreContext {
 public:
  explicit Engine(EngineOptions options);
  ~Engine() override;

  static Engine& get() { return static_cast<Engine&>(CoreContext::current()); }

  Paths& paths() { return *paths_; }
  SettingsStore& settings() { return *settings_; }
  TextureCache& textures() { return *textures_; }
  AudioEngine& audio() { return *audio_; }
  Activity& activity() { return *activity_; }
  Dialogs& dialogs() { return *dialogs_; }
  // The PNG files canvases save, done at once or (where the host lets them) on a worker thread.
  PictureSaves& pictureSaves() { return *pictureSaves_; }

  // Opens an http or https link in the system's browser once a grown-up passes the parental
  // gate, which may be later (the gate is a dialog the game keeps running behind). Returns false
  // when the link is refused outright (not http or https); the gate is then not shown.
  bool openUrl(const std::string& url);
  // Told of every link actually opened (the headless runner logs it).
  std::function<void(const std::string& url)> onLinkOpened;

  // Replaces the link opener (tests and headless runs never start a browser).
  std::function<bool(const std::string& url)> urlOpener;
  // Where new off-screen canvases keep their pixels: the window's GPU when it draws with one (the
  // host sets it and clears it before the GPU goes); none: the software rasterizer.
  CanvasDevice* canvasDevice() const;
  void setCanvasDevice(CanvasDevice* device);

 private:
  std::unique_ptr<Paths> paths_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<AudioEngine> audio_;
  std::unique_ptr<Activity> activity_;
  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<PictureSaves> pictureSaves_;
};

}  // namespace eng
