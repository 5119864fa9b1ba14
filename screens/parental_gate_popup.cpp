/*
 * Draws the state of a ParentalGate and passes the presses back to it; the gate decides what each
 * press means. Two views share the panel, the sum and the lock, and showQuestion and showLock each
 * turn one on and the other off. A press goes through choose, whose result picks the next view or
 * finishes the dialog. While the lock view is up, update watches the clock each frame and brings
 * the sum back. The gate is held by shared pointer, so its state can outlive the popup.
 */
#include "screens/parental_gate_popup.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/action.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"

using namespace eng;

namespace game {
namespace {

// Placed from the panel's centre, in design units.
constexpr float kDotsY = 215;
constexpr float kDotSpacing = 60;
constexpr float kSumY = 95;
constexpr float kSumGap = 14;
// The nine answers in two rows, five over four.
constexpr float kAnswerRowsY[2] = {-48, -188};
constexpr std::size_t kAnswersInFirstRow = 5;
constexpr float kAnswerSpacing = 160;
constexpr float kAnswerScale = 0.78f;
constexpr float kAnswerDigitScale = 0.62f;
constexpr Vec2 kCloseAt{445, 225};
constexpr Vec2 kLockAt{0, 60};
constexpr Vec2 kLockBarAt{0, -150};
constexpr float kShakeDistance = 18;

constexpr const char* kDotPicture = "Dialog_Dot.png";
constexpr const char* kPlusPicture = "Dialog_Plus.png";
constexpr const char* kEqualsPicture = "Dialog_Equals.png";
constexpr const char* kQuestionPicture = "Dialog_Question.png";
constexpr const char* kLockPicture = "Dialog_Lock.png";
constexpr const char* kLockBackPicture = "SP_Loading_Back.png";
constexpr const char* kLockBarPicture = "SP_Loading_Progress.png";
const Color3B kDotDone{90, 200, 90};
const Color3B kDotToDo{255, 255, 255};

std::string digitPicture(int d) { return "Dialog_Digit_" + std::to_string(d) + ".png"; }

// Pictures side by side, centred on the node's origin, gap apart.
void layRow(Node* row, const std::vector<std::string>& pictures, float gap, float scale) {
  // Clearing first lets the same row node be filled again for each new sum.
  row->removeAllChildren();
  std::vector<Sprite*> sprites;
  float width = 0;
  for (const auto& p : pictures) {
    auto s = Sprite::create(p);
    s->setScale(scale);
    width += s->getContentSize().width * scale;
    sprites.push_back(row->addChild(std::move(s)));
  }
  // The empty case is tested because size() - 1 is unsigned and would wrap to a huge number. The
  // gap is not scaled, only the pictures are. Two pictures 40 wide with gap 14 at scale 1 make 94,
  // so x starts at -47 and the centres fall at -27 and 27.
  width += gap * static_cast<float>(pictures.empty() ? 0 : pictures.size() - 1);
  float x = -width / 2;
  for (Sprite* s : sprites) {
    float w = s->getContentSize().width * scale;
    s->setPosition(x + w / 2, 0);
    x += w + gap;
  }
}

// Gives one picture per decimal digit, so 23 becomes the pictures of 2 and 3. n must not be
// negative: a minus sign has no digit picture.
std::vector<std::string> digitsOf(int n) {
  std::vector<std::string> pictures;
  for (char c : std::to_string(n)) pictures.push_back(digitPicture(c - '0'));
  return pictures;
}

}  // namespace

ParentalGatePopup::ParentalGatePopup(std::shared_ptr<ParentalGate> gate, std::function<double()> now,
                                     DialogAnswer answer)
    : DialogPopup(kParentalGateDialog, std::move(answer)), gate_(std::move(gate)), now_(std::move(now)) {}

std::vector<std::string> ParentalGatePopup::pictures() {
  auto names = DialogPopup::pictures();
  for (const char* n : {kDotPicture, kPlusPicture, kEqualsPicture, kQuestionPicture, kLockPicture, kLockBackPicture,
                        kLockBarPicture, kAnswerPicture, kClosePicture})
    names.emplace_back(n);
  for (int d = 0; d <= 9; ++d) names.push_back(digitPicture(d));
  return names;
}

std::shared_ptr<ParentalGatePopup> ParentalGatePopup::create(std::shared_ptr<ParentalGate> gate,
                                                             std::function<double()> now, DialogAnswer answer) {
  auto p = std::make_shared<ParentalGatePopup>(std::move(gate), std::move(now), std::move(answer));
  p->build();
  return p;
}

void ParentalGatePopup::build() {
  buildFrame();
  // Put in neither view, so the dialog can be closed while the gate is locked too.
  addButton(kClosePicture, kCloseAt, [this] { finish(false); });

  auto questionView = Node::create();
  questionView_ = panel()->addChild(std::move(questionView));
  for (int i = 0; i < ParentalGate::kQuestions; ++i) {
    // Centres the dots on x 0: three of them stand at -60, 0 and 60.
    float x = (static_cast<float>(i) - (ParentalGate::kQuestions - 1) / 2.0f) * kDotSpacing;
    dots_[i] = addPicture(kDotPicture, {x, kDotsY}, questionView_);
  }
  auto sum = Node::create();
  sum->setPosition(0, kSumY);
  sum_ = questionView_->addChild(std::move(sum));
  for (std::size_t i = 0; i < GateQuestion::kChoices; ++i) {
    const bool first = i < kAnswersInFirstRow;
    const std::size_t inRow = first ? kAnswersInFirstRow : GateQuestion::kChoices - kAnswersInFirstRow;
    const std::size_t place = first ? i : i - kAnswersInFirstRow;
    // Each row is centred by its own count: the row of five starts at -320, the row of four at
    // -240.
    float x = (static_cast<float>(place) - static_cast<float>(inRow - 1) / 2.0f) * kAnswerSpacing;
    Sprite* button =
        addButton(kAnswerPicture, {x, kAnswerRowsY[first ? 0 : 1]}, [this, i] { choose(i); }, questionView_, kAnswerScale);
    auto number = Node::create();
    Size bs = button->getContentSize();
    // layRow centres on the node's origin, so the origin is moved to the button's middle. As a
    // child of the button the number also takes its scale: the digits end up at 0.78 * 0.62, about
    // 0.48 of their size.
    number->setPosition(bs.width / 2, bs.height / 2);
    answerNumbers_[i] = button->addChild(std::move(number));
  }

  auto lockView = Node::create();
  lockView_ = panel()->addChild(std::move(lockView));
  addPicture(kLockPicture, kLockAt, lockView_);
  addPicture(kLockBackPicture, kLockBarAt, lockView_);
  auto bar = ProgressTimer::create(Sprite::create(kLockBarPicture));
  bar->setType(ProgressTimer::Type::bar);
  bar->setMidpoint({0.0f, 0.5f});
  bar->setBarChangeRate({1.0f, 0.0f});
  bar->setPosition(kLockBarAt);
  lockBar_ = lockView_->addChild(std::move(bar));

  scheduleUpdate();
  gate_->begin();  // every opening starts a fresh try
  // Comes last, since both show methods need the views, dots and bar built above.
  if (gate_->isLocked(now_())) showLock();
  else showQuestion();
}

// The lock view's visibility is the popup's only record of which view is up; update tests the same
// flag.
bool ParentalGatePopup::showsLock() const { return lockView_->isVisible(); }

void ParentalGatePopup::showQuestion() {
  lockView_->setVisible(false);
  questionView_->setVisible(true);
  const GateQuestion& q = gate_->question();
  std::vector<std::string> row = digitsOf(q.a);
  row.push_back(kPlusPicture);
  for (auto& d : digitsOf(q.b)) row.push_back(d);
  row.push_back(kEqualsPicture);
  row.push_back(kQuestionPicture);
  layRow(sum_, row, kSumGap, 1.0f);
  for (std::size_t i = 0; i < GateQuestion::kChoices; ++i) {
    // Kept beside the drawn digits so that shownChoice reports what is on the button, not what the
    // gate holds by then.
    shown_[i] = q.choices[i];
    layRow(answerNumbers_[i], digitsOf(q.choices[i]), 2, kAnswerDigitScale);
  }
  for (int i = 0; i < ParentalGate::kQuestions; ++i)
    dots_[i]->setColor(i < gate_->questionNumber() ? kDotDone : kDotToDo);
}

void ParentalGatePopup::showLock() {
  questionView_->setVisible(false);
  lockView_->setVisible(true);
  // Sets the bar at once instead of a frame later. The lock view must already be visible, or
  // update returns without doing anything.
  update(0);
}

void ParentalGatePopup::choose(std::size_t i) {
  switch (gate_->choose(i, now_())) {
    case ParentalGate::Result::passed: finish(true); return;
    case ParentalGate::Result::nextQuestion: showQuestion(); return;
    case ParentalGate::Result::wrong: {
      Node* p = panel()->getParent();
      // A second wrong press can come during a shake. The moves below are relative, so the node is
      // first put back at its resting scale and place; otherwise each interrupted shake would
      // leave it off centre.
      p->stopAllActions();
      p->setScale(1.0f);
      Vec2 at = getContentSize().width > 0 ? Vec2{getContentSize().width / 2, getContentSize().height / 2}
                                           : p->getPosition();
      p->setPosition(at);
      // The steps +18, -36, +36 and -18 add up to zero, so after 0.3 s the panel is back where it
      // began.
      p->runAction(seq(moveBy(0.05, {kShakeDistance, 0}), moveBy(0.1, {-2 * kShakeDistance, 0}),
                       moveBy(0.1, {2 * kShakeDistance, 0}), moveBy(0.05, {-kShakeDistance, 0})));
      showQuestion();
      return;
    }
    case ParentalGate::Result::locked: showLock(); return;
  }
}

void ParentalGatePopup::update(float) {
  if (!lockView_->isVisible()) return;
  // Read once, so that settling, the lock test and the bar all use the same moment.
  double now = now_();
  gate_->settle(now);
  if (!gate_->isLocked(now)) {
    // A new try is begun before drawing, because showQuestion reads the sum and the dots from the
    // gate.
    gate_->begin();
    showQuestion();
    return;
  }
  // Reached only while locked. With 15 s left of a 60 s lock the bar stands at 25.
  lockBar_->setPercentage(static_cast<float>(100 * gate_->lockLeft(now) / gate_->lockLength()));
}

}  // namespace game
