// The game in a browser page: the web host, Web Audio, the page's persistent store and the
// dialogs the game draws, with the start-up every host shares (app/game_session.h).

#include <emscripten/emscripten.h>

#include <fstream>

#include "app/command_line.h"
#include "app/game_session.h"
#include "app/headless_runner.h"
#include "app/run_options.h"
#include "app/scene_dump.h"
#include "engine/hosts/web_host.h"
#include "engine/media/web_audio.h"
#include "engine/platform/web_file_service.h"
#include "screens/game_dialogs.h"

// The page's side (web/garagepals_lib.js).
extern "C" {
int gp_web_is_online();
int gp_web_open_link(const char* url);
void gp_web_script_finished(int status);
}

namespace {
// The page keeps the files written here (settings, pictures) in its persistent store.
constexpr const char* kSaveFolder = "/save/";
}  // namespace

// The running scene's node tree, as the headless runner's dump command writes it, into
// /run/scene.json: the browser tests read where the game has put its buttons. 1 once written.
extern "C" EMSCRIPTEN_KEEPALIVE int gp_web_dump_scene() {
  if (!eng::CoreContext::exists()) return 0;
  std::ofstream out("/run/scene.json", std::ios::binary | std::ios::trunc);
  out << game::dumpNode(eng::core().director().getRunningScene()) << '\n';
  return out ? 1 : 0;
}

int runWeb(const game::CommandLine& o, const std::string& assetDir) {
  eng::setFileService(std::make_shared<eng::WebFileService>(kSaveFolder));
  // A scripted run (the page's ?script=): the headless runner, whose event log and pictures the
  // page then reads.
  if (o.headless) {
    int status = game::runHeadless(o, assetDir);
    gp_web_script_finished(status);
    return status;
  }

  game::runOptions().easyTouch = o.easyTouch;
  eng::EngineOptions eo;
  eo.assetDir = assetDir;
  eo.writableDir = o.saveDir.empty() ? kSaveFolder : o.saveDir;
  if (o.seed) {
    eo.seed = *o.seed;
    eo.seeded = true;
  }
  eo.audio = std::make_unique<eng::WebAudio>();
  eo.dialogs = std::make_unique<game::GameDialogs>([] { return eng::core().random().next32(); });

  // The page's frames call into these for as long as it is open: they are never destroyed.
  auto* host = new eng::WebHost(std::move(eo));
  host->open("#game", o.renderer == "software" ? eng::WebHost::Renderer::software : eng::WebHost::Renderer::gl);
  host->engine().urlOpener = [](const std::string& url) { return gp_web_open_link(url.c_str()) != 0; };
  auto* session = new game::GameSession(host->engine(), {o.start.empty() ? "SplashScreen" : o.start, o.car},
                                        {.quit = [host] { host->quit(); }, .isConnected = [] { return gp_web_is_online() != 0; }});
  host->onBackground = [session] { session->background(); };
  host->onForeground = [session] { session->foreground(); };
  host->run();
  return 0;
}
