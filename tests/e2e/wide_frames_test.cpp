// Very wide frames (21:9 monitors and phones, a phone's browser with its address bar showing):
// every screen's pictures reach both edges, so no band of the clear colour shows at either side.

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "e2e_support.h"
#include "engine/media/image_codec.h"
#include "visit_script.h"

using namespace e2e;

namespace {

struct WideFrame {
  const char* name;
  int visibleW;  // the screenshots' width at 640 units high
};

// 2.37:1, 2.39:1 and 2.6:1, the widest shape the pictures are made for.
const WideFrame kWideFrames[] = {{"2560x1080", 1518}, {"3440x1440", 1529}, {"2600x1000", 1664}};

// Columns where the clear colour (opaque black) shows for more than a few pixels; the art's
// darkest ink is not pure black, so even a short run of it means nothing was drawn there.
std::vector<int> clearColumns(const eng::Image& img) {
  std::vector<int> out;
  for (int x = 0; x < img.width; ++x) {
    int clear = 0;
    for (int y = 0; y < img.height; ++y) {
      const uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++clear;
    }
    if (clear > img.height / 50) out.push_back(x);
  }
  return out;
}

class WideFrames : public ::testing::TestWithParam<WideFrame> {};

TEST_P(WideFrames, NoScreenLeavesABandOfTheClearColour) {
  const WideFrame& frame = GetParam();
  Pictures pics(GP_TEST_ASSET_DIR);
  const int car = 3;
  if (pics.size(game::bodyImage(car)).width == 0) GTEST_SKIP() << "the generated pictures are missing";
  ScratchDir dir(std::string("wide-") + frame.name);

  ScriptBuilder s;
  s.shotDir = (dir / "shots").string();
  fs::create_directories(s.shotDir);
  startToCarSelection(s, true);
  visit(s, car, pics, Choices{4, 2, 6});
  std::ofstream(dir / "visit.txt") << s.text();
  auto out = runGame("--frame " + std::string(frame.name) + " --seed 3 --script " + (dir / "visit.txt").string() +
                     " --save-dir " + (dir / "save").string());
  ASSERT_EQ(out.status, 0) << out.output;

  // Splash, menu, loading, car selection, the five stations, the wire puzzle and a popup.
  int shots = 0;
  for (const auto& entry : fs::directory_iterator(dir / "shots")) {
    auto img = eng::loadPng(entry.path().string());
    ASSERT_TRUE(img) << entry.path();
    ++shots;
    EXPECT_EQ(img->width, frame.visibleW) << entry.path();
    auto bands = clearColumns(*img);
    EXPECT_TRUE(bands.empty()) << entry.path().filename() << ": " << bands.size() << " columns show the clear colour, from x "
                               << bands.front() << " to " << bands.back();
  }
  EXPECT_EQ(shots, 11);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WideFrames, ::testing::ValuesIn(kWideFrames),
                         [](const auto& info) { return std::string("w") + info.param.name; });

}  // namespace
