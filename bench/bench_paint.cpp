// The paint shop's costs. Targets: one touch move of 1,000 units (1,000 brush dabs drawn into the
// canvas before the handler returns) in at most 2 ms; the photo (Take_photo, with the save of
// "Photo_Car.png") and the cut-out (View_Change, with the save of "Main_Item_Car.png") in at most
// 30 ms each at 1136 x 640, so the photo tap never stalls the screen for more than two frames.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/AppDelegate.h"
#include "app/game_state.h"
#include "app/launch.h"
#include "app/metrics.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/hosts/headless_host.h"
#include "engine/media/audio_recording.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "stations/Demo_1_View.h"
#include "stations/Level_4.h"
#include "game/screen_index.h"

namespace {

std::string benchSaveDir() {
  auto dir = std::filesystem::temp_directory_path() / ("garagepals-bench-paint-" + std::to_string(::getpid()));
  return dir.string() + "/";
}

// Station 4 running on a headless host, with the colour panel's mode on.
class PaintShop {
 public:
  explicit PaintShop(int car, eng::Size frame = {1136, 640}) {
    eng::log::setEchoToStderr(false);
    game::resetSharedState();
    game::resetMetrics();
    eng::EngineOptions o;
    o.assetDir = std::string(GP_TEST_ASSET_DIR) + "/";
    o.writableDir = benchSaveDir();
    o.seed = 1;
    o.seeded = true;
    o.audio = std::make_unique<eng::RecordingAudio>();
    host_ = std::make_unique<eng::HeadlessHost>(std::move(o), frame);
    game::registerAllScreens();
    game::launch({"Level_4", car});
    host_->step();
    auto* scene = host_->engine().director().getRunningScene();
    screen = scene && !scene->getChildren().empty() ? dynamic_cast<Level_4*>(scene->getChildren().front().get()) : nullptr;
    if (screen) screen->Paint_Mode = 1;
  }
  ~PaintShop() {
    releaseAppDelegate();
    host_.reset();
    std::filesystem::remove_all(benchSaveDir());
  }
  bool ready(benchmark::State& state) {
    if (!screen) state.SkipWithError("station 4 did not start");
    else if (!screen->Paint_Canvas) state.SkipWithError("no paint canvas: the car body picture is missing");
    else if (screen->Paint_Brush->getContentSize().width <= 0) state.SkipWithError("DOT.png is missing");
    else return true;
    return false;
  }
  // A touch at a canvas pixel, in view coordinates.
  eng::Vec2 viewAtCanvas(eng::Vec2 c) const {
    const eng::Vec2 offset = Level_4::Paint_Offset[static_cast<std::size_t>(screen->car())];
    return host_->glToView({c.x + offset.x + GameLayerPositionX, c.y + offset.y + GameLayerPositionY});
  }

  std::unique_ptr<eng::HeadlessHost> host_;
  Level_4* screen = nullptr;
};

// One move of 1,000 units along the canvas's diagonal (car 5, the widest body), through the touch
// handler: 1,000 dabs, nearly all of them on the canvas.
void BM_PaintMove1000Units(benchmark::State& state) {
  PaintShop shop(5);
  if (!shop.ready(state)) return;
  auto* canvas = shop.screen->Paint_Canvas;
  const eng::Vec2 size{static_cast<float>(canvas->pixelWidth()), static_cast<float>(canvas->pixelHeight())};
  const eng::Vec2 dir = size / size.length();
  const eng::Vec2 mid = size / 2;
  const eng::Vec2 a = mid - dir * 500.0f, b = mid + dir * 500.0f;
  int onCanvas = 0;
  for (int i = 0; i < 1000; ++i) {
    eng::Vec2 p = a + dir * static_cast<float>(i);
    onCanvas += p.x > -16 && p.y > -16 && p.x < size.x + 16 && p.y < size.y + 16;
  }
  auto& input = shop.host_->engine().input();
  const eng::Vec2 va = shop.viewAtCanvas(a), vb = shop.viewAtCanvas(b);
  int dabs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    input.touchDown(0, va);
    state.ResumeTiming();
    input.touchMove(0, vb);
    state.PauseTiming();
    dabs = shop.screen->lastDabCount();
    input.touchUp(0, vb);
    state.ResumeTiming();
  }
  state.counters["dabs"] = dabs;
  state.counters["dabs_touching_canvas"] = onCanvas;
  state.counters["per_dab_ns"] =
      benchmark::Counter(static_cast<double>(dabs), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (dabs != 1000) state.SkipWithError("the move did not draw 1,000 dabs");
}
BENCHMARK(BM_PaintMove1000Units)->Unit(benchmark::kMicrosecond);

// A child's ordinary stroke: moves of 12 units, one per frame.
void BM_PaintMove12Units(benchmark::State& state) {
  PaintShop shop(1);
  if (!shop.ready(state)) return;
  auto& input = shop.host_->engine().input();
  const eng::Vec2 start{200, 176};
  input.touchDown(0, shop.viewAtCanvas(start));
  float x = 0, step = 12;
  for (auto _ : state) {
    if (x + step > 300 || x + step < 0) step = -step;  // to and fro over the body
    x += step;
    input.touchMove(0, shop.viewAtCanvas(start + eng::Vec2{x, 0}));
  }
  input.touchUp(0, shop.viewAtCanvas(start));
}
BENCHMARK(BM_PaintMove12Units)->Unit(benchmark::kMicrosecond);

// The photo: the texture cache emptied, the screen drawn into a canvas of the visible area, and
// "Photo_Car.png" written through a temporary file and a rename.
void BM_TakePhoto(benchmark::State& state) {
  PaintShop shop(1);
  if (!shop.ready(state)) return;
  for (auto _ : state) shop.screen->Take_photo();
  if (!shop.screen->photoSaved()) state.SkipWithError("the photo was not saved");
}
BENCHMARK(BM_TakePhoto)->Unit(benchmark::kMillisecond);

// The cut-out: the photo read back, cut along the silhouette into a body-sized canvas and saved as
// "Main_Item_Car.png".
void BM_ViewChange(benchmark::State& state) {
  PaintShop shop(1);
  if (!shop.ready(state)) return;
  shop.screen->Take_photo();
  shop.screen->unschedule("View_Change");
  bool saved = true;
  for (auto _ : state) {
    shop.screen->View_Change();
    state.PauseTiming();
    saved = saved && shop.screen->cutOutView && shop.screen->cutOutView->saved();
    shop.screen->cutOutView->removeFromParent();
    shop.screen->stopAllActions();  // no move on to station 5
    shop.host_->step();  // the removed layer goes at the end of a frame
    state.ResumeTiming();
  }
  if (!saved) state.SkipWithError("the painted body was not saved");
}
BENCHMARK(BM_ViewChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
