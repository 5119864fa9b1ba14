#pragma once
// Between the menus and car selection: the loading picture, whose bar fills in three seconds and
// then leads straight on to car selection. Nothing the child does can interrupt it. It also clears
// the modal flag.

#include <memory>

#include "app/screen_scaffold.h"
#include "screens/loading_picture.h"

// The picture's nodes (bgSprite, titleSprite, ... progressBar) are members through LoadingPicture.
class Loading_Screen : public ScreenLayer, public game::LoadingPicture {
 public:
  static std::shared_ptr<eng::Scene> createScene() { return makeScene<Loading_Screen>(); }
  const char* className() const override { return "Loading_Screen"; }

  bool init() override;
  // Touches are seen and ignored.
  void onTouchesBegan(const eng::Touches& touches) override;
  void onTouchesMoved(const eng::Touches& touches) override;
  void onTouchesEnded(const eng::Touches& touches) override;
  // There is no key listener: both do nothing.
  void onKeyReleased(int keyCode) override;
  void enableKeypad() override {}

};
