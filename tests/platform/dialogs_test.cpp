#include "engine/platform/dialogs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using eng::ScriptedDialogs;

namespace {

TEST(ScriptedDialogsTest, QuestionsTakeScriptedAnswersInOrderThenNo) {
  ScriptedDialogs dialogs;
  std::vector<std::pair<std::string, bool>> log;
  dialogs.onDialog = [&](const std::string& name, bool answer) { log.emplace_back(name, answer); };
  dialogs.pushAnswer(true);
  dialogs.pushAnswer(false);
  dialogs.pushAnswer(true);

  // Each answer comes at once, after the dialog was logged.
  std::vector<bool> answers;
  auto take = [&](bool yes) {
    EXPECT_FALSE(log.empty());
    answers.push_back(yes);
  };
  dialogs.askYesNo(eng::kExitDialog, take);
  dialogs.showMessage(eng::kNetworkErrorDialog);  // takes no answer
  dialogs.parentalGate(take);
  dialogs.askYesNo(eng::kExitDialog, take);
  // The exit, gate and exit questions took the three answers; a message that took one would have
  // shifted the later answers.
  EXPECT_EQ(dialogs.answersLeft(), 0u);
  dialogs.askYesNo(eng::kExitDialog, take);  // script ran out
  dialogs.parentalGate(take);

  EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false, false}));
  const std::vector<std::pair<std::string, bool>> expected = {
      {"exit", true}, {"network_error", false}, {"parental_gate", false},
      {"exit", true}, {"exit", false},          {"parental_gate", false}};
  EXPECT_EQ(log, expected);
  ASSERT_EQ(dialogs.shown().size(), 6u);
  EXPECT_EQ(dialogs.shown()[1].name, "network_error");
}

}  // namespace
