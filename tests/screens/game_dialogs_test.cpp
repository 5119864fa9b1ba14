// The dialogs the game draws itself, over the main menu as the window host shows them: the exit
// question, the no-connection message and the parental gate before a link, with its lock.

#include "screens/game_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CommanBridge.h"
#include "engine/platform/activity.h"
#include "engine/render/sprite.h"
#include "menu_test_support.h"
#include "screens/Main_Scrren.h"
#include "screens/dialog_popup.h"
#include "screens/parental_gate_popup.h"
#include "screens/picture_popups.h"
#include "tests/support/test_system.h"

namespace {

using game::DialogPopup;
using game::GameDialogs;
using menu_tests::tapGL;
using menu_tests::tapNode;
using testing_support::GameHarness;

constexpr double kIntroOver = 3.6;

// The gate's clock here is the game's own, from a fixed day on, so that a lock runs out as frames
// go by; a game started again goes on from where the last one stopped, as the wall clock would.
double clockStart = 1.8e9, clockLast = 1.8e9;
double gameClock() { return clockLast = clockStart + eng::core().director().getTotalTime(); }

std::unique_ptr<eng::Dialogs> drawnDialogs(GameDialogs*& out) {
  clockStart = clockLast;
  auto d = std::make_unique<GameDialogs>([] { return eng::core().random().next32(); }, gameClock);
  out = d.get();
  return d;
}

// The menu with the dialogs the game draws, on a save folder of its own or the one given.
struct DrawnDialogsMenu {
  explicit DrawnDialogsMenu(const std::string& saveDir = {}) : h({1136, 640}, 1, saveDir, drawnDialogs(dialogs)) {
    dialogs->onDialog = [this](const std::string& name, bool yes) { told.push_back(name + (yes ? " yes" : " no")); };
  }

  // The menu, with the activity played as the window host plays it.
  void openMenu(bool connected = true) {
    h.launch("Loading_Screen");
    menu_tests::showScreen(h, "Main_Scrren");
    menu = h.screen<Main_Scrren>();
    ASSERT_NE(menu, nullptr);
    auto& a = h.engine().activity();
    a.provideVoid(kActivityClass, "showExitPop", "()V", [this] {
      h.engine().dialogs().askYesNo(eng::kExitDialog, [this](bool yes) { exitAnswers.push_back(yes); });
    });
    a.provideBool(kActivityClass, "isConnected", "()Z", [connected] { return connected; });
    a.provideVoid(kActivityClass, "showNetworkErrorMessage", "()V",
                  [this] { h.engine().dialogs().showMessage(eng::kNetworkErrorDialog); });
    h.engine().urlOpener = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    h.wait(kIntroOver);
  }

  DialogPopup* popup() { return dialogs->current(); }
  // The centre of the popup's button showing this picture (the i-th such button).
  eng::Vec2 button(const std::string& picture, std::size_t i = 0) {
    for (auto& b : popup()->buttonPlaces())
      if (b.picture == picture && i-- == 0) return b.centre;
    ADD_FAILURE() << "no button " << picture;
    return {};
  }
  void tapButton(const std::string& picture, std::size_t i = 0) { tapGL(h, button(picture, i)); }

  // The more-apps icon, then the gate it asks for 0.4 s later.
  bool openGate() {
    tapNode(h, menu->moreAppFrame);
    h.wait(0.5);
    return gate() != nullptr;
  }
  game::ParentalGatePopup* gate() { return dynamic_cast<game::ParentalGatePopup*>(popup()); }
  // Taps the gate's answer button showing value.
  void tapAnswer(int value) {
    for (std::size_t i = 0; i < eng::GateQuestion::kChoices; ++i)
      if (gate()->shownChoice(i) == value) return tapButton(game::ParentalGatePopup::kAnswerPicture, i);
    ADD_FAILURE() << value << " is not shown";
  }
  void answerRight() {
    const eng::GateQuestion& q = gate()->question();
    tapAnswer(q.a + q.b);
  }
  void answerWrong() {
    const eng::GateQuestion& q = gate()->question();
    tapAnswer(q.choices[(q.correct + 1) % eng::GateQuestion::kChoices]);
  }
  std::size_t dialogsOnScreen() {
    std::size_t n = 0;
    for (auto& c : h.scene()->getChildren()) n += dynamic_cast<DialogPopup*>(c.get()) != nullptr;
    return n;
  }

  // Before the game: a dialog still up when the game shuts down answers into them.
  std::vector<bool> exitAnswers;
  std::vector<std::string> opened, told;
  GameDialogs* dialogs = nullptr;
  GameHarness h;
  Main_Scrren* menu = nullptr;
};

class GameDialogsTest : public ::testing::Test, protected DrawnDialogsMenu {};


TEST_F(GameDialogsTest, ExitQuestionOverTheMenuTakesAllInputWhileTheMenuRuns) {
  openMenu();
  h.backKey();
  ASSERT_NE(popup(), nullptr);
  EXPECT_STREQ(popup()->className(), "ExitPopup");
  h.wait(0.5);  // the panel pops in

  // Behind it the menu runs on: the car keeps driving in.
  float carX = menu->carSprite->getPositionX();
  h.wait(1.0);
  EXPECT_GT(menu->carSprite->getPositionX(), carX);
  // No tap and no key reaches the menu: its sound switch stays, no second question comes.
  bool music = isMusicOn;
  tapNode(h, menu->soundButton);  // beside the question's buttons
  tapNode(h, menu->titleSprite);
  EXPECT_EQ(isMusicOn, music);
  EXPECT_EQ(h.screenName(), "Main_Scrren");
  EXPECT_FALSE(menu->busy);
  EXPECT_EQ(dialogsOnScreen(), 1u);
  EXPECT_TRUE(exitAnswers.empty());

  // The back key answers no and takes the question away; the menu takes taps again.
  h.backKey();
  h.frames(1);
  EXPECT_EQ(exitAnswers, std::vector<bool>{false});
  EXPECT_EQ(popup(), nullptr);
  EXPECT_EQ(dialogsOnScreen(), 0u);
  tapNode(h, menu->soundButton);
  EXPECT_NE(isMusicOn, music);
}

TEST_F(GameDialogsTest, ExitQuestionButtonsAnswerOnce) {
  openMenu();
  struct Case {
    const char* picture;
    bool answer;
  };
  for (Case c : {Case{game::ExitPopup::kStayPicture, false}, Case{game::ExitPopup::kLeavePicture, true}}) {
    exitAnswers.clear();
    h.backKey();
    h.wait(0.5);
    ASSERT_NE(popup(), nullptr) << c.picture;
    eng::Vec2 at = button(c.picture);
    tapGL(h, at);
    tapGL(h, at);  // a second tap finds the menu again, not the question
    EXPECT_EQ(exitAnswers, std::vector<bool>{c.answer}) << c.picture;
    EXPECT_EQ(popup(), nullptr);
  }
  EXPECT_EQ(told, (std::vector<std::string>{"exit no", "exit yes"}));
}

TEST_F(GameDialogsTest, OneDialogAtATime) {
  openMenu();
  h.backKey();
  std::vector<bool> second;
  dialogs->askYesNo(eng::kExitDialog, [&](bool yes) { second.push_back(yes); });
  dialogs->parentalGate([&](bool yes) { second.push_back(yes); });
  EXPECT_EQ(second, (std::vector<bool>{false, false}));  // answered no at once
  EXPECT_EQ(dialogsOnScreen(), 1u);
}

TEST_F(GameDialogsTest, AQuestionWhoseScreenGoesAwayAnswersNo) {
  openMenu();
  h.backKey();
  ASSERT_NE(popup(), nullptr);
  menu_tests::showScreen(h, "Loading_Screen");
  EXPECT_EQ(exitAnswers, std::vector<bool>{false});
  EXPECT_EQ(popup(), nullptr);
}

TEST_F(GameDialogsTest, NoConnectionIsAPictureWithOneButton) {
  openMenu(false);
  tapNode(h, menu->moreAppFrame);
  h.wait(0.5);
  ASSERT_NE(popup(), nullptr);
  EXPECT_STREQ(popup()->className(), "MessagePopup");
  ASSERT_EQ(popup()->buttonPlaces().size(), 1u);
  tapButton(game::MessagePopup::kClosePicture);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(told, std::vector<std::string>{"network_error no"});
}

TEST_F(GameDialogsTest, LinkOpensOnlyAfterThreeRightSums) {
  openMenu();
  ASSERT_TRUE(openGate());
  const eng::GateQuestion first = gate()->question();
  // What is shown is the question: its nine numbers on the nine buttons.
  for (std::size_t i = 0; i < eng::GateQuestion::kChoices; ++i) EXPECT_EQ(gate()->shownChoice(i), first.choices[i]);

  answerRight();
  answerRight();
  EXPECT_TRUE(opened.empty());
  answerWrong();  // a slip starts the try again
  EXPECT_NE(gate(), nullptr);
  for (int i = 0; i < eng::ParentalGate::kQuestions; ++i) {
    EXPECT_TRUE(opened.empty());
    answerRight();
  }
  EXPECT_EQ(gate(), nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(told, std::vector<std::string>{"parental_gate yes"});
}

TEST_F(GameDialogsTest, ClosingTheGateOpensNothing) {
  openMenu();
  ASSERT_TRUE(openGate());
  answerRight();
  tapButton(game::ParentalGatePopup::kClosePicture);
  EXPECT_EQ(gate(), nullptr);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(told, std::vector<std::string>{"parental_gate no"});
}

TEST_F(GameDialogsTest, ThreeWrongAnswersShowTheLockForAMinuteAcrossOpenings) {
  openMenu();
  ASSERT_TRUE(openGate());
  for (int i = 0; i < eng::ParentalGate::kWrongAnswersBeforeLock; ++i) answerWrong();
  ASSERT_NE(gate(), nullptr);
  EXPECT_TRUE(gate()->showsLock());
  // Only the close button is there; closing and opening again shows the lock still.
  ASSERT_EQ(gate()->buttonPlaces().size(), 1u);
  tapButton(game::ParentalGatePopup::kClosePicture);
  EXPECT_EQ(gate(), nullptr);
  h.wait(20);
  ASSERT_TRUE(openGate());
  EXPECT_TRUE(gate()->showsLock());
  // A minute after the third wrong answer the sums come back by themselves.
  h.wait(40);
  EXPECT_FALSE(gate()->showsLock());
  for (int i = 0; i < eng::ParentalGate::kQuestions; ++i) answerRight();
  EXPECT_EQ(opened.size(), 1u);
}

// Five fingers on five numbers in one frame are one answer (a child's hand flat on the buttons
// is not five tries), and when the gate passes, the fingers that came with the passing one press
// nothing behind it: not the menu's play button, not anything else, until they are all up.
TEST_F(GameDialogsTest, SeveralFingersInOneFrameAreOneAnswerAndNoneReachesTheScreenBehind) {
  openMenu();
  ASSERT_TRUE(openGate());
  h.wait(0.5);  // the panel pops in
  // Fingers 1, 2, ... down on the buttons of these numbers, all in one frame; returns the next id.
  auto fingers = [&](const std::vector<int>& values) {
    std::vector<eng::Vec2> at;
    for (int v : values)
      for (std::size_t i = 0; i < eng::GateQuestion::kChoices; ++i)
        if (gate()->shownChoice(i) == v) at.push_back(button(game::ParentalGatePopup::kAnswerPicture, i));
    int id = 1;
    for (eng::Vec2 p : at) h.host().touchDown(id++, h.host().glToView(p));
    return id;
  };
  auto lift = [&](int ids, eng::Vec2 at) {
    for (int id = 1; id < ids; ++id) h.host().touchUp(id, h.host().glToView(at));
  };
  // Five wrong numbers at once: one wrong answer, not five (five would have locked the gate).
  for (int round = 0; round < 2; ++round) {
    const eng::GateQuestion& q = gate()->question();
    std::vector<int> wrong;
    for (std::size_t i = 0; wrong.size() < 5; ++i)
      if (i != q.correct) wrong.push_back(q.choices[i]);
    int ids = fingers(wrong);
    h.frames(1);
    lift(ids, button(game::ParentalGatePopup::kAnswerPicture, 0));
    h.frames(1);
    ASSERT_NE(gate(), nullptr);
    EXPECT_FALSE(gate()->showsLock()) << "round " << round;
  }
  // The right one with four more: still one answer, and the try goes on at its second sum.
  for (int q = 0; q < eng::ParentalGate::kQuestions; ++q) {
    const eng::GateQuestion& now = gate()->question();
    std::vector<int> values{now.a + now.b};
    for (std::size_t i = 0; values.size() < 5; ++i)
      if (i != now.correct) values.push_back(now.choices[i]);
    const eng::Vec2 where = button(game::ParentalGatePopup::kAnswerPicture, 0);
    int ids = fingers(values);
    if (q + 1 < eng::ParentalGate::kQuestions) {
      h.frames(1);
      lift(ids, where);
      h.frames(1);
      ASSERT_NE(gate(), nullptr);
      continue;
    }
    // The gate passes with this hand on it; more fingers land, on the menu's play button, in the
    // same frame and the next, and all of them lift there.
    EXPECT_EQ(gate(), nullptr);
    const eng::Vec2 play = menu_tests::centreInGL(menu->playButton);
    h.host().touchDown(10, h.host().glToView(play));
    h.frames(1);
    h.host().touchDown(11, h.host().glToView(play));
    h.frames(1);
    lift(ids, play);
    h.host().touchUp(10, h.host().glToView(play));
    h.host().touchUp(11, h.host().glToView(play));
    h.frames(2);
  }
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(dialogsOnScreen(), 0u);
  h.wait(1);
  EXPECT_EQ(h.screenName(), "Main_Scrren") << "a finger meant for the gate pressed the menu";
  EXPECT_FALSE(menu->busy);
  // Once every finger is up, the menu takes taps again.
  tapNode(h, menu->playButton);
  h.wait(1);
  EXPECT_TRUE(menu->busy || h.screenName() != "Main_Scrren");
}

// The lock grows with each one: the second lock is two minutes, and passing the gate brings it
// back to one.
TEST_F(GameDialogsTest, EachLockIsLongerUntilAGrownUpPasses) {
  openMenu();
  ASSERT_TRUE(openGate());
  auto lockFor = [&] {
    for (int i = 0; i < eng::ParentalGate::kWrongAnswersBeforeLock; ++i) answerWrong();
    EXPECT_TRUE(gate()->showsLock());
  };
  lockFor();
  h.wait(60.5);
  ASSERT_FALSE(gate()->showsLock());
  lockFor();
  h.wait(61);
  EXPECT_TRUE(gate()->showsLock()) << "the second lock lasts two minutes";
  h.wait(60);
  ASSERT_FALSE(gate()->showsLock());
  for (int i = 0; i < eng::ParentalGate::kQuestions; ++i) answerRight();
  EXPECT_EQ(opened.size(), 1u);
  ASSERT_TRUE(openGate());
  lockFor();
  h.wait(60.5);
  EXPECT_FALSE(gate()->showsLock()) << "back to a minute";
}

// Restarting the game lifts no lock: the gate's record is in the settings, and the game started
// again on the same save folder shows the lock still running, and counts the wrong answers it had.
TEST(GameDialogsRestart, ALockOutlivesTheGame) {
  const std::string save = testing_support::makeTempDir("gp-gate-restart-") + "/";
  {
    DrawnDialogsMenu first(save);
    first.openMenu();
    ASSERT_TRUE(first.openGate());
    for (int i = 0; i < eng::ParentalGate::kWrongAnswersBeforeLock; ++i) first.answerWrong();
    ASSERT_TRUE(first.gate()->showsLock());
  }
  {
    DrawnDialogsMenu again(save);
    again.openMenu();
    ASSERT_TRUE(again.openGate());
    EXPECT_TRUE(again.gate()->showsLock()) << "a restart lifted the lock";
    again.h.wait(60);
    ASSERT_FALSE(again.gate()->showsLock());
    again.answerWrong();
    again.answerWrong();
  }
  {
    DrawnDialogsMenu third(save);
    third.openMenu();
    ASSERT_TRUE(third.openGate());
    EXPECT_FALSE(third.gate()->showsLock());
    third.answerWrong();
    EXPECT_TRUE(third.gate()->showsLock()) << "the two wrong answers before the restart were forgotten";
  }
  std::error_code ec;
  std::filesystem::remove_all(save, ec);
}

}  // namespace
