/*
 * Puts up the background, then the loading picture, whose callback is what moves on to
 * Level_Screen; the touch handlers read the point and drop it, so they cannot change the screen.
 */
#include "screens/Loading_Screen.h"

#include "app/game_state.h"
#include "screens/loading_picture.h"

bool Loading_Screen::init() {
  registerTouchListener();

  bgSprite = game::addLoadingBackground(this);
  game::addLoadingPicture(this, *this, [this] { gotoScreen("Level_Screen", 0); });

  isReviewRunning = false;
  return true;
}

void Loading_Screen::onTouchesBegan(const eng::Touches& touches) { (void)touchPoint(touches); }
void Loading_Screen::onTouchesMoved(const eng::Touches& touches) { (void)touchPoint(touches); }
void Loading_Screen::onTouchesEnded(const eng::Touches& touches) { (void)touchPoint(touches); }
void Loading_Screen::onKeyReleased(int keyCode) { (void)keyCode; }
