#pragma once
// The game's own dialogs, drawn over the running screen: the screen dimmed, a panel, pictures,
// digits and big buttons for a child's finger, no words (nothing to translate).
//
// Use: make a popup (exit_popup.h, parental_gate_popup.h), then DialogPopup::show(popup). It is
// added to the running scene above everything, and from then on it takes every touch and key:
// nothing reaches the screen behind, which keeps running (its actions, schedules and music go on).
// The back key answers no. A popup answers once, then removes itself: by a button, by the back key,
// or with no when it leaves the stage unanswered (its scene was replaced, the engine shut down).
// The scene owns the popup; whoever shows it may keep a weak pointer.
//
// Several fingers at once: a popup takes one button a frame (the fingers that land with it in the
// same frame press nothing), and once it has answered it is gone from the screen but still takes
// every touch until that frame is over and every finger that went down on it is up, so that no
// finger meant for the popup presses the screen behind it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/platform/dialogs.h"

namespace eng {
class Sprite;
}

namespace game {

class DialogPopup : public eng::Layer {
 public:
  // Above every screen's own layers and popups.
  static constexpr int kZOrder = 1 << 20;
  // The dim and the panel every dialog shows.
  static std::vector<std::string> pictures();

  const char* className() const override { return "DialogPopup"; }
  // The dialog's name in logs ("exit", "parental_gate" ...).
  const std::string& name() const { return name_; }

  // Adds the popup to the running scene; false (and the popup answers no) without one.
  static bool show(const std::shared_ptr<DialogPopup>& popup);

  bool isAnswered() const { return answered_; }
  // Where the buttons are, in GL coordinates, for tests and scripts that tap them.
  struct ButtonPlace {
    std::string picture;
    eng::Vec2 centre;
  };
  std::vector<ButtonPlace> buttonPlaces() const;

  void onExit() override;

 protected:
  DialogPopup(std::string name, eng::DialogAnswer answer);

  // The dim over the screen, the panel and the listeners; subclasses call it first in their build.
  void buildFrame();
  // The panel's centre is (0, 0) of this node; pictures go here.
  eng::Node* panel() const { return panel_; }
  // A picture on the panel, centred at `at`.
  eng::Sprite* addPicture(const std::string& file, eng::Vec2 at, eng::Node* parent = nullptr);
  // A button on the panel, at `scale` times its picture's size: a tap inside its picture plays the
  // tap sound, presses it and calls onTap. A hidden button (or one inside a hidden node) takes no
  // taps.
  eng::Sprite* addButton(const std::string& file, eng::Vec2 at, std::function<void()> onTap,
                         eng::Node* parent = nullptr, float scale = 1.0f);
  // Answers and takes the popup away.
  void finish(bool yes);

 private:
  void onTouchesBegan(const eng::Touches& touches);
  void onTouchesEnded(const eng::Touches& touches);
  // Gone from the screen once answered, and from the scene once no touch of the popup is left.
  void leaveWhenNoTouchIsLeft();
  struct Button {
    eng::Sprite* sprite;
    std::function<void()> onTap;
    float scale;
  };
  std::string name_;
  eng::DialogAnswer answer_;
  bool answered_ = false;
  eng::Node* panel_ = nullptr;
  std::vector<Button> buttons_;
  std::vector<int> fingersDown_;           // the touches that went down on the popup and are still down
  std::uint64_t lastTapFrame_ = ~0ull;     // the frame whose touches pressed a button
  std::uint64_t answeredFrame_ = 0;
  std::shared_ptr<eng::KeyListener> keys_;
};

}  // namespace game
