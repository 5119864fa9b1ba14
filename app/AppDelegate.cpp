/*
 * Builds and holds the single application delegate, brings the game up to its first scene, and
 * keeps the audio volumes in step with the switches, the --mute option and the app's visibility.
 * The native entry point creates the delegate in a static owner; start-up then sets the view, the
 * metrics, the stored switches and the shared car tables before any scene runs. The switches live
 * in two places, in memory for quick tests and in the settings store for the next run, and the two
 * setters update both.
 */
#include "app/AppDelegate.h"

#include "app/CommanBridge.h"
#include "app/game_state.h"
#include "app/metrics.h"
#include "app/run_options.h"
#include "app/screen_registry.h"
#include "engine/engine.h"
#include "engine/media/audio.h"

namespace {
std::unique_ptr<AppDelegate>& owner() {
  static std::unique_ptr<AppDelegate> held;
  return held;
}
eng::AudioEngine& audio() { return eng::Engine::get().audio(); }
std::string& firstScreen() {
  static std::string name = "SplashScreen";
  return name;
}
}  // namespace

// Start-up reads the name once, when it runs the first scene, so a call after that has no effect
// on the running game.
void AppDelegate::setFirstScreen(const std::string& name) { firstScreen() = name; }

AppDelegate* nativeEntryPoint() {
  // The old delegate goes first because its destructor ends the audio engine; with the assignment
  // alone, the new delegate would already exist when that happened.
  owner().reset();
  owner() = std::make_unique<AppDelegate>();
  return owner().get();
}

AppDelegate* appDelegate() { return owner().get(); }
void releaseAppDelegate() { owner().reset(); }

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
  // The static owner may destroy the delegate as late as process exit, so audio is reached only
  // while the core context exists.
  if (eng::CoreContext::exists()) audio().end();
}

bool AppDelegate::applicationDidFinishLaunching() {
  auto& director = eng::core().director();

  eng::Size frame = director.getWinSize();
  game::Fit fit = game::computeMetrics(frame.width, frame.height);

  // A view that is already set is kept; only its design resolution is changed below.
  if (!director.getOpenGLView()) director.setOpenGLView(std::make_unique<eng::View>("spinedemo", frame));
  director.setAnimationInterval(eng::kFrameSeconds);
  director.getOpenGLView()->setDesignResolutionSize(
      1136, 640, fit == game::Fit::fixedWidth ? eng::ResolutionPolicy::FIXED_WIDTH : eng::ResolutionPolicy::FIXED_HEIGHT);
  director.setContentScaleFactor(1);

  auto* bridge = CommanBridge::getInstance();
  // The flag turns true at the first start and stays so, which means the defaults are written once
  // and later choices of the player survive.
  if (!bridge->GetBoolUserDefault("isGameLaunchFirstTime")) {
    bridge->SetBoolUserDefault("isGameLaunchFirstTime", true);
    bridge->SetBoolUserDefault("isMusicOn", true);
    bridge->SetBoolUserDefault("isSoundOn", true);
  }

  game::fillCarTables();

  // A muted run starts with the switches off in memory only; the stored ones stay as they are.
  const bool muted = game::runOptions().mute;
  isMusicOn = !muted && bridge->GetBoolUserDefault("isMusicOn");
  // The setter is called for the volume it applies; the value it stores is the one just read.
  setMusicStatus(isMusicOn ? 1 : 0);
  isSoundOn = !muted && bridge->GetBoolUserDefault("isSoundOn");
  setSoundStatus(isSoundOn ? 1 : 0);

  director.runWithScene(game::sceneFor(firstScreen()));
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  eng::core().director().stopAnimation();
  // The volumes are set directly and not through the setters, so the switches keep their values
  // for the return to the foreground.
  audio().setBackgroundMusicVolume(0);
  audio().setEffectsVolume(game::runOptions().mute ? 0.0f : 0.001f);  // a muted run stays at zero
}

void AppDelegate::applicationWillEnterForeground() {
  eng::core().director().startAnimation();
  if (isMusicOn && !game::runOptions().mute) {
    audio().setBackgroundMusicVolume(0.1f);
    audio().setEffectsVolume(1.0f);
  }
}

// In a muted run (--mute) the switches change in memory only and every volume stays at zero.
void AppDelegate::setMusicStatus(float on) {
  isMusicOn = on != 0;
  const bool muted = game::runOptions().mute;
  if (!muted) CommanBridge::getInstance()->SetBoolUserDefault("isMusicOn", isMusicOn);
  audio().setBackgroundMusicVolume(isMusicOn && !muted ? 0.1f : 0.0f);
}

void AppDelegate::setSoundStatus(float on) {
  isSoundOn = on != 0;
  const bool muted = game::runOptions().mute;
  if (!muted) CommanBridge::getInstance()->SetBoolUserDefault("isSoundOn", isSoundOn);
  // Effects are never switched off, only turned down so far that they cannot be heard.
  audio().setEffectsVolume(muted ? 0.0f : isSoundOn ? 0.5f : 0.001f);
}
