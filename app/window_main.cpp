// The windowed game: the SDL host, the real audio device and the host's own dialogs.

#include <iostream>

#include "app/AppDelegate.h"
#include "app/CommanBridge.h"
#include "app/command_line.h"
#include "app/launch.h"
#include "engine/hosts/sdl_dialogs.h"
#include "engine/hosts/window_host.h"
#include "engine/media/audio_sdl.h"
#include "engine/platform/activity.h"
#include "engine/platform/network.h"
#include "engine/platform/paths.h"
#include "stations/screen_index.h"

int runWindow(const game::CommandLine& o, const std::string& assetDir) {
  eng::EngineOptions eo;
  eo.assetDir = assetDir;
  eo.writableDir = o.saveDir.empty() ? eng::Paths::defaultWritableDir() : o.saveDir;
  if (o.seed) {
    eo.seed = *o.seed;
    eo.seeded = true;
  }
  eo.audio = std::make_unique<eng::SdlMixerAudio>();
  auto dialogs = std::make_unique<eng::SdlDialogs>(nullptr, [] { return eng::core().random().next32(); });
  auto* dialogsRaw = dialogs.get();
  eo.dialogs = std::move(dialogs);

  eng::WindowHost host(std::move(eo));
  eng::WindowOptions wo;
  wo.width = o.windowWidth;
  wo.height = o.windowHeight;
  wo.fullscreen = o.fullscreen;
  if (!host.open(wo)) {
    std::cerr << "garagepals: no window could be opened; for a run without one use --headless\n";
    return 1;
  }
  dialogsRaw->setParent(host.window());

  // The hosting activity's part, played by the desktop: its exit dialog, the network check and
  // the network error message, and the volume callbacks when the window loses or gets the focus.
  auto& e = host.engine();
  auto& activity = e.activity();
  activity.provideVoid(kActivityClass, "showExitPop", "()V", [&host, &e] {
    const auto& d = eng::kExitDialog;
    if (e.dialogs().askYesNo(d.name, d.title, d.text)) host.quit();
  });
  activity.provideBool(kActivityClass, "isConnected", "()Z", [] { return eng::hasNetworkConnection(); });
  activity.provideVoid(kActivityClass, "showNetworkErrorMessage", "()V", [&e] {
    const auto& d = eng::kNetworkErrorDialog;
    e.dialogs().showMessage(d.name, d.title, d.text);
  });
  activity.volumeOff = [] { Java_AppActivity_volumeOff(); };
  activity.volumeOn = [] { Java_AppActivity_volumeOn(); };
  host.onFocusLost = [&activity] { activity.notifyFocusLost(); };
  host.onFocusGained = [&activity] { activity.notifyFocusGained(); };

  game::registerAllScreens();
  game::launch({o.start.empty() ? "SplashScreen" : o.start, o.car});
  host.onBackground = [] { appDelegate()->applicationDidEnterBackground(); };
  host.onForeground = [] { appDelegate()->applicationWillEnterForeground(); };
  host.run();
  releaseAppDelegate();
  return 0;
}
