#include "app/game_session.h"

#include "app/AppDelegate.h"
#include "app/CommanBridge.h"
#include "engine/engine.h"
#include "engine/platform/activity.h"
#include "engine/platform/dialogs.h"

namespace game {

GameSession::GameSession(eng::Engine& engine, const LaunchOptions& start, HostServices host) : engine_(engine) {
  auto& activity = engine.activity();
  activity.provideVoid(kActivityClass, "showExitPop", "()V", [&engine, quit = std::move(host.quit)] {
    engine.dialogs().askYesNo(eng::kExitDialog, [quit](bool yes) {
      if (yes && quit) quit();
    });
  });
  activity.provideBool(kActivityClass, "isConnected", "()Z",
                       [connected = std::move(host.isConnected)] { return connected && connected(); });
  activity.provideVoid(kActivityClass, "showNetworkErrorMessage", "()V", [&engine] {
    engine.dialogs().showMessage(eng::kNetworkErrorDialog);
  });
  activity.volumeOff = [] { Java_AppActivity_volumeOff(); };
  activity.volumeOn = [] { Java_AppActivity_volumeOn(); };
  launch(start);
}

GameSession::~GameSession() { releaseAppDelegate(); }

void GameSession::background() { appDelegate()->applicationDidEnterBackground(); }
void GameSession::foreground() { appDelegate()->applicationWillEnterForeground(); }
void GameSession::focusLost() { engine_.activity().notifyFocusLost(); }
void GameSession::focusGained() { engine_.activity().notifyFocusGained(); }

}  // namespace game
