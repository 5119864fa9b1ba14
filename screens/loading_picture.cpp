/*
 * Puts a fixed set of sprites on a screen from constant rows and starts their animations, each on
 * its own node, so the blink, the frame loop and the bar run independently. A caller adds the
 * background first and the rest afterwards: background and character share z 0, so the order of
 * adding decides which lies in front. The screen owns the nodes, and LoadingPicture receives plain
 * pointers into that tree, good only while the nodes stay there.
 */
#include "screens/loading_picture.h"

#include <array>
#include <string>
#include <vector>

#include "app/metrics.h"
#include "engine/core/action.h"
#include "engine/core/context.h"
#include "engine/render/animate.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"
#include "gamedata/menu_tables.h"

namespace game {
namespace {

// The picture's nodes on the screen, by view position; equal z draws in this order.
struct PictureRow {
  const char* image;
  eng::Vec2 viewPos;
  // The point of the picture that lands on viewPos: {1, 0.5} puts the middle of the character's
  // right edge at x 1136, whatever the picture's width.
  eng::Vec2 anchor;
  int z;
};
constexpr PictureRow kBackground{"Sp_Bg.png", {568, 320}, {0.5f, 0.5f}, 0};
constexpr PictureRow kTitle{"Sp_Title.png", {257, 640}, {0.5f, 1.0f}, 10};
constexpr PictureRow kCharacter{"Sp_Char.png", {1136, 320}, {1.0f, 0.5f}, 0};
constexpr PictureRow kLoading{"Sp_Loading_1.png", {487, 193}, {0.5f, 0.5f}, 10};
constexpr PictureRow kProgressBack{"SP_Loading_Back.png", {451, 83}, {0.5f, 0.5f}, 10};
constexpr PictureRow kProgressBar{"SP_Loading_Progress.png", {451, 83}, {0.5f, 0.5f}, 10};

// The closed eyes, in the character's own coordinates.
constexpr const char* kBlinkImage = "Sp_Char_EB.png";
constexpr eng::Vec2 kBlinkAt = gamedata::kCharacterEyesAt;

constexpr std::array<const char*, 4> kLoadingFrames{
    {"Sp_Loading_1.png", "Sp_Loading_2.png", "Sp_Loading_3.png", "Sp_Loading_4.png"}};
constexpr float kLoadingFrameSeconds = 0.25f;

template <class T>
T* place(eng::Node* screen, std::shared_ptr<T> node, const PictureRow& row) {
  node->setAnchorPoint(row.anchor);
  node->setPosition(viewPosition(row.viewPos.x, row.viewPos.y));
  return screen->addChild(std::move(node), row.z);
}

eng::Sprite* addSprite(eng::Node* screen, const PictureRow& row) {
  return place(screen, eng::Sprite::create(row.image), row);
}

}  // namespace

std::vector<std::string> loadingPictures() {
  std::vector<std::string> names;
  // kLoading is left out because its image is also the first of kLoadingFrames and would be listed
  // twice.
  for (const PictureRow* row : {&kBackground, &kTitle, &kCharacter, &kProgressBack, &kProgressBar})
    names.emplace_back(row->image);
  names.emplace_back(kBlinkImage);
  names.insert(names.end(), kLoadingFrames.begin(), kLoadingFrames.end());
  return names;
}

eng::Sprite* addLoadingBackground(eng::Node* screen) { return addSprite(screen, kBackground); }

float startBlink(eng::Node* eyes) {
  // A draw of 0.4 gives a wait of 1.3 s, so one round lasts 1.8 s and the 1000 rounds about 30
  // minutes.
  float wait = 1.0f + 0.75f * eng::core().random().uniform01();
  eyes->runAction(eng::repeat(eng::seq(eng::delayTime(wait), eng::show(), eng::delayTime(kBlinkShutSeconds),
                                       eng::hide()),
                              kBlinkRounds));
  return wait;
}

void addLoadingPicture(eng::Node* screen, LoadingPicture& p, std::function<void()> whenFull) {
  p.titleSprite = addSprite(screen, kTitle);
  p.charSprite = addSprite(screen, kCharacter);

  auto eyes = eng::Sprite::create(kBlinkImage);
  eyes->setPosition(kBlinkAt);
  // Hidden from the start, since the first round begins with the wait; otherwise the eyes would be
  // shut all through it.
  eyes->setVisible(false);
  p.charBlinkSprite = p.charSprite->addChild(std::move(eyes), 0);
  startBlink(p.charBlinkSprite);

  p.loadingSprite = addSprite(screen, kLoading);
  std::vector<std::string> frames(kLoadingFrames.begin(), kLoadingFrames.end());
  p.loadingSprite->runAction(eng::repeatForever(eng::animate(frames, kLoadingFrameSeconds)));

  // Must be added before the bar: both have the same place and z, so the later one is drawn on
  // top.
  p.progressBack = addSprite(screen, kProgressBack);

  auto bar = eng::ProgressTimer::create(eng::Sprite::create(kProgressBar.image));
  bar->setType(eng::ProgressTimer::Type::bar);
  // The fixed point is the left edge and only the width changes, so the bar grows to the right at
  // full height.
  bar->setMidpoint({0.0f, 0.5f});
  bar->setBarChangeRate({1.0f, 0.0f});
  bar->setPercentage(0);
  p.progressBar = place(screen, std::move(bar), kProgressBar);
  auto fill = eng::progressFromTo(kLoadingFillSeconds, 0, 100);
  // An empty whenFull is kept out of the sequence, because calling an empty std::function throws.
  if (whenFull) p.progressBar->runAction(eng::seq(std::move(fill), eng::callFunc(std::move(whenFull))));
  else p.progressBar->runAction(std::move(fill));
}

}  // namespace game
