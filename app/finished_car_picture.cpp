#include "app/finished_car_picture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/run_options.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/engine.h"
#include "engine/media/image_codec.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/file_service.h"
#include "engine/platform/system_info.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"

namespace game {
namespace {

// The body's content rectangle and every child's box, in the body's own coordinates.
eng::Rect carBounds(const eng::Node* body) {
  eng::Size size = body->getContentSize();
  // Starts from the body's own rectangle and can only grow. A 400x200 body with a wheel reaching
  // down to y -30 gives origin (0, -30) and size 400x230.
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

// The 2x pictures a subtree's sprites can be drawn with: the whole pictures of the asset set that
// have one (a canvas, or a picture shown in part, keeps its own). A sprite that already shows its
// 2x picture (a sharp window) needs nothing.
struct SharperPicture {
  std::weak_ptr<eng::Node> sprite;
  std::string name, path;
  std::optional<eng::Image> picture;  // read off the frame
  std::string why;                    // why it could not be read
};

bool wholePicture(const eng::Sprite& sprite, const eng::Texture& texture) {
  const eng::Rect& r = sprite.getTextureRect();
  return r.origin.x == 0 && r.origin.y == 0 && r.size.width == texture.width / texture.density &&
         r.size.height == texture.height / texture.density;
}

void findSharperPictures(eng::Node* node, std::vector<SharperPicture>& out) {
  if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) {
    const std::shared_ptr<eng::Texture>& own = sprite->getTexture();
    if (own && own->density < 2 && !own->changing && wholePicture(*sprite, *own))
      if (std::string path = eng::Engine::get().textures().doubleDensityFile(own->name); !path.empty())
        out.push_back({sprite->shared_from_this(), own->name, path, std::nullopt, {}});
  }
  for (const auto& child : node->getChildren()) findSharperPictures(child.get(), out);
}

// Lends the sprites their 2x pictures for as long as it lives, and gives each its own back.
class SharperLoan {
 public:
  explicit SharperLoan(std::vector<SharperPicture>& pictures) {
    for (SharperPicture& p : pictures) {
      auto node = p.sprite.lock();
      if (!node || !p.picture) continue;
      auto* sprite = static_cast<eng::Sprite*>(node.get());
      auto twice = std::make_shared<eng::Texture>(std::move(*p.picture), p.name);
      twice->density = 2;
      lent_.emplace_back(node, sprite->getTexture());
      sprite->setTexture(std::move(twice));
    }
  }
  ~SharperLoan() {
    for (auto& [node, own] : lent_) static_cast<eng::Sprite*>(node.get())->setTexture(std::move(own));
  }
  SharperLoan(const SharperLoan&) = delete;
  SharperLoan& operator=(const SharperLoan&) = delete;

 private:
  std::vector<std::pair<std::shared_ptr<eng::Node>, std::shared_ptr<eng::Texture>>> lent_;
};

// Where the car stands in its picture (rows from the top) and how wide its lowest part is, from
// the car's own pixels: the row under its wheels and the columns of their bottom parts.
struct Footing {
  int row = 0;
  int left = 0, right = 0;
};

Footing footingOf(const eng::Image& car) {
  Footing f{car.height - 1, 0, car.width - 1};
  int lowest = -1;
  for (int y = car.height - 1; y >= 0 && lowest < 0; --y)
    for (int x = 0; x < car.width; ++x)
      if (car.at(x, y).a >= 128) {
        lowest = y;
        break;
      }
  if (lowest < 0) return f;
  f.row = lowest;
  // The wheels' lower part: the lowest tenth of the car.
  int left = car.width, right = -1;
  for (int y = std::max(0, lowest - car.height / 10); y <= lowest; ++y)
    for (int x = 0; x < car.width; ++x)
      if (car.at(x, y).a >= 128) left = std::min(left, x), right = std::max(right, x);
  if (right >= left) f.left = left, f.right = right;
  return f;
}

}  // namespace

eng::Image onBackdrop(const eng::Image& car) {
  struct Rgb {
    float r, g, b;
  };
  auto mix = [](Rgb a, Rgb b, float t) { return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; };
  // A pale sky, lighter towards the horizon, over a light floor, darker towards the front.
  const Rgb skyTop{186, 223, 246}, skyLow{236, 246, 252}, floorBack{236, 230, 220}, floorFront{214, 205, 191};
  const Rgb horizonLine{205, 197, 184};
  const int side = static_cast<int>(std::lround(car.height * kBackdropSide));
  const int below = static_cast<int>(std::lround(car.height * kBackdropBelow));
  const int width = car.width + 2 * side, height = car.height + side + below;
  Footing foot = footingOf(car);
  foot.row += side, foot.left += side, foot.right += side;
  // The horizon behind the lower half of the wheels; a soft shadow under them, as wide as the car stands.
  const int horizon = foot.row - static_cast<int>(std::lround(car.height * 0.16));
  const float shadowX = (foot.left + foot.right) * 0.5f;
  const float shadowRx = std::max(1.0f, (foot.right - foot.left) * 0.56f);
  const float shadowRy = std::max(1.0f, car.height * 0.05f);
  const float shadowY = static_cast<float>(foot.row);

  eng::Image out(width, height);
  for (int y = 0; y < height; ++y) {
    Rgb row;
    if (y < horizon) row = mix(skyTop, skyLow, horizon > 1 ? static_cast<float>(y) / (horizon - 1) : 1);
    else row = mix(floorBack, floorFront, static_cast<float>(y - horizon) / std::max(1, height - 1 - horizon));
    if (y == horizon || y == horizon + 1) row = mix(row, horizonLine, y == horizon ? 0.8f : 0.35f);
    const float dy = (y - shadowY) / shadowRy;
    const bool shaded = y >= horizon && dy * dy < 1;
    const int carY = y - side;
    const std::uint8_t* src = carY >= 0 && carY < car.height ? car.row(carY) : nullptr;
    std::uint8_t* dst = out.row(y);
    for (int x = 0; x < width; ++x) {
      float light = 1;
      if (shaded) {
        const float dx = (x - shadowX) / shadowRx, d = dx * dx + dy * dy;
        if (d < 1) light = 1 - (1 - d) * (1 - d) * 0.3f;
      }
      // The car over it (its pixels are premultiplied): colour + backdrop x (1 - alpha).
      const int carX = x - side;
      const std::uint8_t* p = src && carX >= 0 && carX < car.width ? src + carX * 4 : nullptr;
      const float keep = (p ? 255 - p[3] : 255) * (light / 255.0f);
      dst[x * 4 + 0] = static_cast<std::uint8_t>((p ? p[0] : 0) + row.r * keep + 0.5f);
      dst[x * 4 + 1] = static_cast<std::uint8_t>((p ? p[1] : 0) + row.g * keep + 0.5f);
      dst[x * 4 + 2] = static_cast<std::uint8_t>((p ? p[2] : 0) + row.b * keep + 0.5f);
      dst[x * 4 + 3] = 255;
    }
  }
  return out;
}

std::string finishedCarFileName(int car, std::time_t when, int k) {
  std::tm local = eng::localTime(when);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M", &local);
  std::string name = std::string(stamp) + " car " + std::to_string(car);
  if (k > 0) name += " (" + std::to_string(k + 1) + ")";
  return name + ".png";
}

bool isFinishedCarFileName(std::string_view name) {
  // "YYYY-MM-DD HH.MM car N.png", N from 1 to 10, perhaps " (K)" before ".png".
  auto digits = [&](std::size_t at, std::size_t n) {
    if (at + n > name.size()) return false;
    for (std::size_t i = at; i < at + n; ++i)
      if (name[i] < '0' || name[i] > '9') return false;
    return true;
  };
  auto is = [&](std::size_t at, std::string_view text) { return name.substr(at, text.size()) == text; };
  if (!digits(0, 4) || !is(4, "-") || !digits(5, 2) || !is(7, "-") || !digits(8, 2) || !is(10, " ") ||
      !digits(11, 2) || !is(13, ".") || !digits(14, 2) || !is(16, " car "))
    return false;
  std::size_t at = 21;
  std::size_t carDigits = digits(at, 2) ? 2 : digits(at, 1) ? 1 : 0;
  if (carDigits == 0 || name[at] == '0') return false;
  at += carDigits;
  if (is(at, " (")) {
    std::size_t close = name.find(')', at + 2);
    if (close == std::string_view::npos || close == at + 2 || !digits(at + 2, close - at - 2)) return false;
    at = close + 1;
  }
  return name.substr(at) == ".png";
}

void clearLeftoverPictures(const std::string& folder) {
  if (folder.empty()) return;
  eng::files().removeLeftoverTemporaries(folder, [](std::string_view target) { return isFinishedCarFileName(target); });
}

namespace {

// The car drawn with its sharper pictures, on the backdrop.
eng::Image drawKeptPicture(eng::Node* carBody, std::vector<SharperPicture>& sharper) {
  KeepTransform keep(carBody);
  SharperLoan loan(sharper);
  eng::Rect bounds = carBounds(carBody);
  int w = static_cast<int>(std::ceil(bounds.size.width)), h = static_cast<int>(std::ceil(bounds.size.height));
  auto canvas = eng::RenderTexture::create(w * kPictureScale, h * kPictureScale);
  if (!canvas) return {};  // refused with its message
  // The body's bottom-left (content origin) lands where the bounds put it inside the canvas.
  carBody->setScale(kPictureScale);
  carBody->setRotation(0);
  carBody->setPosition((carBody->getAnchorPointInPoints() - bounds.origin) * static_cast<float>(kPictureScale));
  canvas->beginWithClear(0, 0, 0, 0);
  canvas->drawNode(carBody);
  canvas->end();
  return onBackdrop(canvas->image());
}

// Encodes and writes the picture under a new name off the frame; reports on the main thread.
void savePicture(eng::Image picture, const std::string& folder, int car) {
  const std::time_t now = std::time(nullptr);
  const int w = picture.width, h = picture.height;
  auto written = std::make_shared<std::string>();
  eng::Engine::get().pictureSaves().run(
      [picture = std::move(picture), folder, car, now, written]() -> std::string {
        std::string reason;
        std::vector<uint8_t> bytes = eng::encodePng(picture, &reason, /*withAlpha=*/false);
        if (bytes.empty()) return reason;
        if (std::string why; !eng::files().prepareFolder(folder, &why)) return "the folder is not usable: " + why;
        *written = eng::files().writeNew([&](int k) { return folder + finishedCarFileName(car, now, k); }, bytes,
                                         &reason);
        return written->empty() ? (reason.empty() ? std::string("unknown failure") : reason) : std::string();
      },
      [folder, car, now, w, h, written](const std::string& reason) {
        auto& engine = eng::Engine::get();
        const std::string shownName =
            written->empty() ? finishedCarFileName(car, now, 0) : written->substr(written->rfind('/') + 1);
        engine.pictureSaves().tellSaved(shownName, w, h, reason.empty());
        if (!reason.empty()) eng::log::error("the picture of the finished car was not kept in " + folder + ": " + reason);
        else eng::log::info("the finished car was kept as " + *written);
      });
}

}  // namespace

void keepFinishedCar(eng::Node* carBody, int car) {
  const std::string folder = runOptions().picturesDir;
  if (folder.empty() || !carBody) return;
  // The 2x pictures are read off the frame, the car is drawn with them on the main thread once
  // they are there, and the file is written off the frame again. Without run-ahead (headless runs)
  // all of it happens at once.
  auto sharper = std::make_shared<std::vector<SharperPicture>>();
  findSharperPictures(carBody, *sharper);
  std::weak_ptr<eng::Node> body = carBody->shared_from_this();
  eng::Engine::get().pictureSaves().run(
      [sharper] {
        for (SharperPicture& p : *sharper) p.picture = eng::readPng(p.path, &p.why);
        return std::string();
      },
      [sharper, body, folder, car](const std::string&) {
        for (const SharperPicture& p : *sharper)
          if (!p.picture) eng::log::error("cannot load picture " + p.path + ": " + p.why);
        auto node = body.lock();
        if (!node) return;  // the station went in the moment the pictures took
        eng::Image picture = drawKeptPicture(node.get(), *sharper);
        if (!picture.empty()) savePicture(std::move(picture), folder, car);
      });
}

}  // namespace game
