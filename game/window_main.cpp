// The windowed game: the SDL host, the real audio device and the dialogs the game draws, with the
// start-up every host shares (app/game_session.h).

#include <iostream>

#include "app/command_line.h"
#include "app/game_session.h"
#include "engine/hosts/window_host.h"
#include "engine/media/audio_sdl.h"
#include "engine/platform/network.h"
#include "engine/platform/paths.h"
#include "screens/game_dialogs.h"

int runWindow(const game::CommandLine& o, const std::string& assetDir) {
  eng::EngineOptions eo;
  eo.assetDir = assetDir;
  eo.writableDir = o.saveDir.empty() ? eng::Paths::defaultWritableDir() : o.saveDir;
  if (o.seed) {
    eo.seed = *o.seed;
    eo.seeded = true;
  }
  eo.audio = std::make_unique<eng::SdlMixerAudio>();
  eo.dialogs = std::make_unique<game::GameDialogs>([] { return eng::core().random().next32(); });

  eng::WindowHost host(std::move(eo));
  eng::WindowOptions wo;
  wo.width = o.windowWidth;
  wo.height = o.windowHeight;
  wo.fullscreen = o.fullscreen;
  if (!host.open(wo)) {
    std::cerr << "garagepals: no window could be opened; for a run without one use --headless\n";
    return 1;
  }

  game::GameSession session(host.engine(), {o.start.empty() ? "SplashScreen" : o.start, o.car},
                            {.quit = [&host] { host.quit(); }, .isConnected = [] { return eng::hasNetworkConnection(); }});
  host.onBackground = [&session] { session.background(); };
  host.onForeground = [&session] { session.foreground(); };
  host.onFocusLost = [&session] { session.focusLost(); };
  host.onFocusGained = [&session] { session.focusGained(); };
  host.run();
  return 0;
}
