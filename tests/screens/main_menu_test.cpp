// The main menu: its intro, the busy flag that gates taps, the sound switch, the more-apps icon
// and its links, the play button and the back key.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "app/AppDelegate.h"
#include "app/CommanBridge.h"
#include "app/game_state.h"
#include "app/helper_class.h"
#include "app/metrics.h"
#include "engine/media/audio_recording.h"
#include "engine/platform/activity.h"
#include "engine/platform/settings_store.h"
#include "engine/render/sprite.h"
#include "menu_test_support.h"
#include "screens/Main_Scrren.h"

namespace {

using menu_tests::SceneRequests;
using menu_tests::tapNode;
using testing_support::GameHarness;

// Counted from the menu's build, as waitUntil does, not from the start of the game.
constexpr double kIntroOver = 3.6;  // taps count from 3.5 s on

class MainMenuTest : public ::testing::Test {
 protected:
  explicit MainMenuTest(eng::Size frame = {1136, 640}, std::uint32_t seed = 1) : h(frame, seed) {}

  // The menu built on a running game, with music on or off.
  void open(bool musicOn = true) {
    // Another screen comes first so that both switches can be set before the menu is built and
    // reads them.
    h.launch("Loading_Screen");
    AppDelegate::setMusicStatus(musicOn ? 1 : 0);
    AppDelegate::setSoundStatus(musicOn ? 1 : 0);
    // Drops the calls made so far, so musicStarts counts only those from the menu's build on.
    h.audio().clearCalls();
    menu_tests::showScreen(h, "Main_Scrren");
    menu = h.screen<Main_Scrren>();
    ASSERT_NE(menu, nullptr);
    // showScreen has run one frame since the build, so the build lies 1/60 s back.
    built = h.now() - 1.0 / 60;
    // Created after the change to the menu, so that change is not in the list.
    requests = std::make_unique<SceneRequests>(h);
  }
  // Goes to a fixed moment after the build, so the time spent on taps and waits in between does
  // not add up.
  void waitUntil(double sinceBuild) { h.host().advanceTo(built + sinceBuild); }
  int musicStarts() {
    int n = 0;
    for (auto& c : h.audio().calls())
      if (c.kind == eng::AudioCall::Kind::playBackgroundMusic) {
        EXPECT_EQ(c.name, "bg_music.mp3");
        EXPECT_TRUE(c.loop);
        ++n;
      }
    return n;
  }
  std::string soundImage() { return menu->soundButton->textureName(); }
  // Opens a second store on the same file, so the answer comes from what was written there and not
  // from the running game's memory.
  bool stored(const char* key) { return eng::SettingsStore(h.engine().settings().filePath()).getBool(key); }
  // Makes the link path succeed: there is a connection, and the opener only notes the address and
  // reports success.
  void acceptLinks() {
    auto& a = h.engine().activity();
    a.provideBool(kActivityClass, "isConnected", "()Z", [] { return true; });
    h.engine().urlOpener = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
  }

  GameHarness h;
  Main_Scrren* menu = nullptr;
  double built = 0;
  std::unique_ptr<SceneRequests> requests;
  std::vector<std::string> opened;
};

TEST_F(MainMenuTest, IntroDropsTheTitleAndPopsTheButtons) {
  open();
  EXPECT_EQ(menu->titleSprite->getPosition(), game::viewPosition(257, 1136));
  // The casts give the list one element type; the members have different pointer types, from which
  // a braced list cannot be deduced.
  for (eng::Node* n : {(eng::Node*)menu->raysSprite, (eng::Node*)menu->playButton, (eng::Node*)menu->soundButton,
                       (eng::Node*)menu->moreAppFrame})
    EXPECT_EQ(n->getScale(), 0);
  // The car covers 868 units in 10 s, about 1.4 per frame, which the tolerance of 2 allows for.
  EXPECT_NEAR(menu->carSprite->getPositionX(), -500, 2);  // one frame has run: still off screen

  waitUntil(0.25 + 0.5 + 0.05);
  EXPECT_EQ(menu->titleSprite->getPosition(), game::viewPosition(257, 640));
  waitUntil(1.55);
  for (eng::Node* n : {(eng::Node*)menu->raysSprite, (eng::Node*)menu->playButton, (eng::Node*)menu->soundButton,
                       (eng::Node*)menu->moreAppFrame})
    EXPECT_FLOAT_EQ(n->getScale(), 1.0f);

  // The car drives in over 10 s and its wheels turn twice.
  waitUntil(5.0);
  // Halfway in time is halfway along, at -66, so the drive has an even speed.
  EXPECT_NEAR(menu->carSprite->getPositionX(), -500 + 868 * 0.5, 2);
  waitUntil(10.05);
  EXPECT_EQ(menu->carSprite->getPosition(), (eng::Vec2{368, 10}));
  // The car's parts are told apart by their order as children: 2 and 3 are the wheels, while 0
  // must not turn. Two full turns make 720 degrees.
  auto& parts = menu->carSprite->getChildren();
  EXPECT_FLOAT_EQ(parts[2]->getRotation(), 720);
  EXPECT_FLOAT_EQ(parts[3]->getRotation(), 720);
  EXPECT_FLOAT_EQ(parts[0]->getRotation(), 0);
}

TEST_F(MainMenuTest, FirstEffectPlaysTheTitleSoundAtTwoSeconds) {
  open();
  // The checks lie 0.05 s, three frames, on either side of the 2 s mark.
  waitUntil(1.95);
  EXPECT_EQ(h.countEffect("Title.mp3"), 0);
  waitUntil(2.05);
  EXPECT_EQ(h.countEffect("Title.mp3"), 1);
  EXPECT_GT(menu->playButton->getNumberOfRunningActions(), 0);  // the idle pulse
}

// The buttons are up after 1.5 s, but taps count only from 3.5 s on.
TEST_F(MainMenuTest, TapsDuringTheFirstThreeAndAHalfSecondsDoNothing) {
  open();
  acceptLinks();
  waitUntil(2.5);
  // With a yes waiting, an accepted tap on the icon could get through to a link, so the empty list
  // below does show that the tap was ignored.
  h.dialogs().pushAnswer(true);
  for (eng::Node* n : {(eng::Node*)menu->soundButton, (eng::Node*)menu->moreAppFrame, (eng::Node*)menu->titleSprite,
                       (eng::Node*)menu->playButton}) {
    tapNode(h, n);
    // A tap takes two frames, so a round lasts about 0.23 s and the four end near 3.43 s. A fifth
    // node would run past 3.5 s, when taps start to count.
    h.wait(0.2);
  }
  EXPECT_LT(h.now(), built + 3.5);
  EXPECT_TRUE(isMusicOn);
  EXPECT_EQ(h.countEffect("tap button.mp3"), 0);
  EXPECT_EQ(h.countEffect("Title.mp3"), 1);  // the intro's own, at 2 s
  EXPECT_TRUE(requests->list.empty());
  EXPECT_TRUE(opened.empty());

  waitUntil(kIntroOver);
  // The same kind of tap now works, which shows that the earlier ones failed because of the time
  // and not for missing the button.
  tapNode(h, menu->soundButton);
  EXPECT_FALSE(isMusicOn);
}

TEST_F(MainMenuTest, SoundSwitchTappedTwiceWithinItsBusyTimeChangesOnce) {
  open();
  waitUntil(kIntroOver);
  tapNode(h, menu->soundButton);
  h.wait(0.2);
  tapNode(h, menu->soundButton);
  EXPECT_FALSE(isMusicOn);
  EXPECT_EQ(soundImage(), "MS_Sound_off.png");
  EXPECT_EQ(h.countEffect("tap button.mp3"), 1);
  // The third tap comes about 0.67 s after the first, the second about 0.23 s. The busy time has
  // to end between the two.
  h.wait(0.4);
  tapNode(h, menu->soundButton);
  EXPECT_TRUE(isMusicOn);
  EXPECT_EQ(h.countEffect("tap button.mp3"), 2);
}

// Off: the music runs on silently and effects are turned down; both switches are stored.
TEST_F(MainMenuTest, SwitchingOffSilencesWithoutStoppingTheMusic) {
  open(true);
  EXPECT_EQ(soundImage(), "MS_Sound_on.png");
  EXPECT_EQ(musicStarts(), 1);
  waitUntil(kIntroOver);
  tapNode(h, menu->soundButton);
  EXPECT_EQ(soundImage(), "MS_Sound_off.png");
  EXPECT_FALSE(isMusicOn);
  EXPECT_FALSE(isSoundOn);
  EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0);
  // Effects go down to a very small volume rather than to 0, unlike the music.
  EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), 0.001f);
  for (auto& c : h.audio().calls()) EXPECT_NE(c.kind, eng::AudioCall::Kind::stopBackgroundMusic);
  EXPECT_FALSE(stored("isMusicOn"));
  EXPECT_FALSE(stored("isSoundOn"));
}

TEST_F(MainMenuTest, MusicOffAtTheStartUntilTheSwitchIsTapped) {
  open(false);
  EXPECT_EQ(soundImage(), "MS_Sound_off.png");
  waitUntil(kIntroOver);
  // With the switch off, the music is not even started silently; the tap below makes the first
  // start.
  EXPECT_EQ(musicStarts(), 0);
  tapNode(h, menu->soundButton);
  EXPECT_EQ(soundImage(), "MS_Sound_on.png");
  EXPECT_EQ(musicStarts(), 1);
  EXPECT_TRUE(isMusicOn);
  EXPECT_TRUE(isSoundOn);
  EXPECT_TRUE(stored("isMusicOn"));
  EXPECT_TRUE(stored("isSoundOn"));
  EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.1f);
  EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), 0.5f);
}

TEST_F(MainMenuTest, TitleTapPlaysItsSoundAndBlocksTapsForTwoAndAQuarterSeconds) {
  open();
  waitUntil(kIntroOver);
  tapNode(h, menu->titleSprite);
  // One from the intro at 2 s and one from this tap.
  EXPECT_EQ(h.countEffect("Title.mp3"), 2);
  h.wait(2.0);
  tapNode(h, menu->soundButton);
  EXPECT_TRUE(isMusicOn);
  // Counting the frames of the taps, the last one comes about 2.37 s after the title was touched
  // and the blocked one about 2.03 s, on either side of 2.25 s.
  h.wait(0.3);
  tapNode(h, menu->soundButton);
  EXPECT_FALSE(isMusicOn);
}

TEST_F(MainMenuTest, PlayLeavesAtOnceThroughAHalfSecondFade) {
  open();
  waitUntil(kIntroOver);
  // Taken before the tap, so the check on the request's time allows one frame at most and a
  // delayed action would fail it.
  double tapped = h.now();
  tapNode(h, menu->playButton);
  ASSERT_EQ(requests->list.size(), 1u);
  EXPECT_EQ(requests->list[0].name, "Loading_Screen");
  EXPECT_FLOAT_EQ(requests->list[0].fade, 0.5f);
  EXPECT_LE(requests->list[0].at, tapped + 1.0 / 60);
  EXPECT_EQ(h.countEffect("tap button.mp3"), 1);
  EXPECT_TRUE(menu->isLeaving());
  EXPECT_FALSE(menu->touchListener()->isEnabled()) << "a second tap could ask again";
}

TEST_F(MainMenuTest, BackKeyAsksForTheExitDialogAndStays) {
  open();
  int exitDialogs = 0;
  h.engine().activity().provideVoid(kActivityClass, "showExitPop", "()V", [&] { ++exitDialogs; });
  // The menu is only a frame old here, so the back key, unlike taps, does not wait for the intro
  // to end.
  h.backKey();
  EXPECT_EQ(exitDialogs, 1);
  h.wait(1.5);
  EXPECT_EQ(h.screenName(), "Main_Scrren");
  EXPECT_TRUE(requests->list.empty());

  // A modal popup blocks the back key, not the taps.
  isReviewRunning = true;
  h.backKey();
  EXPECT_EQ(exitDialogs, 1);
  waitUntil(kIntroOver);
  tapNode(h, menu->soundButton);
  EXPECT_FALSE(isMusicOn);
}

// The link opened is the one of the app in the icon 0.4 s after the tap.
TEST_F(MainMenuTest, MoreAppsOpensTheShownAppsPage) {
  open();
  acceptLinks();
  h.dialogs().pushAnswer(true);
  waitUntil(kIntroOver);
  // Read before the tap. The link is chosen some 0.4 s later, near 4 s, and the icon first changes
  // at 5 s, so the app is still the same.
  int shown = menu->iconOrder[static_cast<std::size_t>(menu->iconIndex)];
  EXPECT_EQ(menu->moreAppIcon->textureName(), Main_Scrren::iconImage(shown));
  tapNode(h, menu->moreAppFrame);
  EXPECT_TRUE(opened.empty());
  h.wait(0.45);
  ASSERT_EQ(opened.size(), 1u);
  // Apps are numbered from 1 and the links from 0: app 3 has the link at index 2.
  EXPECT_EQ(opened[0], More_App_Link[static_cast<std::size_t>(shown - 1)]);
  EXPECT_EQ(h.countEffect("tap button.mp3"), 1);
}

TEST_F(MainMenuTest, MoreAppsWithoutAConnectionShowsTheErrorInstead) {
  open();
  int errors = 0;
  auto& a = h.engine().activity();
  a.provideBool(kActivityClass, "isConnected", "()Z", [] { return false; });
  a.provideVoid(kActivityClass, "showNetworkErrorMessage", "()V", [&] { ++errors; });
  h.engine().urlOpener = [this](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  waitUntil(kIntroOver);
  tapNode(h, menu->moreAppFrame);
  // Longer than the 0.4 s between the tap and what it sets off.
  h.wait(0.5);
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(opened.empty());
}

// The icon shows every app once per cycle of seven, in a new order each cycle.
TEST_F(MainMenuTest, IconShowsEveryAppOncePerCycle) {
  open();
  const std::set<int> all{1, 2, 3, 4, 5, 6, 7};
  // A copy, because the menu draws a new order for later cycles and the last check needs the first
  // one.
  auto order = menu->iconOrder;
  EXPECT_EQ(std::set<int>(order.begin(), order.end()), all);
  // The set alone would hide a repeated app; together with the size it proves that each of the
  // seven occurs once.
  EXPECT_EQ(order.size(), 7u);

  std::vector<std::string> shown{menu->moreAppIcon->textureName()};
  // Changes at 5, 11, 17, ... s.
  for (int change = 1; change <= 20; ++change) {
    waitUntil(5.0 + 6.0 * (change - 1) - 0.1);
    EXPECT_EQ(menu->moreAppIcon->textureName(), shown.back()) << "change " << change << " came early";
    waitUntil(5.0 + 6.0 * (change - 1) + 0.05);
    shown.push_back(menu->moreAppIcon->textureName());
  }
  // Cycles start at 0, 7 and 14 and do not overlap. A picture may follow itself across the border
  // of two cycles, which is not checked.
  for (std::size_t cycle = 0; cycle + 7 <= shown.size(); cycle += 7) {
    std::set<std::string> names(shown.begin() + static_cast<long>(cycle), shown.begin() + static_cast<long>(cycle + 7));
    EXPECT_EQ(names.size(), 7u) << "cycle starting at change " << cycle;
  }
  EXPECT_EQ(shown[0], Main_Scrren::iconImage(order[0]));
}

TEST(MainMenuOrder, SameSeedSameOrderOtherSeedsDiffer) {
  std::set<std::vector<std::int32_t>> orders;
  std::vector<std::int32_t> firstSeedOne;
  // Seed 1 comes twice: the first run stores its order and the second, in a fresh game, must
  // repeat it.
  for (std::uint32_t seed : {1u, 1u, 2u, 3u, 4u, 5u}) {
    GameHarness h({1136, 640}, seed);
    h.launch("Main_Scrren");
    auto* menu = h.screen<Main_Scrren>();
    ASSERT_NE(menu, nullptr);
    if (seed == 1 && firstSeedOne.empty()) {
      firstSeedOne = menu->iconOrder;
    } else if (seed == 1) {
      EXPECT_EQ(menu->iconOrder, firstSeedOne);
    }
    orders.insert(menu->iconOrder);
  }
  // Five different seeds can give at most five orders; one chance match between two of them is
  // allowed.
  EXPECT_GE(orders.size(), 4u);
}

TEST(MainMenuOrder, MyrandomKeepsItsClassicContract) {
  GameHarness h;
  h.launch("Main_Scrren");
  auto* menu = h.screen<Main_Scrren>();
  ASSERT_NE(menu, nullptr);
  // A negative bound gives 0 instead of a draw, while a positive one is itself never returned, as
  // the 200 draws below check.
  EXPECT_EQ(menu->myrandom(-1), 0);
  EXPECT_GE(menu->myrandom(0), 0);
  for (int i = 0; i < 200; ++i) {
    int r = menu->myrandom(7);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 7);
  }
}

// On a long phone the character keeps clear of the right edge by 35 units.
TEST(MainMenuLayout, CharacterMovesInOnLongFrames) {
  GameHarness h({2340, 1080});
  h.launch("Main_Scrren");
  auto* menu = h.screen<Main_Scrren>();
  ASSERT_NE(menu, nullptr);
  EXPECT_NEAR(menu->charSprite->getPositionX(), ViewResolutionSize.width - 35, 1e-3);
  // At a height of 640 this frame is 2340 / 1080 * 640 = 1386.67 units wide, 250.67 more than the
  // design's 1136. Half of that is the layer's shift, which centres it.
  EXPECT_NEAR(menu->gameLayer->getPositionX(), 125.3333f, 1e-3);
}

}  // namespace
