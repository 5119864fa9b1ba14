// Station 4's three popups: the brush colour, the sticker and the rim colour.

#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "level_4_test_support.h"

using namespace level4_test;

namespace {

// One row per popup for the layout test. The tag finds the popup's layer among the screen's
// children, so a lookup by it tells open from closed; a null overlayImage makes the test expect a
// separate picture for each choice instead of one tinted picture.
struct PopupCase {
  Kind kind;
  int tag;
  const char* choiceImage;   // choice 1's picture
  const char* overlayImage;  // over each tinted choice; none for stickers
};
const PopupCase kPopups[] = {
    {Kind::colour, 6470, "view_4_Panel_Back_Color.png", "view_4_Panel_Front_Color.png"},
    {Kind::sticker, 6471, "View_4_Panel_2_1.png", nullptr},
    {Kind::rim, 6472, "view_4_Panel_Back_Rim.png", "view_4_Panel_Front_Rim.png"},
};

// Each row gets its own Visit, so no popup is opened over what an earlier one left behind. The
// clock is read before the tap, because the pop-in times below count from there.
TEST(Station4Popups, EachPanelOpensItsPopupWithTheSharedLayoutPoppingIn) {
  for (const PopupCase& c : kPopups) {
    SCOPED_TRACE(c.tag);
    Visit v(6);
    const double opened = v.h.now();
    v.tapPanel(c.kind);
    eng::Node* layer = v.s->getChildByTag(c.tag);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), v.s) << "on the screen, over the buttons";
    EXPECT_EQ(layer->getLocalZOrder(), 1001);
    EXPECT_EQ(layer->getPosition(), game::gameLayerPosition());
    const Level_4::Popup& p = v.s->popup(c.kind);
    expectPicture(p.backdrop, "Black_Bg.png");
    expectPicture(p.frame, "View_4_Popup.png");
    EXPECT_EQ(p.backdrop->getPosition(), (Vec2{568, 320}));
    EXPECT_EQ(p.frame->getPosition(), (Vec2{568, 320}));
    expectPicture(p.closeButton, "Shop_Close.png");
    EXPECT_EQ(p.closeButton->getPosition(), (Vec2{916, 491}));
    expectPicture(p.choices[0], c.choiceImage);
    EXPECT_EQ(p.choices[0]->getPosition(), (Vec2{306, 394}));
    // Indices 0 to 4 are the upper row and 5 to 9 the lower one; checking both ends of each row
    // pins the grid.
    EXPECT_EQ(p.choices[4]->getPosition(), (Vec2{834, 394}));
    EXPECT_EQ(p.choices[5]->getPosition(), (Vec2{306, 257}));
    EXPECT_EQ(p.choices[9]->getPosition(), (Vec2{834, 257}));
    for (int k = 1; k <= 10; ++k) {
      const eng::Sprite* choice = p.choices[k - 1];
      if (c.overlayImage) {
        // The tint goes on the choice alone. Its overlay is a child but has to stay white, so the
        // front picture keeps its own colours.
        EXPECT_EQ(choice->getColor(), Common_Color_Code[static_cast<std::size_t>(k - 1)]);
        ASSERT_NE(p.overlays[k - 1], nullptr);
        EXPECT_EQ(p.overlays[k - 1]->getParent(), choice);
        expectPicture(p.overlays[k - 1], c.overlayImage);
        EXPECT_EQ(p.overlays[k - 1]->getColor(), eng::Color3B::white());
      } else {
        expectPicture(choice, "View_4_Panel_2_" + std::to_string(k) + ".png");
        EXPECT_EQ(p.overlays[k - 1], nullptr);
      }
    }
    // Choice k starts at scale 0 and waits 0.1 k s before it pops in over 0.2 s.
    auto scales = [&] {
      std::vector<float> out;
      for (auto* choice : p.choices) out.push_back(choice->getScale());
      return out;
    };
    EXPECT_EQ(scales(), std::vector<float>(10, 0.0f));
    // At 0.55 s choice 1 is past its 0.1 s wait while choice 7 has not begun. The further 0.7 s
    // reaches 1.25 s, just after choice 10 ends at 1.0 + 0.2 = 1.2 s.
    v.h.wait(opened + 0.55 - v.h.now());
    std::vector<float> mid = scales();
    EXPECT_NE(mid[0], 0.0f);
    EXPECT_EQ(mid[6], 0.0f) << "choice 7 waits 0.7 s";
    v.h.wait(0.7);
    EXPECT_EQ(scales(), std::vector<float>(10, 1.0f));
  }
}

// The click sound's count shows whether a tap was taken. The close button is tried at 0.6 s and a
// choice at 1.1 s; had the first one worked, the popup would be gone and the last tap at 1.25 s
// could not pick colour 2.
TEST(Station4Popups, TapsInTheFirst1Point2SecondsAreIgnoredEvenOnTheCloseButton) {
  Visit v(1);
  v.tapPanel(Kind::colour);
  const double opened = v.h.now();
  standIn(v.s->colourPopup.closeButton, 60, 60);
  for (auto* c : v.s->colourPopup.choices) standIn(c, 110, 110);
  const int taps = v.h.countEffect("tap button.mp3");
  v.h.wait(0.6);
  v.tapClose();
  // Waits only for what is left of the 1.1 s, so time used by the taps themselves does not push
  // the next one past the 1.2 s limit.
  v.h.wait(1.1 - (v.h.now() - opened));
  v.tapChoice(2);
  EXPECT_EQ(v.h.countEffect("tap button.mp3"), taps);
  EXPECT_EQ(v.s->Paint_Brush->getColor(), (eng::Color3B{0, 0, 255}));
  v.h.wait(1.25 - (v.h.now() - opened));
  v.tapChoice(2);
  EXPECT_EQ(v.h.countEffect("tap button.mp3"), taps + 1);
  EXPECT_EQ(v.s->Paint_Brush->getColor(), (eng::Color3B{255, 203, 65}));
}

TEST(Station4Popups, CloseButtonClosesAfterPointThreeSecondsAndChangesNothing) {
  Visit v(1);
  v.openPopup(Kind::rim);
  const int taps = v.h.countEffect("tap button.mp3");
  v.tapClose();
  EXPECT_EQ(v.h.countEffect("tap button.mp3"), taps + 1);
  EXPECT_GT(v.s->rimPopup.closeButton->getNumberOfRunningActions(), 0) << "the button pulses";
  // The layer stays 0.3 s, and no touch gets through meanwhile.
  v.h.wait(0.2);
  ASSERT_NE(v.s->getChildByTag(6472), nullptr);
  v.tapChoice(4);
  EXPECT_EQ(Car_Rymes_Color, 1);
  // 0.2 + 0.15 = 0.35 s after the close tap, just past the 0.3 s the layer stays.
  v.h.wait(0.15);
  EXPECT_EQ(v.s->getChildByTag(6472), nullptr);
  // Opening the rim popup set mode 3, and closing it without a choice does not put the earlier
  // mode back.
  EXPECT_EQ(v.s->Paint_Mode, 3);
  EXPECT_EQ(v.s->carLayers.frontRim->getColor(), eng::Color3B::white());
  EXPECT_EQ(Car_Rymes_Color, 1);
}

TEST(Station4Popups, ATapOutsideEveryChoiceAndTheCloseButtonDoesNothing) {
  Visit v(1);
  v.openPopup(Kind::sticker);
  const int taps = v.h.countEffect("tap button.mp3");
  // The first point lies in the gap between four choices: columns 132 apart put the second at 438,
  // so 372 is halfway from 306, and 325 is about midway between rows 394 and 257. The others lie
  // below the lower row and up beyond the left column.
  for (Vec2 p : {Vec2{372, 325}, Vec2{568, 180}, Vec2{100, 600}}) v.h.tap(p);
  EXPECT_EQ(v.h.countEffect("tap button.mp3"), taps);
  v.h.wait(0.5);
  EXPECT_NE(v.s->getChildByTag(6471), nullptr);
  EXPECT_EQ(Car_Texture, 0);
  // Nor does a panel under the popup answer.
  v.tapPanel(Kind::colour);
  EXPECT_EQ(v.s->Paint_Mode, 2);
  EXPECT_EQ(v.s->getChildByTag(6470), nullptr);
}

TEST(Station4Popups, Sticker7OfCar3ShowsItsPictureAndBurstsAtTheBody) {
  Visit v(3);
  // Hidden first, so that the visibility check below proves the choice itself shows the layer.
  v.s->carLayers.sticker->setVisible(false);
  v.openPopup(Kind::sticker);
  v.tapChoice(7);
  EXPECT_EQ(Car_Texture, 7);
  expectPicture(v.s->carLayers.sticker, "View_4_strickers_3_7.png");
  EXPECT_TRUE(v.s->carLayers.sticker->isVisible());
  EXPECT_EQ(v.s->carLayers.sticker->getPosition(), (Vec2{556, 295}));
  EXPECT_GT(v.s->stickerPopup.choices[6]->getNumberOfRunningActions(), 0) << "the chosen thumbnail pulses";
  ASSERT_NE(v.s->mainHelper->partiOne, nullptr);
  EXPECT_EQ(v.s->mainHelper->partiOne->getPosition(), (Vec2{556, 295}));
  // Either of two sounds may accompany the burst, so their counts are added and the sum must rise
  // by exactly one. The count is taken after the tap, so the sound has to start later, within the
  // 0.35 s wait.
  const int sparkles = v.h.countEffect("particle_sparkle.mp3") + v.h.countEffect("particle_1.mp3");
  v.h.wait(0.35);
  EXPECT_EQ(v.h.countEffect("particle_sparkle.mp3") + v.h.countEffect("particle_1.mp3"), sparkles + 1);
  EXPECT_EQ(v.s->getChildByTag(6471), nullptr);
}

TEST(Station4Popups, RimColour4TintsBothRimsAndBurstsAtBothWheels) {
  Visit v(2);
  v.openPopup(Kind::rim);
  v.tapChoice(4);
  EXPECT_EQ(Car_Rymes_Color, 4);
  EXPECT_EQ(v.s->carLayers.frontRim->getColor(), (eng::Color3B{0, 63, 196}));
  EXPECT_EQ(v.s->carLayers.backRim->getColor(), (eng::Color3B{0, 63, 196}));
  ASSERT_NE(v.s->mainHelper->partiOne, nullptr);
  ASSERT_NE(v.s->mainHelper->partiTwo, nullptr);
  EXPECT_EQ(v.s->mainHelper->partiOne->getPosition(), (Vec2{784, 157}));
  EXPECT_EQ(v.s->mainHelper->partiTwo->getPosition(), (Vec2{377, 160}));
  // The brush keeps its colour; the body its tint.
  EXPECT_EQ(v.s->Paint_Brush->getColor(), (eng::Color3B{0, 0, 255}));
  EXPECT_EQ(v.s->carLayers.body->getColor(), Color_Code[1]);
}

TEST(Station4Popups, AChoiceIsTakenOnceThoughTheFingerTapsAgain) {
  Visit v(1);
  v.openPopup(Kind::colour);
  v.tapChoice(5);
  // Force the gate open while the popup is still closing: the second tap is still refused.
  v.s->setTouche(1);
  v.tapChoice(6);
  EXPECT_EQ(v.s->Paint_Brush->getColor(), (eng::Color3B{100, 0, 19}));
  v.settle();
  EXPECT_EQ(v.s->getChildByTag(6470), nullptr);
  // The stored pointer must be cleared along with the node, since a removed layer must not pass
  // for an open popup.
  EXPECT_EQ(v.s->colourPopup.layer, nullptr);
}

}  // namespace

namespace {

// While a modal popup of the system is up, the station answers neither touches nor the back key.
TEST(Station4Popups, WhileAModalPopupIsUpNothingAnswers) {
  Visit v(1);
  // The back key's listener starts 1 s after the build; without this wait the key would be ignored
  // anyway and the test would prove nothing.
  v.h.wait(1.1);
  // A sticker tap that got through would change this to 2, so a mode still at 1 shows that the
  // panel did not answer.
  v.s->Paint_Mode = 1;
  isReviewRunning = true;
  v.tapPanel(Kind::sticker);
  EXPECT_EQ(v.s->getChildByTag(6471), nullptr);
  EXPECT_EQ(v.s->Paint_Mode, 1);
  v.h.down(level4::kBodyPosition[1]);
  v.h.move(level4::kBodyPosition[1] + Vec2{40, 0});
  EXPECT_EQ(v.s->lastDabCount(), 0);
  v.h.up(level4::kBodyPosition[1] + Vec2{40, 0});
  v.tapPhoto();
  v.h.backKey();
  // Long enough for a leaked request to appear: a photo asks for station 5 after 1.0 s.
  v.h.wait(1.2);
  EXPECT_TRUE(v.requests.empty());
  EXPECT_TRUE(v.saves.empty());
  EXPECT_EQ(v.h.countEffect("tap button.mp3"), 0);
  // The flag is global and outlives this Visit, so it is put back for the tests that follow. Only
  // EXPECT checks stand above, so a failed one still reaches this line.
  isReviewRunning = false;
}

}  // namespace
