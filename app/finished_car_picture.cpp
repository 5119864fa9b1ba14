#include "app/finished_car_picture.h"

#include <algorithm>
#include <cmath>

#include "app/run_options.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/engine.h"
#include "engine/media/image_codec.h"
#include "engine/platform/file_service.h"
#include "engine/platform/system_info.h"
#include "engine/render/render_texture.h"

namespace game {
namespace {

// The body's content rectangle and every child's box, in the body's own coordinates.
eng::Rect carBounds(const eng::Node* body) {
  eng::Size size = body->getContentSize();
  float minX = 0, minY = 0, maxX = size.width, maxY = size.height;
  for (const auto& child : body->getChildren()) {
    if (!child->isVisible()) continue;
    eng::Rect box = child->getBoundingBox();
    minX = std::min(minX, box.getMinX());
    minY = std::min(minY, box.getMinY());
    maxX = std::max(maxX, box.getMaxX());
    maxY = std::max(maxY, box.getMaxY());
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// Puts a node's transform back when it leaves the scope.
class KeepTransform {
 public:
  explicit KeepTransform(eng::Node* n)
      : n_(n), position_(n->getPosition()), sx_(n->getScaleX()), sy_(n->getScaleY()), rotation_(n->getRotation()) {}
  ~KeepTransform() {
    n_->setPosition(position_);
    n_->setScale(sx_, sy_);
    n_->setRotation(rotation_);
  }

 private:
  eng::Node* n_;
  eng::Vec2 position_;
  float sx_, sy_, rotation_;
};

}  // namespace

std::string finishedCarFileName(int car, std::time_t when, int k) {
  std::tm local = eng::localTime(when);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M", &local);
  std::string name = std::string(stamp) + " car " + std::to_string(car);
  if (k > 0) name += " (" + std::to_string(k + 1) + ")";
  return name + ".png";
}

std::string keepFinishedCar(eng::Node* carBody, int car) {
  const std::string& folder = runOptions().picturesDir;
  if (folder.empty() || !carBody) return {};
  eng::Image picture;
  {
    KeepTransform keep(carBody);
    eng::Rect bounds = carBounds(carBody);
    int w = static_cast<int>(std::ceil(bounds.size.width)), h = static_cast<int>(std::ceil(bounds.size.height));
    auto canvas = eng::RenderTexture::create(w, h);
    if (!canvas) return {};  // refused with its message
    // The body's bottom-left (content origin) lands where the bounds put it inside the canvas.
    carBody->setScale(1);
    carBody->setRotation(0);
    carBody->setPosition(carBody->getAnchorPointInPoints() - bounds.origin);
    canvas->beginWithClear(0, 0, 0, 0);
    canvas->drawNode(carBody);
    canvas->end();
    picture = canvas->image();
  }
  std::string reason;
  std::vector<uint8_t> bytes = eng::encodePng(picture, &reason);
  std::string written;
  if (!bytes.empty()) {
    if (std::string why; !eng::files().prepareFolder(folder, &why)) {
      reason = "the folder is not usable: " + why;
    } else {
      const std::time_t now = std::time(nullptr);
      written = eng::files().writeNew([&](int k) { return folder + finishedCarFileName(car, now, k); }, bytes, &reason);
    }
  }
  auto& engine = eng::Engine::get();
  std::string shownName = written.empty() ? finishedCarFileName(car, std::time(nullptr), 0)
                                          : written.substr(written.rfind('/') + 1);
  if (engine.onImageSaved) engine.onImageSaved(shownName, picture.width, picture.height, !written.empty());
  if (written.empty()) {
    eng::log::error("the picture of the finished car was not kept in " + folder + ": " + reason);
  } else {
    eng::log::info("the finished car was kept as " + written);
  }
  return written;
}

}  // namespace game
