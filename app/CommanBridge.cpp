/*
 * Passes the game's requests on to the engine's settings store, the hosting activity, the link
 * opener and the audio engine. The bridge keeps no state of its own: each call fetches the service
 * it needs from the engine, and the volume callbacks consult the shared music switch and the run
 * options. The activity's native callbacks enter through the free functions at the end, which go
 * through the same single instance as the game's own calls.
 */
#include "app/CommanBridge.h"

#include "app/game_state.h"
#include "app/run_options.h"
#include "engine/engine.h"
#include "engine/media/audio.h"
#include "engine/platform/activity.h"
#include "engine/platform/settings_store.h"

CommanBridge* CommanBridge::getInstance() {
  // The initialiser runs once, at the first call, and init() is done before a caller sees the
  // instance. The static keeps ownership, so callers must not delete the pointer.
  static std::shared_ptr<CommanBridge> instance = [] {
    auto b = std::make_shared<CommanBridge>();
    b->init();
    return b;
  }();
  return instance.get();
}

CommanBridge::~CommanBridge() = default;

namespace {
eng::SettingsStore& store() { return eng::Engine::get().settings(); }
eng::Activity& activity() { return eng::Engine::get().activity(); }
}  // namespace

bool CommanBridge::GetBoolUserDefault(const std::string& key) { return store().getBool(key); }
void CommanBridge::SetBoolUserDefault(const std::string& key, bool value) { store().setBool(key, value); }
int CommanBridge::GetIntUserDefault(const std::string& key) { return store().getInt(key); }
void CommanBridge::SetIntUserDefault(const std::string& key, int value) { store().setInt(key, value); }
float CommanBridge::GetFloatUserDefault(const std::string& key) { return store().getFloat(key); }
void CommanBridge::SetFloatUserDefault(const std::string& key, float value) { store().setFloat(key, value); }
std::string CommanBridge::GetStringUserDefault(const std::string& key) { return store().getString(key); }
void CommanBridge::SetStringUserDefault(const std::string& key, const std::string& value) {
  store().setString(key, value);
}

void CommanBridge::showExitDialog() { activity().callStaticVoidMethod(kActivityClass, "showExitPop", "()V"); }

bool CommanBridge::isInternetConnected() {
  // The signature "()Z" means no arguments and a boolean result. When the call yields no result,
  // the answer is false, so openLink then takes the path of the network error message.
  auto result = activity().callStaticBooleanMethod(kActivityClass, "isConnected", "()Z");
  return result.value_or(false);
}

void CommanBridge::showNetworkErrorMessage() {
  activity().callStaticVoidMethod(kActivityClass, "showNetworkErrorMessage", "()V");
}

void CommanBridge::openLink(const std::string& url) {
  // This test comes before the connection check, so with --no-links neither the link nor the error
  // message appears.
  if (game::runOptions().noLinks) return;
  if (isInternetConnected()) eng::Engine::get().openUrl(url);
  else showNetworkErrorMessage();
}

void CommanBridge::volumeOff() {
  auto& audio = eng::Engine::get().audio();
  // Only the volumes change here; the stored switches are left alone.
  audio.setBackgroundMusicVolume(0);
  audio.setEffectsVolume(game::runOptions().mute ? 0.0f : 0.001f);  // a muted run stays at zero
}

void CommanBridge::volumeOn() {
  if (!isMusicOn || game::runOptions().mute) return;
  auto& audio = eng::Engine::get().audio();
  audio.setBackgroundMusicVolume(0.1f);
  audio.setEffectsVolume(1.0f);
}

void Java_AppActivity_volumeOff() { CommanBridge::getInstance()->volumeOff(); }
void Java_AppActivity_volumeOn() { CommanBridge::getInstance()->volumeOn(); }
