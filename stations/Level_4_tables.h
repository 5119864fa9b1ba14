#pragma once
// The paint shop's numbers, all in one place: where each car's body and wheels stand, how far a
// brush dab lands from the finger, where the photo cut-out puts the body, the three panels, the
// corner buttons and the popups' shared layout. Per-car tables are indexed by the car number;
// entry 0 is never read.

#include <array>

#include "engine/core/math.h"
#include "gamedata/car_tables.h"

namespace level4 {

using eng::Vec2;
using PointTable = gamedata::ByCarNumber<Vec2>;

// Where the body (and every body-sized layer) is centred, design positions.
inline constexpr PointTable kBodyPosition = gamedata::byCarNumber(&gamedata::CarData::bodyCentre);

// The wheels' centres; the front wheel is the one at the larger x.
inline constexpr PointTable kFrontWheelPosition = gamedata::byCarNumber(&gamedata::CarData::paintFrontWheel);
inline constexpr PointTable kBackWheelPosition = gamedata::byCarNumber(&gamedata::CarData::paintBackWheel);

// A dab lands at the touch point minus the game layer's offset and this point, in the paint
// canvas's pixels (origin at the body's bottom-left). It is close to, but for most cars a few
// units away from, the body's bottom-left corner, so the dab sits a little off the finger.
inline constexpr PointTable kPaintOffset = gamedata::byCarNumber(&gamedata::CarData::paintOffset);

// The photo cut-out: the mask holding the photo is moved to kCutOutBase + this (plus the game
// layer's offset) before it is drawn into the body-sized canvas, which puts the body's centre on
// the canvas's centre.
inline constexpr Vec2 kCutOutBase{250, 50};
inline constexpr PointTable kCutOutOffset = gamedata::byCarNumber(&gamedata::CarData::cutOutOffset);

// The photo and the painted body cut out of it, in the writable directory.
inline constexpr const char* kPhotoFile = "Photo_Car.png";
inline constexpr const char* kPaintedBodyFile = "Main_Item_Car.png";

// Where the background (a view position) and its copy in the mask (a design position) are centred.
inline constexpr Vec2 kScreenCentre{568, 320};

// Panels along the top (design positions): colour, sticker, rim colour.
inline constexpr std::array<Vec2, 3> kPanelPositions{{{403, 585}, {551, 585}, {699, 585}}};
inline constexpr int kPanelZ = 3;

// The brush template waits here, far outside every canvas and the screen.
inline constexpr Vec2 kBrushRest{100000, 100000};
inline constexpr eng::Color3B kBrushStartColour{0, 0, 255};

// Game-layer z-orders of the station-4 car layout.
inline constexpr int kBackLayerZ = 0, kBodyZ = 0, kMaskZ = 2, kStickerZ = 2, kCutZ = 3, kWheelZ = 3;
inline constexpr int kPaintCanvasZ = 1;  // on the body, over it
inline constexpr int kBrushZ = 5;
inline constexpr int kEffectsZ = 1001;
// Where the photo cut-out layer sits: behind the background, never seen.
inline constexpr int kCutOutLayerZ = -200;

// Touch gate delays and the photo step's timing, seconds.
inline constexpr float kPhotoGate = 0.5f;      // after the photo tap, until the cut-out
inline constexpr float kCutOutGate = 0.5f;     // after the cut-out, until the fade starts
inline constexpr float kToStation5 = 0.5f;     // from the cut-out to the fade

// --- the popups ---
inline constexpr int kColourPopupTag = 6470, kStickerPopupTag = 6471, kRimPopupTag = 6472;
inline constexpr int kPopupZ = 1001;
inline constexpr int kChoiceCount = 10;

struct PopupLayout {
  Vec2 backdrop;
  Vec2 frame;
  std::array<Vec2, kChoiceCount> choices;
  Vec2 close;
};
// The same for all three popups (design positions in the popup layer).
inline constexpr PopupLayout kPopupLayout{
    {568, 320},
    {568, 320},
    {{{306, 394}, {438, 394}, {570, 394}, {702, 394}, {834, 394},
      {306, 257}, {438, 257}, {570, 257}, {702, 257}, {834, 257}}},
    {916, 491}};

// Choice k waits kChoiceFirstDelay + (k - 1) * kChoiceDelayStep, then pops to full size.
inline constexpr float kChoiceFirstDelay = 0.1f, kChoiceDelayStep = 0.1f, kChoicePopTime = 0.2f;
// No touch reaches a popup until every choice has popped in.
inline constexpr float kPopupOpenGate = 1.2f;
// A choice or the close button: the gate closes and the popup goes this long after.
inline constexpr float kPopupCloseTime = 0.3f;
// The burst at a sticker or a rim.
inline constexpr float kBurstDelay = 0.3f;

}  // namespace level4
