#pragma once
// The title screen the game returns to between visits: a car drives in under spinning rays, the
// title drops in and the buttons pop up one after the other. Play leads through the loading screen
// to car selection, the sound switch turns music and effects on or off together, and the rotating
// more-apps icon opens another app's page. The back key asks the activity for its exit dialog.
// Taps are gated by the screen's own busy flag, not by the touch-listener gate.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/screen_scaffold.h"

namespace eng {
class Sprite;
}
class helper_class;

class Main_Scrren : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> createScene() { return makeScene<Main_Scrren>(); }
  const char* className() const override { return "Main_Scrren"; }

  bool init() override;
  void onTouchesBegan(const eng::Touches& touches) override;
  void onTouchesMoved(const eng::Touches& touches) override;
  void onTouchesEnded(const eng::Touches& touches) override;
  void onKeyReleased(int keyCode) override;
  // The key listener stays as it is registered.
  void enableKeypad() override {}

  // A new random order of the app numbers 1..N (N = the number of links).
  void Rendom_generated();
  // The next app of the order in the icon; a new order once every app has been shown.
  void Icon_Change_Method();
  void touch_true();
  // The title sound and the endless idle pulses of the title and the two buttons.
  void first_effect();
  // Opens the page of the app now in the icon.
  void openLink();
  // A pseudo-random int r of the order's generator: r when n is 0, 0 when n is -1, else r mod n.
  int myrandom(int n);

  eng::Sprite* bgSprite = nullptr;
  eng::Sprite* titleSprite = nullptr;
  eng::Sprite* charSprite = nullptr;
  eng::Sprite* charBlinkSprite = nullptr;
  eng::Layer* gameLayer = nullptr;
  eng::Sprite* carSprite = nullptr;
  eng::Sprite* raysSprite = nullptr;
  eng::Sprite* playButton = nullptr;
  eng::Sprite* soundButton = nullptr;
  eng::Sprite* moreAppFrame = nullptr;
  eng::Sprite* moreAppIcon = nullptr;
  helper_class* helper = nullptr;

  std::vector<std::int32_t> iconOrder;
  std::int32_t iconIndex = 0;
  bool busy = false;

  // The picture of app number k (0 is the frame).
  static std::string iconImage(int k);
  // Every picture the menu shows (its dialogs' are GameDialogs::pictures()), for decoding ahead.
  static std::vector<std::string> pictures();

 private:
  std::mt19937 orderGenerator_;
};
