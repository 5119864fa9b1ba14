#pragma once
// A game on a headless host for tests: fresh shared state, a temporary save directory, the
// generated assets, and helpers to tap and drag at design points and to read what was played.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/game_state.h"
#include "app/launch.h"
#include "app/metrics.h"
#include "engine/core/log.h"
#include "engine/hosts/headless_host.h"
#include "engine/media/audio_recording.h"
#include "engine/platform/dialogs.h"
#include "game/screen_index.h"

namespace testing_support {

inline std::string freshSaveDir() {
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("garagepals-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(dir);
  return dir.string() + "/";
}

class GameHarness {
 public:
  // Without dialogs of its own the game gets scripted ones (dialogs()).
  explicit GameHarness(eng::Size frame = {1136, 640}, std::uint32_t seed = 1, std::string saveDir = {},
                       std::unique_ptr<eng::Dialogs> dialogs = {})
      : ownsSaveDir_(saveDir.empty()), saveDir_(ownsSaveDir_ ? freshSaveDir() : std::move(saveDir)) {
    game::resetSharedState();
    game::resetMetrics();
    eng::EngineOptions o;
    o.assetDir = std::string(GP_TEST_ASSET_DIR) + "/";
    o.writableDir = saveDir_;
    o.seed = seed;
    o.seeded = true;
    auto audio = std::make_unique<eng::RecordingAudio>();
    audio_ = audio.get();
    o.audio = std::move(audio);
    if (!dialogs) {
      auto scripted = std::make_unique<eng::ScriptedDialogs>();
      dialogs_ = scripted.get();
      dialogs = std::move(scripted);
    }
    o.dialogs = std::move(dialogs);
    host_ = std::make_unique<eng::HeadlessHost>(std::move(o), frame);
    game::registerAllScreens();
  }
  ~GameHarness() {
    releaseAppDelegate();
    host_.reset();
    std::error_code ec;
    if (ownsSaveDir_) std::filesystem::remove_all(saveDir_, ec);
  }

  // Start-up, then the named screen (the splash screen by default).
  void launch(const std::string& screen = "SplashScreen", int car = 1) {
    game::launch({screen, car});
    host_->onBackground = [] { appDelegate()->applicationDidEnterBackground(); };
    host_->onForeground = [] { appDelegate()->applicationWillEnterForeground(); };
    host_->step();  // the first scene starts
  }

  eng::HeadlessHost& host() { return *host_; }
  eng::Engine& engine() { return host_->engine(); }
  eng::RecordingAudio& audio() { return *audio_; }
  eng::ScriptedDialogs& dialogs() { return *dialogs_; }
  const std::string& saveDir() const { return saveDir_; }

  void wait(double seconds) { host_->advance(seconds); }
  void frames(int n) { host_->step(n); }
  double now() const { return host_->clock(); }

  eng::Scene* scene() { return engine().director().getRunningScene(); }
  // The running screen, if it is of class T.
  template <class T>
  T* screen() {
    auto* s = scene();
    if (!s || s->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(s->getChildren().front().get());
  }
  std::string screenName() {
    auto* s = scene();
    return s ? s->screenName() : "";
  }

  // Game-layer design point to view pixels.
  eng::Vec2 designToView(eng::Vec2 p) const {
    return host_->glToView({p.x + GameLayerPositionX, p.y + GameLayerPositionY});
  }
  // View position (the rule for backgrounds and corner buttons) to view pixels.
  eng::Vec2 viewPosToView(eng::Vec2 p) const { return host_->glToView(game::viewPosition(p.x, p.y)); }

  // A tap at a design point: down, one frame, up, one frame.
  void tap(eng::Vec2 design) {
    down(design);
    frames(1);
    up(design);
    frames(1);
  }
  void tapView(eng::Vec2 viewPos) {
    auto v = viewPosToView(viewPos);
    host_->touchDown(0, v);
    frames(1);
    host_->touchUp(0, v);
    frames(1);
  }
  void down(eng::Vec2 design, int id = 0) { host_->touchDown(id, designToView(design)); }
  void move(eng::Vec2 design, int id = 0) { host_->touchMove(id, designToView(design)); }
  void up(eng::Vec2 design, int id = 0) { host_->touchUp(id, designToView(design)); }
  // Down at a, a move every frame along the line for the given seconds, up at b.
  void drag(eng::Vec2 a, eng::Vec2 b, double seconds, int id = 0) {
    down(a, id);
    frames(1);
    int n = std::max(1, static_cast<int>(seconds * eng::kFramesPerSecond));
    for (int i = 1; i <= n; ++i) {
      float t = static_cast<float>(i) / n;
      move(a + (b - a) * t, id);
      frames(1);
    }
    up(b, id);
    frames(1);
  }
  void backKey() { host_->key(eng::keys::back); }

  // The bare names of the effects played, in order.
  std::vector<std::string> effects() const {
    std::vector<std::string> out;
    for (auto& c : audio_->calls())
      if (c.kind == eng::AudioCall::Kind::playEffect) out.push_back(c.name);
    return out;
  }
  int countEffect(const std::string& name) const {
    int n = 0;
    for (auto& e : effects()) n += e == name;
    return n;
  }

 private:
  bool ownsSaveDir_ = false;  // a folder the harness made is removed with it
  std::string saveDir_;
  eng::RecordingAudio* audio_ = nullptr;
  eng::ScriptedDialogs* dialogs_ = nullptr;
  std::unique_ptr<eng::HeadlessHost> host_;
};

}  // namespace testing_support
