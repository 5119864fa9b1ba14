// Station 4's photo: "Photo_Car.png", the painted body "Main_Item_Car.png" cut out of it, and the
// way on to station 5.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/paths.h"
#include "engine/render/particle_system.h"
#include "level_4_test_support.h"
#include "stations/Level_5.h"

using namespace level4_test;

namespace {

constexpr Px kMagenta{255, 0, 255, 255};

int countPixels(const eng::Image& img, Px p) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) n += img.at(x, y) == p;
  return n;
}

// Gives a layer a solid magenta picture of its own size, so it can be told in a capture.
void markMagenta(eng::Sprite* s) {
  eng::Size size = s->getContentSize();
  int w = size.width > 0 ? static_cast<int>(size.width) : 120, h = size.height > 0 ? static_cast<int>(size.height) : 80;
  s->setTexture(solidTexture(w, h, kMagenta));
}

struct FrameCase {
  eng::Size frame;
  int photoW, photoH;
};

TEST(Station4Photo, WritesThePhotoAtOnceThePaintedBodyHalfASecondLaterAndGoesOnToStation5) {
  const FrameCase cases[] = {{{1136, 640}, 1136, 640}, {{2340, 1080}, 1386, 640}, {{2048, 1536}, 1136, 852}};
  const bool assets = missingPixelAssets(1).empty();
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
    Visit v(1, c.frame);
    const std::string dir = v.h.saveDir();
    const double tapped = v.h.now();
    v.tapPhoto();
    auto photo = v.savedPicture("Photo_Car.png");
    ASSERT_TRUE(photo) << "on disk when the tap returns";
    EXPECT_EQ(photo->width, c.photoW);
    EXPECT_EQ(photo->height, c.photoH);
    ASSERT_EQ(v.saves.size(), 1u);
    EXPECT_EQ(v.saves[0].file, "Photo_Car.png");
    EXPECT_TRUE(v.saves[0].ok);
    EXPECT_FALSE(std::filesystem::exists(dir + "Main_Item_Car.png"));
    EXPECT_FALSE(v.s->touchListener()->isEnabled());

    v.h.wait(tapped + 0.51 - v.h.now());
    ASSERT_NE(v.s->cutOutView, nullptr);
    EXPECT_EQ(v.s->cutOutView->getParent(), v.s);
    EXPECT_EQ(v.s->cutOutView->getLocalZOrder(), -200) << "behind the background";
    if (assets) {
      auto body = v.savedPicture("Main_Item_Car.png");
      ASSERT_TRUE(body);
      EXPECT_EQ(body->width, 718);
      EXPECT_EQ(body->height, 352);
      ASSERT_EQ(v.saves.size(), 2u);
      EXPECT_EQ(v.saves[1].file, "Main_Item_Car.png");
      EXPECT_TRUE(v.saves[1].ok);
      EXPECT_TRUE(game::paintedBody().written);
      EXPECT_EQ(game::paintedBody().car, 1);
    }
    EXPECT_FALSE(v.s->touchListener()->isEnabled());

    v.h.wait(tapped + 1.1 - v.h.now());
    ASSERT_EQ(v.requests.size(), 1u);
    EXPECT_EQ(v.requests[0].screen, "Level_5");
    EXPECT_FLOAT_EQ(v.requests[0].fade, 0.5f);
    EXPECT_NEAR(v.requests[0].at - tapped, 1.0, 1.5 / 60);
    v.h.wait(0.6);
    EXPECT_EQ(v.h.screenName(), "Level_5");
    auto* five = v.h.screen<Level_5>();
    ASSERT_NE(five, nullptr);
    if (assets) {
      EXPECT_NE(five->carLayers.paintedBody, nullptr) << "station 5 shows the paint";
    }
  }
}

// Only the back layer and the painted body are photographed: the sticker, the cut-out layer, the
// wheels, the background, the panels and the buttons are in neither picture. The screen the child
// sees is the same before and after.
TEST(Station4Photo, TheStickerCutOutLayerAndWheelsAreInNeitherPicture) {
  SKIP_WITHOUT_PIXEL_ASSETS(1);
  Visit v(1);
  v.openPopup(Kind::sticker);
  v.tapChoice(3);
  v.settle();
  for (eng::Sprite* s : {v.s->carLayers.sticker, v.s->carLayers.cut, v.s->carLayers.frontWheel, v.s->carLayers.backWheel, v.s->carLayers.frontRim, v.s->carLayers.backRim})
    markMagenta(s);
  v.s->mainHelper->setVisible(false);  // the sticker's burst moves from frame to frame
  const eng::Image shown = v.screenshot();
  ASSERT_GT(countPixels(shown, kMagenta), 10000) << "the marked layers are on screen";

  v.tapPhoto();
  auto photo = v.savedPicture("Photo_Car.png");
  ASSERT_TRUE(photo);
  EXPECT_EQ(countPixels(*photo, kMagenta), 0);
  for (Vec2 p : {Vec2{1, 1}, Vec2{1134, 638}, Vec2{403, 585}, Vec2{551, 585}, Vec2{699, 585}, Vec2{50, 594},
                 Vec2{1080, 594}})
    EXPECT_EQ(pixelAt(*photo, p)->a, 0) << p.x << "," << p.y;
  EXPECT_EQ(pixelAt(*photo, {585, 295})->a, 255) << "the body";

  // Everything is back where it was; only the photo button has started its press pulse.
  const eng::Image after = v.screenshot();
  const eng::Size bs = v.s->buttons.next->getContentSize();  // it pulses: at most its full size
  const Vec2 bp = v.s->buttons.next->getPosition();
  const eng::Rect button{bp.x - bs.width / 2, bp.y - bs.height / 2, bs.width, bs.height};
  int changed = 0;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      const Vec2 p{x + 0.5f, after.height - y - 0.5f};
      if (!button.containsPoint(p) && after.at(x, y) != shown.at(x, y)) ++changed;
    }
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(v.s->carLayers.sticker->getPosition(), (Vec2{585, 295}));

  v.h.wait(0.55);
  auto body = v.savedPicture("Main_Item_Car.png");
  ASSERT_TRUE(body);
  EXPECT_EQ(countPixels(*body, kMagenta), 0);
}

// The bursts of a sticker or a rim choice run for a while; a photo taken then shows the car just
// as a photo without any choice does, with no burst pixel frozen into the paint.
TEST(Station4Photo, APhotoTakenDuringABurstHasNoBurstInIt) {
  SKIP_WITHOUT_PIXEL_ASSETS(1);
  std::optional<eng::Image> plain;
  {
    Visit v(1);
    v.tapPhoto();
    plain = v.savedPicture("Photo_Car.png");
  }
  ASSERT_TRUE(plain);
  struct Case {
    Kind popup;
    double after;  // seconds from the choice to the photo
  } cases[] = {{Kind::sticker, 0.4}, {Kind::rim, 0.4}, {Kind::sticker, 0.9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.popup == Kind::sticker ? "sticker" : "rim") << ", photo " << c.after
                                    << " s after the choice");
    Visit v(1);
    v.openPopup(c.popup);
    v.tapChoice(5);
    v.h.wait(c.after - 2.0 / 60);
    int live = 0;
    for (auto& child : v.s->mainHelper->getChildren())
      if (auto* p = dynamic_cast<eng::ParticleSystem*>(child.get())) live += p->getParticleCount();
    ASSERT_GT(live, 0) << "the burst is running";
    v.tapPhoto();
    auto photo = v.savedPicture("Photo_Car.png");
    ASSERT_TRUE(photo);
    ASSERT_EQ(photo->width, plain->width);
    ASSERT_EQ(photo->height, plain->height);
    int differ = 0;
    for (int y = 0; y < photo->height; ++y)
      for (int x = 0; x < photo->width; ++x) differ += !near(photo->at(x, y), plain->at(x, y), 1);
    EXPECT_EQ(differ, 0) << "pixels of the burst in the photo";
    EXPECT_TRUE(v.s->mainHelper->isVisible()) << "the bursts go on on screen";
  }
}

// Paint beyond the silhouette is in the photo but not in the painted body, which is exactly the
// photographed body inside the silhouette: car 1's body centre lands on the picture's centre.
TEST(Station4Photo, ThePaintedBodyIsThePhotoInsideTheSilhouette) {
  SKIP_WITHOUT_PIXEL_ASSETS(1);
  const int car = 1;
  auto sil = Silhouette::of(car);
  ASSERT_TRUE(sil);
  const int W = sil->body.width, H = sil->body.height;
  Visit v(car);
  v.pickColour(10);
  const Px paint = opaque({255, 64, 34});
  // Across the whole picture at mid height: beside the body at both ends.
  const Vec2 offset = level4::kPaintOffset[car];
  const float row = H / 2.0f;
  v.line(Vec2{-30, row} + offset, Vec2{W + 30.0f, row} + offset);
  v.tapPhoto();
  v.h.wait(0.55);
  auto photo = v.savedPicture("Photo_Car.png");
  auto body = v.savedPicture("Main_Item_Car.png");
  ASSERT_TRUE(photo && body);
  ASSERT_EQ(body->width, W);
  ASSERT_EQ(body->height, H);

  const Vec2 corner = v.worldOf(level4::kBodyPosition[car]) - Vec2{W / 2.0f, H / 2.0f};
  int spilled = 0, painted = 0, wrong = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Vec2 c{x + 0.5f, y + 0.5f};
      const Px out = *pixelAt(*body, c), shot = *pixelAt(*photo, corner + c);
      const Px canvas = *v.canvasPixel(c);
      if (!sil->inside(x, y)) {
        wrong += out.a != 0;
        if (canvas.a == 255) spilled += near(shot, paint);
        continue;
      }
      wrong += !near(out, shot, 1);
      if (canvas.a == 255) painted += near(out, paint);
    }
  EXPECT_EQ(wrong, 0) << "pixels that differ from the photo inside the silhouette or show outside it";
  EXPECT_GT(spilled, 50) << "the paint beside the body is in the photo";
  EXPECT_GT(painted, W * 10);
  ASSERT_NE(v.s->cutOutView, nullptr);
  EXPECT_EQ(v.s->cutOutView->maskNode->getNodeToParentTransform().apply(level4::kBodyPosition[car]), (Vec2{359, 176}));
}

// The body's centre lands on the painted body's centre for every car and on every frame shape.
TEST(Station4Photo, TheCutOutPutsEachBodysCentreOnThePicturesCentre) {
  const bool assets = missingPixelAssets(1).empty();
  for (eng::Size frame : {eng::Size{1136, 640}, eng::Size{2340, 1080}, eng::Size{2048, 1536}}) {
    for (int car = 1; car <= gamedata::kCarCount; ++car) {
      if (!assets && car > 1) break;
      SCOPED_TRACE(testing::Message() << "car " << car << " on " << frame.width << " x " << frame.height);
      Visit v(car, frame);
      v.tapPhoto();
      v.h.wait(0.55);
      ASSERT_NE(v.s->cutOutView, nullptr);
      const Vec2 centre =
          v.s->cutOutView->maskNode->getNodeToParentTransform().apply(level4::kBodyPosition[static_cast<std::size_t>(car)]);
      if (car == 1) {
        EXPECT_NEAR(centre.x, 359, 1e-3);
        EXPECT_NEAR(centre.y, 176, 1e-3);
      }
      if (!assets) continue;
      auto sil = Silhouette::of(car);
      ASSERT_TRUE(sil);
      EXPECT_NEAR(centre.x, sil->body.width / 2.0f, 1e-3);
      EXPECT_NEAR(centre.y, sil->body.height / 2.0f, 1e-3);
      // Away from the 1136-wide design the photographed body may lie up to half a pixel off the
      // silhouette; nearly all of the silhouette is still covered.
      auto body = v.savedPicture("Main_Item_Car.png");
      ASSERT_TRUE(body);
      int inside = 0, covered = 0;
      for (int y = 0; y < body->height; ++y)
        for (int x = 0; x < body->width; ++x)
          if (sil->inside(x, y)) {
            ++inside;
            covered += pixelAt(*body, {x + 0.5f, y + 0.5f})->a != 0;
          }
      EXPECT_GT(covered, inside * 0.99);
    }
  }
}

TEST(Station4Photo, ASecondPhotoInOneRunUsesTheSecondPicture) {
  SKIP_WITHOUT_PIXEL_ASSETS(2);
  const int car = 2;
  const Vec2 centre = level4::kBodyPosition[car];
  Visit v(car);
  auto paintAndShoot = [&](int colour) {
    v.pickColour(colour);
    v.line(centre - Vec2{80, 0}, centre + Vec2{80, 0});
    v.tapPhoto();
    v.h.wait(1.7);
    ASSERT_EQ(v.h.screenName(), "Level_5");
  };
  // The painted body's pixel under the middle of the stroke (found while station 4 still runs).
  const Vec2 at = v.s->canvasPoint(v.worldOf(centre)) + Vec2{0.5f, 0.5f};
  auto middle = [&](const eng::Image& img) { return *pixelAt(img, at); };
  paintAndShoot(3);
  auto first = v.savedPicture("Main_Item_Car.png");
  ASSERT_TRUE(first);
  EXPECT_TRUE(near(middle(*first), opaque({255, 0, 153})));

  v.reenter();
  paintAndShoot(8);
  auto second = v.savedPicture("Main_Item_Car.png");
  ASSERT_TRUE(second);
  EXPECT_TRUE(near(middle(*second), opaque({0, 227, 67})));
  // Station 5 shows the new picture, not the one it read on the first visit.
  auto* five = v.h.screen<Level_5>();
  ASSERT_NE(five, nullptr);
  ASSERT_NE(five->carLayers.paintedBody, nullptr);
  EXPECT_TRUE(five->carLayers.paintedBody->getTexture()->rgba == second->rgba);
}

// A save that fails is reported and station 5 shows the car without paint, never an old picture.
TEST(Station4Photo, AFailedPaintedBodySaveIsReportedAndStation5ShowsNoPaint) {
  SKIP_WITHOUT_PIXEL_ASSETS(1);
  Visit v(1);
  game::paintedBody() = {true, 1};  // as an earlier visit of this run left it
  std::filesystem::create_directories(v.h.saveDir() + "Main_Item_Car.png");  // cannot be replaced
  ErrorsMentioning errors("Main_Item_Car.png");
  v.tapPhoto();
  v.h.wait(0.55);
  EXPECT_EQ(errors.messages.size(), 1u) << "one message names the file";
  ASSERT_EQ(v.saves.size(), 2u);
  EXPECT_TRUE(v.saves[0].ok);
  EXPECT_EQ(v.saves[1].file, "Main_Item_Car.png");
  EXPECT_FALSE(v.saves[1].ok);
  EXPECT_EQ(v.saves[1].w, 718);
  EXPECT_FALSE(game::paintedBody().written);
  v.h.wait(1.2);
  auto* five = v.h.screen<Level_5>();
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->carLayers.paintedBody, nullptr);
}

TEST(Station4Photo, AFailedPhotoIsNotCutOutAndTheOldPaintedBodyIsNotShown) {
  Visit v(1);
  eng::Image old(4, 4);
  std::filesystem::create_directories(v.h.saveDir());
  ASSERT_TRUE(eng::savePng(old, v.h.saveDir() + "Main_Item_Car.png"));
  const auto oldTime = std::filesystem::last_write_time(v.h.saveDir() + "Main_Item_Car.png");
  game::paintedBody() = {true, 1};
  std::filesystem::create_directories(v.h.saveDir() + "Photo_Car.png");
  ErrorsMentioning errors("Photo_Car.png");
  v.tapPhoto();
  EXPECT_EQ(errors.messages.size(), 1u) << "one message names the file";
  ASSERT_EQ(v.saves.size(), 1u);
  EXPECT_FALSE(v.saves[0].ok);
  EXPECT_FALSE(v.s->photoSaved());
  v.h.wait(0.55);
  EXPECT_EQ(v.saves.size(), 1u) << "nothing is cut out of an old photo";
  EXPECT_FALSE(game::paintedBody().written);
  EXPECT_EQ(std::filesystem::last_write_time(v.h.saveDir() + "Main_Item_Car.png"), oldTime);
  v.h.wait(1.2);
  auto* five = v.h.screen<Level_5>();
  ASSERT_NE(five, nullptr) << "the game goes on";
  EXPECT_EQ(five->carLayers.paintedBody, nullptr);
}

TEST(Station4Photo, TapsDuringThePhotoStepAreRefused) {
  Visit v(1);
  v.tapPhoto();
  for (double t : {0.2, 0.3, 0.3}) {
    v.h.wait(t);
    v.tapPhoto();
    v.h.tapView(game::kBackButtonView);
  }
  v.h.wait(0.6);
  EXPECT_EQ(v.h.screenName(), "Level_5");
  ASSERT_EQ(v.requests.size(), 1u);
  EXPECT_EQ(v.requests[0].screen, "Level_5");
  int photos = 0;
  for (auto& s : v.saves) photos += s.file == "Photo_Car.png";
  EXPECT_EQ(photos, 1);
}

TEST(Station4Photo, TheBackButtonAndTheBackKeyLeaveForTheLoadingScreen) {
  {
    Visit v(1);
    const double tapped = v.h.now();
    v.h.tapView(game::kBackButtonView);
    v.h.wait(0.6);
    ASSERT_EQ(v.requests.size(), 1u);
    EXPECT_EQ(v.requests[0].screen, "Loading_Screen");
    EXPECT_FLOAT_EQ(v.requests[0].fade, 0.5f);
    EXPECT_NEAR(v.requests[0].at - tapped, 0.5, 1.5 / 60);
  }
  {
    Visit v(1);
    v.h.wait(1.1);  // the key listener is on 1 s after the build
    const double pressed = v.h.now();
    v.h.backKey();
    v.h.frames(1);
    ASSERT_EQ(v.requests.size(), 1u);
    EXPECT_EQ(v.requests[0].screen, "Loading_Screen");
    EXPECT_NEAR(v.requests[0].at, pressed, 1e-9);
  }
}

// As the window has it: the photo is encoded and written on a worker thread while the frames go on;
// the cut-out waits for it, takes a photo that was written, and leaves out one that failed.
TEST(Station4Photo, APhotoSavedAheadIsCutOutOnceWrittenAndAFailedOneIsNot) {
  const bool assets = missingPixelAssets(1).empty();
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing" : "written");
    Visit v(1);
    v.h.engine().pictureSaves().setRunAhead(true);
    game::paintedBody() = {};
    if (fails) std::filesystem::create_directories(v.h.saveDir() + "Photo_Car.png");
    ErrorsMentioning errors("Photo_Car.png");
    v.tapPhoto();
    v.h.wait(0.55);
    EXPECT_EQ(errors.messages.size(), fails ? 1u : 0u);
    ASSERT_GE(v.saves.size(), 1u);
    EXPECT_EQ(v.saves[0].file, "Photo_Car.png");
    EXPECT_EQ(v.saves[0].ok, !fails);
    EXPECT_EQ(v.s->photoSaved(), !fails);
    // The cut-out waited for the photo; only its own painted body goes on ahead, until station 5,
    // which shows it, waits for it in turn.
    EXPECT_EQ(v.h.engine().pictureSaves().running(), assets && !fails ? 1u : 0u);
    if (assets) {
      EXPECT_EQ(Level_5::freshPaintedBody().empty(), fails);
      EXPECT_EQ(v.h.engine().pictureSaves().running(), 0u);
      EXPECT_EQ(v.saves.size(), fails ? 1u : 2u) << "the cut-out only of a photo written";
      EXPECT_EQ(game::paintedBody().written, !fails);
    }
    v.h.engine().pictureSaves().setRunAhead(false);
  }
}

}  // namespace
