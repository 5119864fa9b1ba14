// The windowed game: the SDL host, the real audio device and the dialogs the game draws, with the
// start-up every host shares (app/game_session.h).

#include "app/command_line.h"
#include "app/game_session.h"
#include "app/run_options.h"
#include "engine/core/log.h"
#include "engine/hosts/window_host.h"
#include "engine/media/audio_sdl.h"
#include "engine/platform/network.h"
#include "engine/platform/file_service.h"
#include "engine/platform/paths.h"
#include "screens/game_dialogs.h"

int runWindow(const game::CommandLine& o, const std::string& assetDir) {
  eng::EngineOptions eo;
  eo.assetDir = assetDir;
  game::reportMissingAssetDir(assetDir);
  game::setSavePlaces(o, eo);
  bool saveFolderRefused = false;
  auto saveFolderLock = eng::Paths::claimWritableDir(eo.writableDir, &saveFolderRefused);
  if (saveFolderRefused) return 1;
  game::runOptions() = game::runOptionsFrom(o);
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
  wo.fullscreen = o.fullscreen || o.kiosk;
  wo.kiosk = o.kiosk;
  wo.renderer = o.renderer == "software" ? eng::WindowOptions::Renderer::software
                : o.renderer == "gl"       ? eng::WindowOptions::Renderer::gl
                                           : eng::WindowOptions::Renderer::best;
  if (!host.open(wo)) {
    eng::log::print("no window could be opened; for a run without one use --headless");
    return 1;
  }

  game::GameSession session(host.engine(), {o.start.empty() ? "SplashScreen" : o.start, o.car},
                            {.quit = [&host] { host.quit(); }, .isConnected = [] { return eng::hasNetworkConnection(); }});
  host.onBackground = [&session] { session.background(); };
  host.onForeground = [&session] { session.foreground(); };
  host.onFocusLost = [&session] { session.focusLost(); };
  host.onFocusGained = [&session] { session.focusGained(); };
  // In a kiosk the window's close button (and the desktop's close keys) ask as the back key does
  // on the main menu; the answer comes later, through the game's own dialogs.
  if (o.kiosk) host.onCloseRequested = [&session] {
    session.askToLeave();
    return false;
  };
  host.run();
  return 0;
}
