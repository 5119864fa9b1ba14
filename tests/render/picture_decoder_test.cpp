#include "engine/media/picture_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/platform/file_service.h"
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

struct DecoderTest : ::testing::TestWithParam<int> {
  std::string dir = freshDir("decoder");
  ErrorLog errors;
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Everything the decoder was given, once it has all come back.
  static std::vector<PictureDecoder::Finished> drain(PictureDecoder& d) {
    std::vector<PictureDecoder::Finished> all;
    for (int i = 0; i < 2000 && d.outstanding() > 0; ++i) {
      d.decodeHere(1000);
      for (auto& f : d.takeFinished()) all.push_back(std::move(f));
      if (d.outstanding() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return all;
  }
};

// With workers or without, each picture comes back decoded as the main thread decodes it, and a
// missing or damaged file comes back with the very message loading would log, which the decoder
// itself never logs.
TEST_P(DecoderTest, GivesBackEveryPictureAndTheMessageOfEveryFailureWithoutLoggingIt) {
  const Image picture = makeImage(37, 23, [](int x, int y) {
    return Px{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 11), 9, static_cast<uint8_t>(x + y < 30 ? 255 : 128)};
  });
  ASSERT_TRUE(savePng(picture, dir + "good.png"));
  std::ofstream(dir + "damaged.png") << "\x89PNG\r\n\x1a\n not a picture";
  const std::vector<std::string> paths = {dir + "good.png", dir + "missing.png", dir + "damaged.png"};

  std::vector<std::string> expected;  // what the main thread logs for each
  for (const auto& p : paths) {
    ErrorLog here;
    auto img = loadPng(p);
    expected.push_back(here.last());
  }
  errors.messages.clear();

  PictureDecoder decoder(GetParam());
  EXPECT_EQ(decoder.workers(), GetParam());
  for (const auto& p : paths) decoder.submit(p);
  auto done = drain(decoder);
  ASSERT_EQ(done.size(), paths.size());
  EXPECT_EQ(errors.count(), 0u) << errors.last();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    auto it = std::find_if(done.begin(), done.end(), [&](const auto& f) { return f.path == paths[i]; });
    ASSERT_NE(it, done.end()) << paths[i];
    EXPECT_EQ(it->failure, expected[i]);
    EXPECT_EQ(it->image.has_value(), expected[i].empty());
    if (it->image) {
      auto again = loadPng(paths[i]);
      EXPECT_EQ(it->image->width, again->width);
      EXPECT_EQ(it->image->rgba, again->rgba);
    }
  }
  EXPECT_FALSE(expected[1].empty());
  EXPECT_FALSE(expected[2].empty());
}

// Pixels the owner lets go are freed by a worker between its pictures (at once without one):
// decoding goes on around them, and a decoder ended with some still to free ends.
TEST_P(DecoderTest, PixelsLetGoAreFreedBetweenPicturesAndDecodingGoesOn) {
  for (const char* n : {"a.png", "b.png"}) ASSERT_TRUE(savePng(solid(300, 200, {4, 5, 6, 255}), dir + n));
  PictureDecoder decoder(GetParam());
  decoder.letGo(std::vector<std::uint8_t>(8 << 20, 1));
  decoder.submit(dir + "a.png");
  decoder.letGo(std::vector<std::uint8_t>(8 << 20, 2));
  decoder.letGo({});
  decoder.submit(dir + "b.png");
  auto done = drain(decoder);
  ASSERT_EQ(done.size(), 2u);
  for (const auto& f : done) {
    ASSERT_TRUE(f.image) << f.path;
    EXPECT_EQ(f.image->at(150, 100), (Px{4, 5, 6, 255}));
  }
  for (int i = 0; i < 8; ++i) decoder.letGo(std::vector<std::uint8_t>(4 << 20, 3));
  decoder.submit(dir + "a.png");
}  // ends with pixels and a picture perhaps still in its hands

INSTANTIATE_TEST_SUITE_P(Workers, DecoderTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return std::to_string(info.param) + "_workers"; });

TEST(PictureDecoder, AWorkerThatCannotStartIsSaidOnceAndTheCallersThreadDecodes) {
  const std::string dir = freshDir("decoder-no-thread");
  ASSERT_TRUE(savePng(solid(4, 4, {1, 2, 3, 255}), dir + "a.png"));
  ErrorLog errors;
  PictureDecoder decoder(2, [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  EXPECT_EQ(decoder.workers(), 0);
  ASSERT_EQ(errors.count(), 1u);
  EXPECT_NE(errors.last().find("main thread"), std::string::npos) << errors.last();
  decoder.submit(dir + "a.png");
  EXPECT_EQ(decoder.decodeHere(0), 0) << "no time, no decoding";
  EXPECT_EQ(decoder.decodeHere(1000), 1);
  auto done = decoder.takeFinished();
  ASSERT_EQ(done.size(), 1u);
  ASSERT_TRUE(done[0].image);
  EXPECT_EQ(done[0].image->at(2, 2), (Px{1, 2, 3, 255}));
  EXPECT_EQ(errors.count(), 1u);
  std::filesystem::remove_all(dir);
}

// Queued paths the owner no longer wants go before they are started; a decoder destroyed with
// work left drops what was not started and waits for what was.
TEST(PictureDecoder, LetsGoOfQueuedPathsAndEndsWithWorkLeft) {
  const std::string dir = freshDir("decoder-drop");
  for (const char* n : {"a.png", "b.png", "c.png"}) ASSERT_TRUE(savePng(solid(3, 3, {0, 0, 0, 255}), dir + n));
  {
    PictureDecoder here(0);
    for (const char* n : {"a.png", "b.png", "c.png"}) here.submit(dir + n);
    here.dropQueued([&](const std::string& p) { return p != dir + "b.png"; });
    EXPECT_FALSE(here.isOutstanding(dir + "b.png"));
    EXPECT_TRUE(here.isOutstanding(dir + "c.png"));
    EXPECT_EQ(here.decodeHere(1000), 2);
    EXPECT_EQ(here.outstanding(), 2u) << "finished, not yet taken";
    EXPECT_EQ(here.takeFinished().size(), 2u);
    EXPECT_EQ(here.outstanding(), 0u);
  }
  {
    PictureDecoder busy(1);
    for (int i = 0; i < 200; ++i) busy.submit(dir + "a.png");
  }  // returns without decoding the other hundreds
  std::filesystem::remove_all(dir);
}

// Without workers a large picture is decoded a few rows a frame: each call stops when its time is
// up, inside the picture, and the next goes on from there; the picture comes out as the main
// thread decodes it, and a file cut short with the message a decode in one go gives.
TEST(PictureDecoder, WithoutWorkersALargePictureIsDecodedOverSeveralFrames) {
  const std::string dir = freshDir("decoder-rows");
  const Image big = makeImage(1200, 900, [](int x, int y) {
    return Px{static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(x ^ y),
              static_cast<uint8_t>((x + y) % 7 ? 255 : 90)};
  });
  ASSERT_TRUE(savePng(big, dir + "big.png"));
  auto bytes = *files().read(dir + "big.png", 1 << 26);
  std::ofstream(dir + "cut.png", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size() / 2));
  ErrorLog errors;
  PictureDecoder decoder(0);
  decoder.submit(dir + "big.png");
  int calls = 0, finished = 0;
  while (finished == 0 && calls < 100000) {
    finished = decoder.decodeHere(0.05);
    ++calls;
  }
  EXPECT_GT(calls, 3) << "spread over several frames";
  auto done = decoder.takeFinished();
  ASSERT_EQ(done.size(), 1u);
  ASSERT_TRUE(done[0].image) << done[0].failure;
  EXPECT_EQ(done[0].image->rgba, loadPng(dir + "big.png")->rgba);

  // Row by row or in one go, the same pixels, and a damaged file the same message.
  PngReader rows(dir + "big.png");
  int steps = 0, rowsLeft = 0;
  while (!rows.step([&] { return ++rowsLeft % 50 != 0; })) ++steps;
  EXPECT_GT(steps, 10);
  ASSERT_TRUE(rows.picture());
  EXPECT_EQ(rows.picture()->rgba, done[0].image->rgba);
  PngReader cut(dir + "cut.png");
  while (!cut.step([] { return true; })) {
  }
  std::string reason;
  EXPECT_FALSE(readPng(dir + "cut.png", &reason));
  EXPECT_FALSE(cut.picture());
  EXPECT_EQ(cut.reason(), reason);
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(errors.count(), 0u);
  std::filesystem::remove_all(dir);
}

}  // namespace
