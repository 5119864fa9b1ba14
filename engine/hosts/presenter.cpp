#include "engine/hosts/presenter.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/hosts/gpu_pictures.h"
#include "engine/media/texture_cache.h"

namespace eng {

Presenter::Presenter(Engine& engine, Output& output, std::string gpuName)
    : engine_(engine), output_(output), gpuName_(std::move(gpuName)) {}

// A presenter that goes while the GPU draws lets go of it (its host made the context current).
Presenter::~Presenter() { closeGpu(); }

bool Presenter::tryGpu(const GlApi& api, GlExecutor::Dialect dialect, const GlOptions& options) {
  if (onGpu_) return true;
  leftProcessorGl_ = false;
  if (!gpu_.init(api, dialect, options)) {
    whyNotGpu_ = gpu_.failure();
    gpu_.release();
    return false;
  }
  if (atOutputSize_ && !takesProcessorGl && GlExecutor::drawsOnTheProcessor(gpu_.rendererName())) {
    whyNotGpu_ = "the GL here is " + gpu_.rendererName() + ", which draws on the processor, and the software "
                 "rasterizer draws the same frames for less";
    gpu_.release();
    leftProcessorGl_ = true;
    return false;
  }
  onGpu_ = true;
  whyNotGpu_.clear();
  engine_.setCanvasDevice(&gpu_);
  // The pictures decoded ahead go to the GPU a few a frame, and their pixels with them.
  engine_.textures().limitUnsentPixels(TextureCache::kUnsentPixelsOnGpu);
  // Pictures of the 2x set where a design unit covers 1.5 pixels or more.
  if (setsPictureDensity) engine_.textures().setPixelsPerUnit([this] { return pixelsPerUnit(); });
  shown_.clear();
  redraw_ = true;
  return true;
}

void Presenter::announce(const std::string& whySoftware) const {
  if (onGpu_) log::info("drawing with " + gpuName_ + " (" + gpu_.description() + ")");
  else log::info("drawing in software: " + whySoftware);
}

void Presenter::drawSoftwareAtOutputSize() {
  atOutputSize_ = true;
  if (setsPictureDensity) engine_.textures().setPixelsPerUnit([this] { return pixelsPerUnit(); });
}

void Presenter::forEachRowBand(int rows, const std::function<void(int, int)>& work) {
  if (soft_) soft_->forEachBand(rows, work);
  else if (rows > 0) work(0, rows);
}

std::uint64_t Presenter::takeSoftwareFragments() { return soft_ ? soft_->takeFragments() : 0; }

void Presenter::closeGpu() {
  if (!onGpu_) return;
  engine_.setCanvasDevice(nullptr);
  // In software at one pixel a unit, the 1x set.
  if (setsPictureDensity && !atOutputSize_) engine_.textures().setPixelsPerUnit(nullptr);
  gpu_.release();                                // canvases come home into their textures
  onGpu_ = false;
  engine_.textures().limitUnsentPixels(0);
  shown_.clear();
  redraw_ = true;
}

void Presenter::leaveGpu(const std::string& why) {
  if (!onGpu_) return;
  log::error("the GPU cannot draw the game (" + why + "); drawing in software from now on");
  output_.beginGpuFrame(target());
  closeGpu();
  engine_.textures().restorePixels();  // the software rasterizer draws from them
  output_.leaveGpu();
}

void Presenter::pictureUnits(double& w, double& h) const {
  const Director& d = engine_.director();
  if (onGpu_ || atOutputSize_) {
    // The GPU draws the visible area itself, at whatever scale fits.
    Size v = d.getVisibleSize();
    w = v.width > 0 ? v.width : SceneRenderer::frameWidth(d);
    h = v.height > 0 ? v.height : SceneRenderer::frameHeight(d);
  } else {
    // The software picture covers whole pixels of one unit (each side rounded up).
    w = picture_.width > 0 ? picture_.width : SceneRenderer::frameWidth(d);
    h = picture_.height > 0 ? picture_.height : SceneRenderer::frameHeight(d);
  }
}

FrameTarget Presenter::target() const {
  int w = 0, h = 0;
  output_.outputPixels(w, h);
  double uw = 0, uh = 0;
  pictureUnits(uw, uh);
  return FrameTarget::letterboxed(w, h, uw, uh);
}

Vec2 Presenter::toView(Vec2 p) const {
  const FrameTarget t = target();
  double uw = 0, uh = 0;
  pictureUnits(uw, uh);
  // output pixels -> design units from the picture's top-left -> GL -> view
  const double px = (p.x - t.x) * uw / std::max(1, t.w);
  const double py = (p.y - t.y) * uh / std::max(1, t.h);
  const Vec2 gl{static_cast<float>(px), static_cast<float>(uh - py)};
  if (View* v = engine_.director().getOpenGLView()) return v->glToView(gl);
  return {gl.x, engine_.director().getHostFrameSize().height - gl.y};
}

void Presenter::keepAsShown(const FrameTarget& target) {
  std::swap(shown_, list_);
  list_.clear();
  shownTarget_ = target;
  redraw_ = false;
}

bool Presenter::sendPicturesAhead(double milliseconds) {
  if (!onGpu_ || engine_.textures().decodedAhead().empty()) return false;
  output_.beginGpuFrame(target());
  if (eng::sendPicturesAhead(engine_.textures(), gpu_, milliseconds) > 0) letGoOfSentPixels(engine_.textures(), gpu_);
  const auto ahead = engine_.textures().decodedAhead();
  return std::any_of(ahead.begin(), ahead.end(), [this](const auto& t) { return gpu_.textureOf(*t) == 0; });
}

bool Presenter::present(double sendAheadMs) {
  FrameTarget t = target();
  // An output of a pixel (or none) shows nothing; the next real size draws again.
  if (t.w < 2 || t.h < 2) {
    redraw_ = true;
    return false;
  }
  // Pictures decoded ahead for the screens to come go to the GPU before the frame is drawn, a
  // few milliseconds' worth (the swap, which may wait for the display, comes last).
  sendPicturesAhead(sendAheadMs < 0 ? kSendAheadFrameMs : sendAheadMs);
  renderer_.buildFrame(engine_.director(), list_);
  if (!redraw_ && t == shownTarget_ && list_ == shown_) {
    ++framesUnchanged_;
    return false;
  }
  if (onGpu_) {
    output_.beginGpuFrame(t);
    if (gpu_.drawFrame(list_, t)) {
      letGoOfSentPixels(engine_.textures(), gpu_);
      ++framesDrawn_;
      output_.endGpuFrame();
      ++framesPresented_;
      keepAsShown(t);
      return true;
    }
    leaveGpu(gpu_.failure());  // this frame is drawn in software
    renderer_.buildFrame(engine_.director(), list_);
  }
  FrameTarget shownIn = t;
  if (atOutputSize_) {
    if (!soft_) soft_ = std::make_unique<ParallelRasterizer>();
    t = target();
    soft_->drawFrame(list_, t, picture_);  // the whole output: the bands are in the picture
    shownIn = FrameTarget::whole(picture_.width, picture_.height);
  } else {
    renderer_.rasterize(engine_.director(), list_, picture_);
    t = shownIn = target();
  }
  keepAsShown(t);
  ++framesDrawn_;
  if (!output_.showPicture(picture_, shownIn)) return false;
  ++framesPresented_;
  return true;
}

bool Presenter::readGpuPixels(Image& out) {
  if (!onGpu_) return false;
  const FrameTarget t = target();
  output_.beginGpuFrame(t);
  // The back buffer holds nothing defined after a swap: the last list is drawn into it again.
  const GlTarget g = GlTarget::window(t);
  return gpu_.drawFrame(shown_, g) && gpu_.readPixels(g, out);
}

}  // namespace eng
