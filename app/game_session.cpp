#include "app/game_session.h"

#include "app/AppDelegate.h"
#include "app/CommanBridge.h"
#include "app/finished_car_picture.h"
#include "app/run_options.h"
#include "engine/engine.h"
#include "engine/platform/activity.h"
#include "engine/platform/dialogs.h"

namespace game {

GameSession::GameSession(eng::Engine& engine, const LaunchOptions& start, HostServices host)
    : engine_(engine), quit_(std::move(host.quit)) {
  auto& activity = engine.activity();
  activity.provideVoid(kActivityClass, "showExitPop", "()V", [this] { askToLeave(); });
  activity.provideBool(kActivityClass, "isConnected", "()Z",
                       [connected = std::move(host.isConnected)] { return connected && connected(); });
  activity.provideVoid(kActivityClass, "showNetworkErrorMessage", "()V", [&engine] {
    engine.dialogs().showMessage(eng::kNetworkErrorDialog);
  });
  activity.volumeOff = [] { Java_AppActivity_volumeOff(); };
  activity.volumeOn = [] { Java_AppActivity_volumeOn(); };
  // The save folder's leftovers went when it was claimed; the pictures folder is shared with
  // every other game of this user, so only its own names go, and none still being written.
  clearLeftoverPictures(runOptions().picturesDir);
  launch(start);
}

GameSession::~GameSession() { releaseAppDelegate(); }

// Both answers arrive through callbacks that capture this, so the session must outlive an open
// dialog. Without a quit callback, "yes" does nothing.
void GameSession::askToLeave() {
  engine_.dialogs().askYesNo(eng::kExitDialog, [this](bool yes) {
    if (!yes) return;
    // In a kiosk a child's "yes" is not enough: a grown-up must pass the gate too.
    if (!runOptions().kiosk) {
      if (quit_) quit_();
      return;
    }
    engine_.dialogs().parentalGate([this](bool passed) {
      if (passed && quit_) quit_();
    });
  });
}

void GameSession::background() { appDelegate()->applicationDidEnterBackground(); }
void GameSession::foreground() { appDelegate()->applicationWillEnterForeground(); }
void GameSession::focusLost() { engine_.activity().notifyFocusLost(); }
void GameSession::focusGained() { engine_.activity().notifyFocusGained(); }

}  // namespace game
