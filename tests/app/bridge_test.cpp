// The bridge to the hosting activity: calls by name and signature, the network check before a
// link, the volume callbacks, and the settings operations.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CommanBridge.h"
#include "app/game_state.h"
#include "engine/platform/activity.h"
#include "engine/platform/dialogs.h"
#include "engine/platform/settings_store.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;

// Runs the bridge in a launched game and records what leaves it: links handed to the system go to
// opened, and calls to the activity go to calls, with a flag for whether the method was found. A
// test chooses its host by calling provideActivity, with or without a connection, or by leaving
// the activity's methods unprovided. Answers for the parental gate are pushed before the link that
// needs them.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.launch("Loading_Screen");
    h.engine().urlOpener = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    // Installed after launch, so calls made during the launch are left out and a test can compare
    // the whole list.
    h.engine().activity().onCall = [this](const std::string& cls, const std::string& name,
                                           const std::string& sig, bool found) {
      calls.emplace_back(cls, name, sig, found);
    };
  }
  // The activity as our hosts play it: the error message is one of the host's dialogs.
  void provideActivity(bool connected) {
    auto& a = h.engine().activity();
    // Captures connected by value because the handler runs after this function has returned.
    a.provideBool(kActivityClass, "isConnected", "()Z", [connected] { return connected; });
    a.provideVoid(kActivityClass, "showNetworkErrorMessage", "()V", [this] {
      h.dialogs().showMessage(eng::kNetworkErrorDialog);
    });
    a.provideVoid(kActivityClass, "showExitPop", "()V", [this] { ++exitDialogs; });
  }
  std::vector<std::string> shownDialogs() {
    std::vector<std::string> names;
    for (auto& s : h.dialogs().shown()) names.push_back(s.name);
    return names;
  }

  GameHarness h;
  std::vector<std::string> opened;
  std::vector<std::tuple<std::string, std::string, std::string, bool>> calls;
  int exitDialogs = 0;
};

TEST_F(BridgeTest, NoConnectionShowsTheNetworkErrorAndOpensNothing) {
  provideActivity(false);
  CommanBridge::getInstance()->openLink("https://gcompris.net/");
  EXPECT_TRUE(opened.empty());
  // The connection is checked before the gate, so the one dialog is the error shown by the handler
  // in provideActivity.
  EXPECT_EQ(shownDialogs(), std::vector<std::string>{"network_error"});  // no parental gate either
}

TEST_F(BridgeTest, WithAConnectionAGrownUpDecides) {
  provideActivity(true);
  h.dialogs().pushAnswer(false);  // a child tapping at random
  CommanBridge::getInstance()->openLink("https://gcompris.net/");
  EXPECT_TRUE(opened.empty());
  // The first link used up the refusal, so the second gate gets this answer: two gates shown, one
  // link opened.
  h.dialogs().pushAnswer(true);
  CommanBridge::getInstance()->openLink("https://gcompris.net/");
  EXPECT_EQ(opened, std::vector<std::string>{"https://gcompris.net/"});
  EXPECT_EQ(shownDialogs(), (std::vector<std::string>{"parental_gate", "parental_gate"}));
}

// A host without the activity's methods: every call is skipped, the check counts as no
// connection, and nothing is opened.
TEST_F(BridgeTest, MissingActivityMethodsAreSkipped) {
  auto* bridge = CommanBridge::getInstance();
  EXPECT_FALSE(bridge->isInternetConnected());
  bridge->showExitDialog();
  bridge->openLink("https://gcompris.net/");
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(shownDialogs().empty());
  using C = std::tuple<std::string, std::string, std::string, bool>;
  // The first entry is the direct check; the last two come from openLink, which checks again and
  // then reports the error. No dialog appears because nothing handles that report.
  EXPECT_EQ(calls, (std::vector<C>{{kActivityClass, "isConnected", "()Z", false},
                                   {kActivityClass, "showExitPop", "()V", false},
                                   {kActivityClass, "isConnected", "()Z", false},
                                   {kActivityClass, "showNetworkErrorMessage", "()V", false}}));
}

TEST_F(BridgeTest, ExitDialogIsTheActivitysShowExitPop) {
  provideActivity(true);
  CommanBridge::getInstance()->showExitDialog();
  EXPECT_EQ(exitDialogs, 1);
}

// A link that is not a web page never reaches the system, whatever the grown-up answers.
TEST_F(BridgeTest, OnlyWebLinksAreOpened) {
  provideActivity(true);
  // With consent ready, a refusal at the gate cannot be what keeps the list empty.
  h.dialogs().pushAnswer(true);
  CommanBridge::getInstance()->openLink("file:///etc/passwd");
  EXPECT_TRUE(opened.empty());
}

TEST_F(BridgeTest, VolumeOnWithMusicOffLeavesTheVolumesAlone) {
  AppDelegate::setMusicStatus(0);
  Java_AppActivity_volumeOff();
  Java_AppActivity_volumeOn();
  // With music status 0, volumeOn must leave 0 and 0.001 as they are; the same call with status 1
  // gives 0.1 and 1.
  EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.0f);
  EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), 0.001f);
  AppDelegate::setMusicStatus(1);
  Java_AppActivity_volumeOn();
  EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.1f);
  EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), 1.0f);
}

TEST_F(BridgeTest, SettingsReadTheirDefaultsUntilWritten) {
  auto* b = CommanBridge::getInstance();
  EXPECT_FALSE(b->GetBoolUserDefault("neverWritten"));
  EXPECT_EQ(b->GetIntUserDefault("neverWritten"), 0);
  EXPECT_EQ(b->GetFloatUserDefault("neverWritten"), 0.0f);
  EXPECT_EQ(b->GetStringUserDefault("neverWritten"), "");
  b->SetIntUserDefault("laps", 12);
  b->SetFloatUserDefault("speed", 0.5f);
  b->SetStringUserDefault("name", "Pat and Sam");
  // A second store on the same file sees only what has reached the disk, so the setters must have
  // saved without a separate flush.
  eng::SettingsStore onDisk(h.engine().settings().filePath());
  EXPECT_EQ(onDisk.getInt("laps"), 12);
  EXPECT_EQ(onDisk.getFloat("speed"), 0.5f);
  EXPECT_EQ(onDisk.getString("name"), "Pat and Sam");
}

}  // namespace
