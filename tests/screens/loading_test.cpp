// The splash screen and the loading screen: the picture they share, the bar's three seconds,
// and where each goes next, whatever the child does meanwhile.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "app/game_state.h"
#include "app/metrics.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"
#include "menu_test_support.h"
#include "engine/engine.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"
#include "screens/Level_Screen.h"
#include "screens/Loading_Screen.h"
#include "screens/Main_Scrren.h"
#include "screens/SplashScreen.h"

namespace {

using menu_tests::SceneRequests;
using testing_support::GameHarness;

// The picture's nodes: image, view position, anchor, z-order.
struct Placement {
  // Serves only as the label in failure messages; the node itself is found by the row's index.
  const char* member;
  const char* image;
  // The view position goes through game::viewPosition before it is compared, so the same row holds
  // for each frame size; the anchor is compared as it stands.
  eng::Vec2 viewPos, anchor;
  int z;
};
// Row i describes node i of pictureNodes, so both lists must change together. The rows also stand
// in the order the nodes are added to the screen, because expectPicture wants each node to have
// arrived after the one before it.
const Placement kPicture[] = {
    {"bgSprite", "Sp_Bg.png", {568, 320}, {0.5f, 0.5f}, 0},
    {"titleSprite", "Sp_Title.png", {257, 640}, {0.5f, 1.0f}, 10},
    {"charSprite", "Sp_Char.png", {1136, 320}, {1.0f, 0.5f}, 0},
    {"loadingSprite", "Sp_Loading_1.png", {487, 193}, {0.5f, 0.5f}, 10},
    {"progressBack", "SP_Loading_Back.png", {451, 83}, {0.5f, 0.5f}, 10},
    {"progressBar", "SP_Loading_Progress.png", {451, 83}, {0.5f, 0.5f}, 10},
};

// A template because the two screens are separate classes that merely use the same member names.
template <class Screen>
std::vector<eng::Node*> pictureNodes(Screen* s) {
  return {s->bgSprite, s->titleSprite, s->charSprite, s->loadingSprite, s->progressBack, s->progressBar};
}

// A progress timer shows its picture through an inner sprite, so the name is read from there. A
// node of another kind, or a timer with no sprite, gives an empty name, which matches no row and
// fails the check.
std::string imageOf(eng::Node* n) {
  if (auto* s = dynamic_cast<eng::Sprite*>(n)) return s->textureName();
  if (auto* p = dynamic_cast<eng::ProgressTimer*>(n)) return p->getSprite() ? p->getSprite()->textureName() : "";
  return "";
}

// Call it right after the screen is built, since the last check needs a nearly empty bar. A failed
// ASSERT returns from this helper only, and the calling test goes on.
template <class Screen>
void expectPicture(Screen* s) {
  auto nodes = pictureNodes(s);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Placement& row = kPicture[i];
    ASSERT_NE(nodes[i], nullptr) << row.member;
    EXPECT_EQ(nodes[i]->getParent(), s) << row.member;
    EXPECT_EQ(imageOf(nodes[i]), row.image) << row.member;
    eng::Vec2 at = game::viewPosition(row.viewPos.x, row.viewPos.y);
    EXPECT_NEAR(nodes[i]->getPositionX(), at.x, 1e-3) << row.member;
    EXPECT_NEAR(nodes[i]->getPositionY(), at.y, 1e-3) << row.member;
    EXPECT_EQ(nodes[i]->getAnchorPoint(), row.anchor) << row.member;
    EXPECT_EQ(nodes[i]->getLocalZOrder(), row.z) << row.member;
    // The bar and its back share position, anchor and z 10, so arrival is what sets them apart:
    // the bar has to come second.
    if (i > 0) {
      EXPECT_LT(nodes[i - 1]->orderOfArrival(), nodes[i]->orderOfArrival()) << row.member;
    }
  }
  ASSERT_NE(s->charBlinkSprite, nullptr);
  EXPECT_EQ(s->charBlinkSprite->getParent(), s->charSprite);
  EXPECT_EQ(s->charBlinkSprite->getPosition(), (eng::Vec2{208, 452}));
  EXPECT_EQ(s->charBlinkSprite->textureName(), "Sp_Char_EB.png");
  EXPECT_FALSE(s->charBlinkSprite->isVisible());
  // Midpoint x 0 with a change rate of 1 across and 0 up makes the bar grow from its left edge to
  // the right at full height.
  EXPECT_EQ(s->progressBar->getMidpoint(), (eng::Vec2{0, 0.5f}));
  EXPECT_EQ(s->progressBar->getBarChangeRate(), (eng::Vec2{1, 0}));
  EXPECT_LT(s->progressBar->getPercentage(), 1.0f);  // filling from 0 since the first frame
}

// Pokes at the screen all over, and presses the back key, every quarter second until t.
void pokeUntil(GameHarness& h, double t) {
  const eng::Vec2 spots[] = {{568, 320}, {50, 594}, {1059, 306}, {451, 83}, {1000, 600}};
  int i = 0;
  // A round starts only with more than a quarter second left, which leaves room for its taps and
  // its 0.2 s wait. Callers then wait the remainder, t minus now, to land on an exact moment.
  while (h.now() + 0.25 < t) {
    h.tap(spots[i++ % 5]);
    h.backKey();
    h.wait(0.2);
  }
}

struct FrameCase {
  const char* name;
  eng::Size frame;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class PictureOnFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PictureOnFrames, SplashAndLoadingScreenShowTheSamePicture) {
  GameHarness h(GetParam().frame);
  h.launch("SplashScreen");
  auto* splash = h.screen<SplashScreen>();
  ASSERT_NE(splash, nullptr);
  expectPicture(splash);

  menu_tests::showScreen(h, "Loading_Screen");
  auto* loading = h.screen<Loading_Screen>();
  ASSERT_NE(loading, nullptr);
  expectPicture(loading);
}

// The names become part of the test names, where GoogleTest takes only letters, digits and
// underscores, and each must differ from the others.
INSTANTIATE_TEST_SUITE_P(Frames, PictureOnFrames,
                         ::testing::Values(FrameCase{"design", {1136, 640}}, FrameCase{"tablet", {2048, 1536}},
                                           FrameCase{"long_phone", {2340, 1080}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplashScreen, MainMenuFollowsAfterThreePointOneSecondsWhateverIsTouched) {
  GameHarness h;
  h.launch("SplashScreen");
  // Attached after the launch, so the list holds only what is asked for once the splash is up.
  SceneRequests requests(h);
  double built = 0;  // the splash is built by start-up, before the first frame
  pokeUntil(h, 3.0);
  EXPECT_TRUE(requests.list.empty());
  EXPECT_EQ(h.screenName(), "SplashScreen");
  h.wait(3.2 - h.now());
  ASSERT_EQ(requests.list.size(), 1u);
  EXPECT_EQ(requests.list[0].name, "Main_Scrren");
  EXPECT_EQ(requests.list[0].fade, 0);
  // One and a half frames of slack, 0.025 s, since a request can only fall on a frame.
  EXPECT_NEAR(requests.list[0].at - built, 3.1, 1.5 / 60);
  EXPECT_EQ(h.screenName(), "Main_Scrren");
  EXPECT_FALSE(h.engine().director().isInTransition());
}

TEST(SplashScreen, FillsTheLinksOnceWithSevenWebPages) {
  GameHarness h;
  h.launch("SplashScreen");
  ASSERT_EQ(More_App_Link.size(), 7u);
  // A set drops duplicates, so seven entries here mean that no link appears twice.
  std::set<std::string> distinct(More_App_Link.begin(), More_App_Link.end());
  EXPECT_EQ(distinct.size(), 7u);
  for (auto& link : More_App_Link) EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
  h.wait(5);  // on into the main menu
  EXPECT_EQ(More_App_Link.size(), 7u);
}

TEST(SplashScreen, BarIsFullAtThreeSecondsAndStaysFull) {
  GameHarness h;
  h.launch("SplashScreen");
  auto* splash = h.screen<SplashScreen>();
  // Waits are counted from the current time, so the launch's own frames don't shift the sample.
  // Halfway through three seconds is 50 percent, and the slack of 1 percent is 0.03 s, just under
  // two frames.
  h.wait(1.5 - h.now());
  EXPECT_NEAR(splash->progressBar->getPercentage(), 50, 1.0);
  h.wait(3.0 - h.now());
  EXPECT_FLOAT_EQ(splash->progressBar->getPercentage(), 100);
  // 3.05 s lies between the full bar at 3.0 and the menu at 3.1, so the splash and its bar still
  // exist.
  h.wait(0.05);
  EXPECT_FLOAT_EQ(splash->progressBar->getPercentage(), 100);
  EXPECT_EQ(h.screenName(), "SplashScreen");
}

TEST(LoadingScreen, MovesOnToCarSelectionAtThreeSecondsWhateverIsTouched) {
  GameHarness h;
  h.launch("Loading_Screen");
  SceneRequests requests(h);
  pokeUntil(h, 2.9);
  h.wait(2.95 - h.now());
  EXPECT_TRUE(requests.list.empty());
  EXPECT_EQ(h.screenName(), "Loading_Screen");
  h.wait(3.0 + 1.5 / 60 - h.now());
  ASSERT_EQ(requests.list.size(), 1u);
  EXPECT_EQ(requests.list[0].name, "Level_Screen");
  EXPECT_EQ(requests.list[0].fade, 0);
  h.frames(1);
  EXPECT_EQ(h.screenName(), "Level_Screen");
  // As long again as the loading screen lasts: a timer that repeated instead of firing once would
  // show up as a second request.
  h.wait(3);
  EXPECT_EQ(requests.list.size(), 1u);
}

TEST(LoadingScreen, ClearsTheModalFlag) {
  GameHarness h;
  h.launch("SplashScreen");
  // Set by hand while the splash is up, so that only building the loading screen can have cleared
  // it.
  isReviewRunning = true;
  menu_tests::showScreen(h, "Loading_Screen");
  EXPECT_FALSE(isReviewRunning);
}

TEST(LoadingScreen, LoopsItsFourFramesQuarterSecondEach) {
  GameHarness h;
  h.launch("Loading_Screen");
  auto* s = h.screen<Loading_Screen>();
  std::vector<std::string> seen;
  // Ten samples take 2.5 s, enough to see the loop of four wrap twice, and end before the screen
  // moves on at three seconds and takes the sprite with it.
  for (int i = 0; i < 10; ++i) {
    seen.push_back(s->loadingSprite->textureName());
    h.wait(0.25);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Sp_Loading_1.png", "Sp_Loading_2.png", "Sp_Loading_3.png",
                                            "Sp_Loading_4.png", "Sp_Loading_1.png", "Sp_Loading_2.png",
                                            "Sp_Loading_3.png", "Sp_Loading_4.png", "Sp_Loading_1.png",
                                            "Sp_Loading_2.png"}));
}

// The moments the eyes open and close, frame by frame.
std::vector<double> blinkEdges(GameHarness& h, eng::Sprite* eyes, double seconds) {
  std::vector<double> edges;
  bool was = eyes->isVisible();
  double end = h.now() + seconds;
  while (h.now() < end) {
    h.frames(1);
    // The sprite is the shut eyes, so for eyes that start open the even entries are closings and
    // the odd ones openings, each exact to one frame.
    if (eyes->isVisible() != was) edges.push_back(h.now());
    was = eyes->isVisible();
  }
  return edges;
}

// One wait of 1 to 1.75 s is drawn per visit; every blink of the visit uses it and keeps the eyes
// shut for 0.5 s.
TEST(LoadingScreen, BlinksAtOneIntervalPerVisit) {
  GameHarness h;
  h.launch("Loading_Screen");
  std::vector<double> waits;
  for (int visit = 0; visit < 3; ++visit) {
    if (visit > 0) menu_tests::showScreen(h, "Loading_Screen");
    auto* s = h.screen<Loading_Screen>();
    // The screen has already run one frame by now, so its start lies a frame back.
    double start = h.now() - 1.0 / 60;
    // Stops short of three seconds, when the screen and this sprite go away. Even the longest wait
    // fits a whole blink in: 1.75 + 0.5 = 2.25 s.
    auto edges = blinkEdges(h, s->charBlinkSprite, 2.9);
    ASSERT_GE(edges.size(), 2u);
    double wait = edges[0] - start;
    EXPECT_GE(wait, 1.0 - 1.0 / 60);
    EXPECT_LT(wait, 1.75 + 1.0 / 60);
    EXPECT_NEAR(edges[1] - edges[0], 0.5, 1.5 / 60);
    // The second blink starts at twice the wait plus 0.5 s, so only short waits show it. A wait of
    // 1.1 s gives edges at 1.1, 1.6 and 2.7; with 1.5 s the third would come at 3.5, too late.
    if (edges.size() >= 3) {
      EXPECT_NEAR(edges[2] - edges[1], wait, 1.5 / 60);
    }
    waits.push_back(wait);
  }
  // Two visits may well land on the same frame by chance, so only three equal waits count as a
  // wait that is not drawn anew.
  EXPECT_FALSE(waits[0] == waits[1] && waits[1] == waits[2]);
}

// While a screen shows, the pictures of the screens it can lead to are decoded ahead on a worker
// thread: the splash's the menu's, the loading screen's car selection's (which a station may
// have let go), so those screens are built from them without stopping to decode files.
TEST(PicturesAhead, AreDecodedBeforeTheNextScreenIsBuilt) {
  GameHarness h;
  auto& cache = h.engine().textures();
  ASSERT_TRUE(h.engine().paths().fileExists("Level_Bg.png")) << "the generated pictures are needed";
  cache.setDecoder(std::make_unique<eng::PictureDecoder>(1));
  // Sleeps in real time without running a frame, so the game's clock stands still and the screen
  // cannot move on meanwhile. Both the pictures still queued and those at the decoder must reach
  // zero; after 4000 rounds of 5 ms, about 20 s, it gives up and leaves the checks below to fail.
  auto settle = [&] {
    for (int i = 0; i < 4000 && (cache.waitingAhead() > 0 || cache.decoder()->outstanding() > 0); ++i) {
      cache.pump(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  // Every one of names is held: in use already, or decoded ahead (then it is returned).
  auto heldAhead = [&](const std::vector<std::string>& names) {
    std::map<std::string, const eng::Texture*> ahead;
    for (auto& t : cache.decodedAhead()) ahead[t->name] = t.get();
    std::map<std::string, const eng::Texture*> found;
    for (auto& name : names) {
      // Pictures already in use are checked but left out of the result, so its size counts only
      // those decoded ahead.
      if (ahead.count(name)) found[name] = ahead[name];
      else EXPECT_TRUE(cache.getTextureForKey(name)) << name << " is neither decoded ahead nor in use";
    }
    return found;
  };

  h.launch("SplashScreen");
  settle();
  auto menu = heldAhead(Main_Scrren::pictures());
  EXPECT_GT(menu.size(), 10u);
  ASSERT_TRUE(menu.count("MS_Bg.png"));
  h.wait(SplashScreen::kShowSeconds + 0.1);
  auto* built = h.screen<Main_Scrren>();
  ASSERT_TRUE(built);
  // Compares addresses: an equal picture decoded a second time would be another texture and fail.
  EXPECT_EQ(built->bgSprite->getTexture().get(), menu["MS_Bg.png"]) << "the menu took the picture decoded ahead";

  // Without this, car pictures still held from earlier could satisfy the check with nothing
  // decoded ahead.
  cache.removeAllTextures();  // as a station may leave it
  menu_tests::showScreen(h, "Loading_Screen");
  settle();
  auto cars = heldAhead(Level_Screen::pictures());
  EXPECT_TRUE(cars.count("Level_Bg.png") && cars.count("Car_Main_10.png"));
}

}  // namespace
