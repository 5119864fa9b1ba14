/*
 * Builds a strip of road tiles, scrolls it, and sends a car along it. No state is kept here: the
 * tiles' own x positions are the scroll state, so the strip must be laid out before the first
 * scroll.
 */
#include "stations/scrolling_road.h"

#include "engine/core/action.h"

#include "app/metrics.h"
#include "engine/render/sprite.h"

namespace game {

void layRoad(std::span<eng::Node* const> tiles, float y) {
  float x = 0;
  for (eng::Node* tile : tiles) {
    tile->setPosition(x, y);
    x += tile->getContentSize().width;
  }
}

void scrollRoad(std::span<eng::Node* const> tiles, float step) {
  const std::size_t n = tiles.size();
  for (std::size_t k = 0; k < n; ++k) {
    eng::Node* tile = tiles[k];
    if (tile->getPositionX() < kRoadWrapX) {
      // For k = 0 of 4 tiles, (0 + 4 - 1) % 4 = 3: the first tile follows the last.
      const eng::Node* before = tiles[(k + n - 1) % n];
      tile->setPositionX(before->getPositionX() + before->getContentSize().width);
    }
  }
  // Moving tiles inside the loop above would set a wrapped tile against a neighbour already moved,
  // overlapping it by step.
  for (eng::Node* tile : tiles) tile->setPositionX(tile->getPositionX() - step);
}

std::array<eng::Sprite*, kRoadTiles> addRoadTiles(eng::Node* parent, const std::string& prefix) {
  std::array<eng::Sprite*, kRoadTiles> tiles{};
  std::array<eng::Node*, kRoadTiles> nodes{};
  for (int k = 0; k < kRoadTiles; ++k) {
    auto* tile = parent->addChild(eng::Sprite::create(prefix + std::to_string(k % 2 + 1) + ".png"), 0);
    tile->setAnchorPoint({0, 0.5f});
    tiles[static_cast<std::size_t>(k)] = tile;
    nodes[static_cast<std::size_t>(k)] = tile;
  }
  layRoad(nodes, viewPosition(0, 320).y);
  return tiles;
}

void startDrive(const CarLayers& car, eng::Vec2 stop, const Drive& d) {
  using namespace eng;
  Node* body = car.body;
  body->setPosition(kDriveStartX, stop.y);
  for (Node* wheel : {car.frontWheel, car.backWheel}) {
    wheel->stopAllActions();
    // The legs last as long as the body's below, so wheels and body change pace together.
    wheel->runAction(seq(rotateBy(d.driveIn, d.turnIn), rotateBy(d.stand, d.turnStanding), rotateBy(d.driveOff, d.turnOff)));
  }
  body->stopAllActions();
  body->runAction(seq(moveTo(d.driveIn, stop), delayTime(d.stand), moveTo(d.driveOff, {kDriveOffX, stop.y})));
}

}  // namespace game
