#include "engine/platform/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using eng::ParentalGateQuestion;
using eng::ScriptedDialogs;

namespace {

TEST(ScriptedDialogsTest, QuestionsTakeScriptedAnswersInOrderThenNo) {
  ScriptedDialogs dialogs;
  std::vector<std::pair<std::string, bool>> log;
  dialogs.onDialog = [&](const std::string& name, bool answer) { log.emplace_back(name, answer); };
  dialogs.pushAnswer(true);
  dialogs.pushAnswer(false);
  dialogs.pushAnswer(true);

  EXPECT_TRUE(dialogs.askYesNo("exit", "Garage Pals", "Leave the game?"));
  dialogs.showMessage("network_error", "Garage Pals", "No connection");  // takes no answer
  EXPECT_FALSE(dialogs.parentalGate());
  EXPECT_TRUE(dialogs.askYesNo("exit", "Garage Pals", "Leave the game?"));
  EXPECT_EQ(dialogs.answersLeft(), 0u);
  EXPECT_FALSE(dialogs.askYesNo("exit", "Garage Pals", "Leave the game?"));  // script ran out
  EXPECT_FALSE(dialogs.parentalGate());

  const std::vector<std::pair<std::string, bool>> expected = {
      {"exit", true}, {"network_error", false}, {"parental_gate", false},
      {"exit", true}, {"exit", false},          {"parental_gate", false}};
  EXPECT_EQ(log, expected);
  ASSERT_EQ(dialogs.shown().size(), 6u);
  EXPECT_EQ(dialogs.shown()[1].text, "No connection");
}

TEST(ParentalGateQuestionTest, ExactlyOneChoiceIsTheSumAndItsPlaceVaries) {
  std::mt19937 rng(99);
  auto random = [&] { return static_cast<uint32_t>(rng()); };
  std::set<size_t> placesOfTheRightAnswer;
  for (int i = 0; i < 500; ++i) {
    ParentalGateQuestion q = ParentalGateQuestion::make(random);
    ASSERT_EQ(q.choices.size(), 4u);
    EXPECT_GE(q.a, 11);
    EXPECT_LE(q.a, 39);
    EXPECT_GE(q.b, 11);
    EXPECT_LE(q.b, 39);
    ASSERT_LT(q.correct, q.choices.size());
    EXPECT_EQ(q.choices[q.correct], q.a + q.b);
    EXPECT_EQ(std::count(q.choices.begin(), q.choices.end(), q.a + q.b), 1);
    EXPECT_EQ(std::set<int>(q.choices.begin(), q.choices.end()).size(), q.choices.size());
    for (int c : q.choices) EXPECT_GT(c, 0);
    placesOfTheRightAnswer.insert(q.correct);
  }
  EXPECT_EQ(placesOfTheRightAnswer.size(), 4u);  // tapping one place every time does not pass
}

TEST(ParentalGateQuestionTest, TextAsksTheSum) {
  uint32_t values[] = {12, 7, 0, 0, 0, 0, 0, 0, 0, 0};
  size_t next = 0;
  ParentalGateQuestion q = ParentalGateQuestion::make([&] { return values[next++ % 10]; });
  EXPECT_EQ(q.text(), "For grown-ups: what is 23 + 18?");
}

}  // namespace
