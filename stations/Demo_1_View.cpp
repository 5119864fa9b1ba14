#include "stations/Demo_1_View.h"

#include "app/car_assembly.h"
#include "app/game_state.h"
#include "app/metrics.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"
#include "engine/render/clipping_node.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "stations/mask_sprite.h"

using eng::Vec2;
using namespace level4;

std::shared_ptr<Demo_1_View> Demo_1_View::create(bool photoWritten) {
  auto view = std::make_shared<Demo_1_View>();
  view->init(photoWritten);
  return view;
}

bool Demo_1_View::init(bool photoWritten) {
  save_.reset();
  game::paintedBody() = {};
  int n = Which_Car;
  if (!gamedata::isCarNumber(n)) {
    eng::log::error("Demo_1_View: car number " + std::to_string(n) + " is not 1-" + std::to_string(game::kCarCount) +
                    "; nothing is cut out");
    return true;
  }

  body = addChild(eng::Sprite::create(game::bodyImage(n)), -1);
  body->setScale(1);
  body->setPosition(Body_Position[n]);

  // The failed photo save has been reported; an older photo of that name must not be cut.
  if (!photoWritten) return true;
  const std::string photo = eng::Engine::get().paths().writablePath() + kPhotoFile;
  Mask_Sprite(game::bodyImage(n), photo, Body_Position[n], kScreenCentre, false);
  return true;
}

void Demo_1_View::Mask_Sprite(std::string shapeImage, std::string pictureImage, Vec2 shapePosition, Vec2 maskPosition,
                              bool inverted) {
  const int n = Which_Car;
  game::MaskParts parts =
      game::buildMask(shapeImage, pictureImage, shapePosition, maskPosition, inverted, {maskPosition, {}, true});
  maskRetained_ = parts.maskNode;
  shapeRetained_ = parts.shapeNode;
  maskNode = parts.maskNode.get();
  innerNode = parts.inner;
  shapeNode = parts.shapeNode.get();
  shapeSprite = parts.shapeSprite;

  // The mask has the photo's size and the photo is centred at the design centre inside it, so the
  // photographed body lies at Body_Position there. Moved by the car's offset, corrected by how far
  // the mask's own centre lies from the design centre (the photo is wider or taller than the design
  // on some screens), the body's centre lands on the canvas's centre.
  const eng::Size photoSize = maskNode->getContentSize();
  const Vec2 frame{photoSize.width / 2 - kScreenCentre.x, photoSize.height / 2 - kScreenCentre.y};
  maskNode->setPosition(kCutOutBase + kCutOutOffset[n] + frame);

  eng::Engine::get().textures().removeAllTextures();

  // A photo or body picture that could not be read has been named by the texture cache.
  const eng::Size size = body->getContentSize();
  const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  if (photoSize.width <= 0 || photoSize.height <= 0 || w <= 0 || h <= 0) return;
  auto canvas = eng::RenderTexture::create(w, h, true);
  if (!canvas) return;
  canvas->beginWithClear(0, 0, 0, 0);
  canvas->drawNode(maskNode);
  canvas->end();

  // Encoded and written after the frame where the host can (station 5, which shows it, waits for it).
  save_ = canvas->saveToFileAhead(kPaintedBodyFile, true, [n](bool ok) {
    game::paintedBody() = ok ? game::PaintedBodyRecord{true, n} : game::PaintedBodyRecord{false, 0};
  });
}
