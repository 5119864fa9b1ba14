#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/media/image_codec.h"
#include "engine/media/picture_saves.h"
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

struct PictureSavesTest : ::testing::TestWithParam<bool> {
  std::string dir = freshDir("picture-saves");
  ErrorLog errors;
  void TearDown() override { std::filesystem::remove_all(dir); }
};

Image picture(int w, int h, uint8_t seed) {
  return makeImage(w, h, [seed](int x, int y) {
    // The | 1 keeps alpha odd, so at least 1, and the remainders below keep each colour at or
    // under alpha, as premultiplied pixels need. With seed 0, x = 100, y = 0: 1300 | 1 = 1301, cut
    // to a byte is 21, and red is 100 % 22 = 12.
    uint8_t a = static_cast<uint8_t>((x * 13 + y * 7 + seed) | 1);
    return Px{static_cast<uint8_t>(x % (a + 1)), static_cast<uint8_t>(y % (a + 1)), 0, a};
  });
}

// Run ahead or not, every save ends finished with its result, told once, a failure named once,
// and the files whole; run ahead, nothing is logged before the main thread delivers it.
TEST_P(PictureSavesTest, EverySaveIsToldOnceAndAFailureNamedOnce) {
  PictureSaves saves;
  saves.setRunAhead(GetParam());
  struct Case {
    std::string path;
    bool ok;
  };
  const Case cases[] = {{dir + "a.png", true}, {dir + "no-such-folder/b.png", false}, {dir + "c.png", true}};
  std::vector<std::shared_ptr<const PictureSaves::Ticket>> tickets;
  std::vector<int> told(3, 0);
  std::vector<bool> toldOk(3, false);
  // i is captured by value because a callback can run after the loop has moved on.
  for (int i = 0; i < 3; ++i)
    tickets.push_back(saves.save(picture(200, 120, static_cast<uint8_t>(i)), cases[i].path, [&, i](bool ok) {
      ++told[i];
      toldOk[i] = ok;
    }));
  if (GetParam()) {
    EXPECT_EQ(errors.count(), 0u) << "a worker logs nothing";
  }
  saves.finish();
  EXPECT_EQ(saves.running(), 0u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_TRUE(tickets[i]->finished);
    EXPECT_EQ(tickets[i]->ok, cases[i].ok);
    EXPECT_EQ(told[i], 1);
    EXPECT_EQ(toldOk[i], cases[i].ok);
    if (cases[i].ok) {
      auto back = loadPng(cases[i].path);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->rgba, picture(200, 120, static_cast<uint8_t>(i)).rgba);
    }
  }
  ASSERT_EQ(errors.count(), 1u);
  EXPECT_NE(errors.last().find(cases[1].path), std::string::npos) << errors.last();
  saves.finish();
  EXPECT_EQ(told, (std::vector<int>{1, 1, 1})) << "told once only";
}

INSTANTIATE_TEST_SUITE_P(RunAhead, PictureSavesTest, ::testing::Bool());

TEST(PictureSaves, RunAheadASaveIsDeliveredInALaterFrameAndAnEndWaitsForTheFile) {
  const std::string dir = freshDir("picture-saves-ahead");
  const Image big = picture(1137, 640, 3);
  {
    PictureSaves saves;
    saves.setRunAhead(true);
    bool told = false;
    auto ticket = saves.save(big, dir + "photo.png", [&](bool) { told = true; });
    // The deadline turns a save that never finishes into a failed expectation instead of a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ticket->finished && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      saves.deliverFinished();  // a frame
    }
    EXPECT_TRUE(ticket->finished && ticket->ok && told);
    EXPECT_EQ(saves.running(), 0u);

    // Left running when the saves go (a quit): the file is whole all the same.
    saves.save(big, dir + "last.png");
  }
  // The block above has destroyed the saves by now, so the destructor alone had to see this file
  // written.
  auto back = loadPng(dir + "last.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, big.rgba);
  std::filesystem::remove_all(dir);
}

// After the frame (the browser): nothing is encoded or written while the frame runs, however many
// frames pass; runWaiting(), once the frame is shown, writes every save and tells each once, a
// failure named once; a save left waiting when the saves go is written all the same.
TEST(PictureSaves, AfterTheFrameASaveWaitsForTheFrameToBeShown) {
  const std::string dir = freshDir("picture-saves-after");
  ErrorLog errors;
  const Image big = picture(300, 200, 5);
  {
    PictureSaves saves;
    saves.setAfterFrame(true);
    int told = 0;
    bool okTold = false;
    auto ticket = saves.save(big, dir + "photo.png", [&](bool ok) {
      ++told;
      okTold = ok;
    });
    auto failing = saves.save(big, dir + "no-such-folder/b.png");
    for (int frame = 0; frame < 3; ++frame) saves.deliverFinished();
    EXPECT_FALSE(ticket->finished);
    EXPECT_FALSE(std::filesystem::exists(dir + "photo.png")) << "not written inside the frame";
    EXPECT_EQ(saves.waiting(), 2u);
    EXPECT_EQ(errors.count(), 0u);

    saves.runWaiting();
    EXPECT_TRUE(ticket->finished && ticket->ok);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(okTold);
    EXPECT_TRUE(failing->finished);
    EXPECT_FALSE(failing->ok);
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_EQ(saves.waiting(), 0u);
    auto back = loadPng(dir + "photo.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, big.rgba);
    saves.runWaiting();
    EXPECT_EQ(told, 1) << "told once only";

    saves.save(big, dir + "last.png");  // still waiting when the saves go
  }
  auto last = loadPng(dir + "last.png");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->rgba, big.rgba);
  std::filesystem::remove_all(dir);
}

}  // namespace
