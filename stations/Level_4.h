#pragma once
// Station 4, the paint shop. The repaired car stands in the middle; three panels along the top
// open the colour, sticker and rim popups. While the colour panel is the last one tapped, the
// child paints the body with a finger: every touch move draws one brush dab per unit of the
// finger's way into a canvas on the body, and a copy of the background, cut open along the body's
// silhouette, hides whatever paint falls beside the car. The photo button photographs the car,
// cuts the paint out along the silhouette (Demo_1_View) and moves on to station 5.
//
// The screen and painting are in Level_4.cpp, the popups in Level_4_popups.cpp, the numbers in
// Level_4_tables.h.

#include <memory>
#include <string>
#include <vector>

#include "app/car_assembly.h"
#include "engine/media/picture_saves.h"
#include "app/screen_scaffold.h"
#include "stations/Level_4_tables.h"
#include "stations/station_buttons.h"

namespace eng {
class Sprite;
class ClippingNode;
class RenderTexture;
}  // namespace eng
class helper_class;
class Demo_1_View;

namespace level4 {
class BrushDabs;
}

class Level_4 : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> createScene();
  // The pictures it shows once built, for the car being played (decoded ahead while the screen
  // before runs), and those of its three popups (decoded while it runs).
  static std::vector<std::string> pictures();
  static std::vector<std::string> popupPictures();
  Level_4();
  ~Level_4() override;

  const char* className() const override { return "Level_4"; }
  bool init() override;
  void onTouchesBegan(const eng::Touches& touches) override;
  void onTouchesMoved(const eng::Touches& touches) override;
  void onTouchesEnded(const eng::Touches& touches) override;
  void onKeyReleased(int keyCode) override;

  // Right after the body: the background mask, then the canvas and the brush.
  void set_Imgaes();
  void Images_Set();
  // The background copy that hides everything beside the body (see stations/mask_sprite.h); the
  // mask node goes onto the game layer.
  eng::ClippingNode* Mask_Sprite(std::string shapeImage, std::string pictureImage, eng::Vec2 shapePosition,
                                 eng::Vec2 maskPosition, bool inverted);

  // The three popups (Level_4_popups.cpp).
  void Create_Car_Color_Popup();
  void Create_Texture_Popup();
  void Create_Rymes_Color_Popup();

  // The photo: "Photo_Car.png" now, the cut-out "Main_Item_Car.png" 0.5 s later, station 5 after
  // another 0.5 s.
  void Take_photo();
  void View_Change();

  // Draws the dabs of one finger movement from Last_Point to Current_Point into the canvas.
  void paintSegment();

  // Nodes (owned by the scene graph).
  eng::Sprite* background = nullptr;
  eng::Layer* gameLayer = nullptr;
  helper_class* mainHelper = nullptr;
  // The station-4 layout: every layer on the game layer, the rims on their wheels; no painted
  // body (the paint is Paint_Canvas, on the body).
  game::CarLayers carLayers;
  eng::ClippingNode* maskNode = nullptr;
  eng::Node* shapeNode = nullptr;
  eng::RenderTexture* Paint_Canvas = nullptr;  // null when the body picture is missing
  eng::Sprite* Paint_Brush = nullptr;
  eng::Sprite* colourPanel = nullptr;
  eng::Sprite* stickerPanel = nullptr;
  eng::Sprite* rimPanel = nullptr;
  game::StationButtons buttons;  // the next button is the photo button, shown from the start
  Demo_1_View* cutOutView = nullptr;  // made by View_Change

  // One open popup's nodes; layer is null while it is closed.
  enum class PopupKind { colour, sticker, rim };
  struct Popup {
    eng::Layer* layer = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* frame = nullptr;
    eng::Sprite* choices[level4::kChoiceCount] = {};
    eng::Sprite* overlays[level4::kChoiceCount] = {};  // colour and rim popups only
    eng::Sprite* closeButton = nullptr;
    bool closing = false;  // a choice or the close button was taken; the layer goes in 0.3 s
  };
  Popup colourPopup, stickerPopup, rimPopup;
  Popup& popup(PopupKind kind);
  static int popupTag(PopupKind kind);

  // 0 before any panel; 1, 2, 3 after a tap on the colour, sticker or rim panel.
  int Paint_Mode = 0;
  // The stroke's previous and current touch point, world coordinates.
  eng::Vec2 Last_Point;
  eng::Vec2 Current_Point;

  // The per-car tables (data in Level_4_tables.h).
  static constexpr const level4::PointTable& Body_Position = level4::kBodyPosition;
  static constexpr const level4::PointTable& Front_Wheel_Position = level4::kFrontWheelPosition;
  static constexpr const level4::PointTable& Back_Wheel_Position = level4::kBackWheelPosition;
  static constexpr const level4::PointTable& Paint_Offset = level4::kPaintOffset;

  // The car this visit shows (Which_Car, checked at the build).
  int car() const { return car_; }
  // Where a touch at world point p puts a dab, in the canvas's pixels (origin bottom-left).
  eng::Vec2 canvasPoint(eng::Vec2 world) const;
  // Whether the last photo's saves worked (false before any photo).
  bool photoSaved() const { return photoSaved_; }
  // Dabs drawn by the last touch move (for tests and the benchmark).
  int lastDabCount() const { return lastDabs_; }

 private:
  void buildCar();
  void buildPanelsAndButtons();
  // The popups' shared layout; choice k shows `choiceImage(k)`, tinted for colour swatches.
  void buildPopup(PopupKind kind);
  // A touch on the open popup of this kind at world point p.
  void touchPopup(PopupKind kind, eng::Vec2 world);
  void choose(PopupKind kind, int k);
  void closePopup(Popup& p);
  // Every closing of the touch gate also ends the stroke: the touch that began before may end
  // unseen, and the next one may begin unseen, so painting resumes from the next point seen.
  void closeGate(float delay);

  // The stroke belongs to the finger that began it: only that finger paints and moves Last_Point;
  // other fingers (a second finger, a palm) do neither. A finger that went down unseen starts a
  // stroke with its first move, when no other finger holds one.
  bool ownsStroke(const eng::Touch& touch) const;
  // One dab of the brush at a world point, and the drawing of the dabs prepared in dabs_.
  void paintDab(eng::Vec2 world);
  void drawDabs();
  bool popupOpen() const;
  bool strokeHeld() const;

  int car_ = 1;
  bool strokeOpen_ = false;  // Last_Point belongs to strokeFinger_, a finger now on the glass
  int strokeFinger_ = 0;
  bool photoSaved_ = false;  // known once photoSave_ is finished (at once where saves do not run ahead)
  std::shared_ptr<const eng::PictureSaves::Ticket> photoSave_;
  int lastDabs_ = 0;
  bool easyTouch_ = false;  // a tap paints a dab (taps alone paint)
  bool tapDab_ = false;     // this touch paints its dab when it ends without having painted
  std::shared_ptr<eng::ClippingNode> maskRetained_;
  std::shared_ptr<eng::Node> shapeRetained_;
  std::shared_ptr<level4::BrushDabs> dabs_;  // draws a movement's dabs in one pass; never in the tree
};
