#include "engine/render/parallel_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/render/quad_geometry.h"

namespace eng {

// Threads that wait for a round of work, take bands from a shared counter until none are left,
// and wait again. The calling thread takes bands in the same way, then waits for the others.
struct ParallelRasterizer::Pool {
  std::mutex lock;
  std::condition_variable wake, done;
  std::vector<std::thread> threads;
  // The round: its number, its work, how many bands, the next band to take, threads still in it.
  std::uint64_t round = 0;
  std::function<void(int thread, int band)> work;
  int bands = 0;
  std::atomic<int> next{0};
  int busy = 0;
  bool stop = false;

  void takeBands(int thread) {
    for (int b = next.fetch_add(1); b < bands; b = next.fetch_add(1)) work(thread, b);
  }

  void serve(int thread) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      wake.wait(held, [&] { return stop || round != seen; });
      if (stop) return;
      seen = round;
      held.unlock();
      takeBands(thread);
      held.lock();
      if (--busy == 0) done.notify_one();
    }
  }

  void run(int bandCount, std::function<void(int, int)> job) {
    {
      std::lock_guard<std::mutex> held(lock);
      work = std::move(job);
      bands = bandCount;
      next = 0;
      busy = static_cast<int>(threads.size());
      ++round;
    }
    wake.notify_all();
    takeBands(0);
    std::unique_lock<std::mutex> held(lock);
    done.wait(held, [&] { return busy == 0; });
    work = nullptr;
  }

  ~Pool() {
    {
      std::lock_guard<std::mutex> held(lock);
      stop = true;
    }
    wake.notify_all();
    for (auto& t : threads) t.join();
  }
};

int ParallelRasterizer::defaultThreads() {
#if defined(__EMSCRIPTEN__)
  return 1;  // the browser build has no threads
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min(4u, n));
}

ParallelRasterizer::ParallelRasterizer(int threads) : pool_(std::make_unique<Pool>()) {
  const int wanted = std::max(1, threads > 0 ? threads : defaultThreads());
  rasters_.resize(1);
  for (int i = 1; i < wanted; ++i) {
    try {
      pool_->threads.emplace_back([pool = pool_.get(), i] { pool->serve(i); });
    } catch (const std::system_error& e) {
      log::error("cannot start drawing thread " + std::to_string(i + 1) + " of " + std::to_string(wanted) + " (" +
                 e.what() + "); drawing on " + std::to_string(i));
      break;
    }
    rasters_.emplace_back();
    rasters_.back().shareTexturesWith(rasters_.front());
  }
}

ParallelRasterizer::~ParallelRasterizer() = default;

int ParallelRasterizer::threads() const { return static_cast<int>(rasters_.size()); }

const std::string& ParallelRasterizer::failure() const {
  static const std::string none;
  return none;
}

std::string ParallelRasterizer::description() const {
  const int n = threads();
  return "software, " + std::to_string(n) + (n == 1 ? " thread" : " threads");
}

int ParallelRasterizer::bandsFor(int rows) const {
  const int n = threads();
  if (n == 1) return 1;
  // Each band runs the whole list, so not too many; a few a thread, so that a thread that was
  // held up (by another program) leaves its last band to the others.
  return std::clamp(rows / 32, 1, n * 3);
}

namespace {

// Where to cut rows [0, h) into `bands` bands of about the same work: each quad's pixels are
// spread over the rows of its box (the black the rows start with counts a little too), and the
// cuts fall at equal shares of the sum. cuts[b] is the first row of band b; cuts[bands] = h.
std::vector<int> balancedCuts(const DrawList& list, const FrameTarget& target, int h, int bands) {
  std::vector<double> perRow(static_cast<std::size_t>(h) + 1, 0.0);  // differences, row to row
  const double rowBase = std::max(1, target.width) * 0.05;
  perRow[0] += rowBase;
  perRow[static_cast<std::size_t>(h)] -= rowBase;
  const DAffine toPix = worldToPixels(h, target.scale, target.x, h - (target.y + target.h));
  for (const DrawCommand& c : list) {
    if ((c.kind != DrawCommand::Kind::quad && c.kind != DrawCommand::Kind::fill) || !hasSaneGeometry(c)) continue;
    const DAffine m = toPix * DAffine(c.toWorld);
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (int k = 0; k < 4; ++k) {
      const double lx = (k & 1) ? c.local.getMaxX() : c.local.getMinX(), ly = (k & 2) ? c.local.getMaxY() : c.local.getMinY();
      const double px = m.a * lx + m.c * ly + m.tx, py = m.b * lx + m.d * ly + m.ty;
      x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    const int top = toIntWithin(std::floor(y0), 0, h), bottom = toIntWithin(std::ceil(y1), 0, h);
    const double width = std::clamp(x1, 0.0, double(target.width)) - std::clamp(x0, 0.0, double(target.width));
    if (top >= bottom || !(width > 0)) continue;
    perRow[static_cast<std::size_t>(top)] += width;
    perRow[static_cast<std::size_t>(bottom)] -= width;
  }
  double total = 0, running = 0;
  for (int y = 0; y < h; ++y) total += (running += perRow[static_cast<std::size_t>(y)]);
  std::vector<int> cuts(static_cast<std::size_t>(bands) + 1, h);
  cuts[0] = 0;
  double sum = 0;
  running = 0;
  int band = 1;
  for (int y = 0; y < h && band < bands; ++y) {
    sum += (running += perRow[static_cast<std::size_t>(y)]);
    while (band < bands && sum >= total * band / bands) cuts[static_cast<std::size_t>(band++)] = y + 1;
  }
  return cuts;
}

}  // namespace

bool ParallelRasterizer::drawFrame(const DrawList& list, const FrameTarget& target) {
  drawFrame(list, target, picture_);
  return true;
}

void ParallelRasterizer::drawFrame(const DrawList& list, const FrameTarget& target, Image& out) {
  const int w = std::max(1, target.width), h = std::max(1, target.height);
  if (out.width != w || out.height != h) out = Image(w, h);
  const int bands = bandsFor(h);
  if (bands == 1) {
    rasters_.front().drawFrameRows(list, target, out, 0, h);
    return;
  }
  const std::vector<int> cuts = balancedCuts(list, target, h, bands);
  pool_->run(bands, [&](int thread, int band) {
    rasters_[static_cast<std::size_t>(thread)].drawFrameRows(list, target, out, cuts[static_cast<std::size_t>(band)],
                                                             cuts[static_cast<std::size_t>(band) + 1]);
  });
}

void ParallelRasterizer::forEachBand(int rows, const std::function<void(int, int)>& work) {
  if (rows <= 0) return;
  const int bands = bandsFor(rows);
  if (bands == 1) {
    work(0, rows);
    return;
  }
  pool_->run(bands, [&](int, int band) { work(rows * band / bands, rows * (band + 1) / bands); });
}

std::uint64_t ParallelRasterizer::takeFragments() {
  std::uint64_t n = 0;
  for (auto& r : rasters_) n += r.takeFragments();
  return n;
}

}  // namespace eng
