// The dialogs the game draws itself, over the main menu as the window host shows them: the exit
// question, the no-connection message and the parental gate before a link, with its lock.

#include "screens/game_dialogs.h"

#include <gtest/gtest.h>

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

namespace {

using game::DialogPopup;
using game::GameDialogs;
using menu_tests::tapGL;
using menu_tests::tapNode;
using testing_support::GameHarness;

constexpr double kIntroOver = 3.6;

std::unique_ptr<eng::Dialogs> drawnDialogs(GameDialogs*& out) {
  auto d = std::make_unique<GameDialogs>([] { return eng::core().random().next32(); });
  out = d.get();
  return d;
}

class GameDialogsTest : public ::testing::Test {
 protected:
  GameDialogsTest() : h({1136, 640}, 1, {}, drawnDialogs(dialogs)) {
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
  // What is shown is the question: its five numbers on the five buttons.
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

}  // namespace
