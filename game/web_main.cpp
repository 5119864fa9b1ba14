// The game in a browser page: the web host, Web Audio, the page's persistent store and the
// dialogs the game draws, with the start-up every host shares (app/game_session.h).

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "app/game_session.h"
#include "app/headless_runner.h"
#include "app/live_script.h"
#include "app/run_options.h"
#include "app/scene_dump.h"
#include "app/screen_registry.h"
#include "engine/core/log.h"
#include "engine/hosts/web_host.h"
#include "engine/media/texture_cache.h"
#include "engine/media/web_audio.h"
#include "engine/platform/web_file_service.h"
#include "screens/game_dialogs.h"

// The page's side (web/garagepals_lib.js).
extern "C" {
int gp_web_is_online();
int gp_web_open_link(const char* url);
void gp_web_script_finished(int status);
int gp_web_live_script();
double gp_web_live_speed();
void gp_web_live_done(int status);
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

namespace {

// The page's benchmark and tests (?script=URL&live=1): the script's input played on the real game
// as it runs, drawn and timed by the page; the page hears when the script has ended.
void playLive(eng::WebHost& host, game::GameSession& session) {
  std::ifstream in("/run/script.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  game::ScriptParse parsed = game::parseScript(text.str());
  if (!parsed.error.empty()) {
    eng::log::error("the script /run/script.txt: " + parsed.error);
    gp_web_live_done(2);
    return;
  }
  auto* player = new game::LiveScript(std::move(parsed.commands), host.engine().input(),
                                      [&session] { session.background(); }, [&session] { session.foreground(); });
  host.timeScale = gp_web_live_speed();
  eng::FrameLoop& loop = host.frameLoop();
  loop.afterStep = [player, &loop] {
    if (player->done()) return;
    player->atStep(loop.stepsRun());
    if (player->done()) gp_web_live_done(0);
  };
  player->atStep(0);
}

// The game's start, once the first screen's pictures are decoded.
struct Start {
  eng::WebHost* host;
  std::string screen;
  int car;
  int frames = 0;
};

void startGame(const Start& s) {
  eng::WebHost* host = s.host;
  auto* session = new game::GameSession(host->engine(), {s.screen, s.car},
                                        {.quit = [host] { host->quit(); }, .isConnected = [] { return gp_web_is_online() != 0; }});
  host->onBackground = [session] { session->background(); };
  host->onForeground = [session] { session->foreground(); };
  if (gp_web_live_script()) playLive(*host, *session);
  host->run();
}

// Before the game starts, the first screen's pictures are decoded and sent to the GPU over a few
// animation frames, behind the page's loading picture: no task before the first frame decodes
// them all at once, and the first frame uploads none.
constexpr double kWarmUpFrameMs = 10;
constexpr int kWarmUpFramesAtMost = 120;  // a picture that will not decode does not hold the game

EM_BOOL warmUp(double, void* data) {
  auto* s = static_cast<Start*>(data);
  auto& textures = s->host->engine().textures();
  // Decoded, and on the GPU before the first frame draws them.
  const bool unsent = s->host->workAhead(kWarmUpFrameMs);
  if ((unsent || textures.waitingAhead() > 0) && ++s->frames < kWarmUpFramesAtMost) return EM_TRUE;
  startGame(*s);
  return EM_FALSE;
}

}  // namespace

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
  auto* start = new Start{host, o.start.empty() ? "SplashScreen" : o.start, o.car};
  host->engine().textures().preload(game::picturesOf(start->screen));
  emscripten_request_animation_frame_loop(warmUp, start);
  return 0;
}
