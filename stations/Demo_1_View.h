#pragma once
// The photo cut-out: a layer that station 4 adds behind its background when the photo has been
// taken. Its build step loads the photo "Photo_Car.png", keeps only the part inside the car body's
// silhouette and saves that, exactly the size of the body picture, as "Main_Item_Car.png", which
// station 5 lays over its car body. It is never seen.

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/media/picture_saves.h"
#include "stations/Level_4_tables.h"

namespace eng {
class Sprite;
class ClippingNode;
}  // namespace eng

class Demo_1_View : public eng::Layer {
 public:
  // photoWritten: the photo of this visit is on disk. Without it an older file of that name may be
  // there, so nothing is cut and station 5 shows the car without paint.
  static std::shared_ptr<Demo_1_View> create(bool photoWritten = true);
  const char* className() const override { return "Demo_1_View"; }
  bool init(bool photoWritten);

  // Builds the mask that keeps the photo inside the silhouette (stations/mask_sprite.h), moves it
  // so the body's centre falls on the canvas's centre, draws it into a body-sized canvas and saves
  // the painted body.
  void Mask_Sprite(std::string shapeImage, std::string pictureImage, eng::Vec2 shapePosition, eng::Vec2 maskPosition,
                   bool inverted);

  static constexpr const level4::PointTable& Body_Position = level4::kBodyPosition;

  eng::Sprite* body = nullptr;  // the measure of the body's size
  eng::ClippingNode* maskNode = nullptr;
  eng::ClippingNode* innerNode = nullptr;
  eng::Node* shapeNode = nullptr;
  eng::Sprite* shapeSprite = nullptr;
  // Whether "Main_Item_Car.png" was written by this cut-out (once its save is finished).
  bool saved() const { return save_ && save_->finished && save_->ok; }

 private:
  std::shared_ptr<const eng::PictureSaves::Ticket> save_;
  std::shared_ptr<eng::ClippingNode> maskRetained_;
  std::shared_ptr<eng::Node> shapeRetained_;
};
