#pragma once
// Putting frames on a screen, the part every drawing host shares (the window and the web hosts):
// which executor draws, the GPU's or the software rasterizer; where the picture goes in the
// output (the letterbox); whether a frame needs drawing at all (the redraw skip); and the turn
// to software when the GPU cannot go on. Each is written here once. What only a host can do (make
// its GL context current, swap, show a software picture, let the context go) it does through
// its Presenter::Output.
//
//   class MyHost : public Host, Presenter::Output { ... };
//   Presenter presenter(engine, output, "the GPU");
//   // at open, for each GL context the host manages to make, until one serves:
//   if (presenter.tryGpu(api, GlExecutor::Dialect::es)) ...
//   presenter.announce(whyNotTheGpu);      // one line: which renderer draws
//   // each frame, in FrameLoop::draw:
//   presenter.present();                   // built, drawn if it changed, shown
//   // input, through the same letterbox as the drawing:
//   input.touchDown(0, presenter.toView(pointInOutputPixels));
//
// Drawing: with the GPU the list is drawn at the output's own pixels, the visible area as large
// as fits; pictures of the 2x set are loaded where a unit covers 1.5 pixels or more (the texture
// cache asks pixelsPerUnit(), unless the host chooses the density), and off-screen canvases live
// on the GPU. In software, a host that asks for it (drawSoftwareAtOutputSize(): the window) has
// the frame drawn at the output's own pixels too, with the same pictures, on a few threads
// (ParallelRasterizer), and shows that picture as it is; otherwise (the browser) the visible area
// is rasterized at one pixel a unit (each side rounded up) and the host scales that picture into
// the box. Either way the picture keeps its aspect, with black bands around it.
//
// Pictures on the GPU: before each frame the pictures decoded ahead for the screens to come are
// sent to the GPU, a band of rows at a time for a few milliseconds (engine/hosts/gpu_pictures.h),
// and once the GPU holds a picture the texture cache lets its decoded pixels go (canvases keep
// theirs). Software at the output's size reads every picture's pixels on each frame: while it
// draws, the cache keeps them, and the turn to software reads those that went back from their
// files (TextureCache::restorePixels).
//
// The cheaper renderer: where the software rasterizer draws at the output's size, a GL that
// draws on the processor (Mesa's llvmpipe or softpipe, SwiftShader: GlExecutor::drawsOnTheProcessor)
// is not taken for a GPU unless the host says so (takesProcessorGl: the player asked for gl); the
// frames are drawn in software instead, and the one line at start says why.
//
// The redraw skip: a frame whose draw list equals the one on screen, on an output of the same
// size, is neither drawn nor shown again, unless the host said its pixels may be gone
// (redrawNext(): exposed, restored). An output with a box under 2 x 2 pixels draws nothing.
//
// The turn to software: when a frame cannot be drawn whole on the GPU (a picture too large for
// it, no room, a lost context), one message says why, canvases come home into their textures,
// the host lets its context go (Output::leaveGpu) and the same frame is drawn in software, as is
// every frame after it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/render/draw_list.h"
#include "engine/render/executor.h"
#include "engine/render/gl_executor.h"
#include "engine/render/parallel_rasterizer.h"
#include "engine/render/scene_renderer.h"

namespace eng {

class Presenter {
 public:
  // What the host does for the presenter.
  class Output {
   public:
    virtual ~Output() = default;
    // The output's size in pixels now: a window's drawable, a canvas's device pixels.
    virtual void outputPixels(int& width, int& height) const = 0;
    // GPU: makes the GL context current before a frame (and sizes the output to it, where the
    // host must).
    virtual void beginGpuFrame(const FrameTarget& target) = 0;
    // GPU: the frame is drawn into framebuffer 0; shows it.
    virtual void endGpuFrame() = 0;
    // Software: shows the picture scaled into the box, black around it. False when it could
    // not be shown.
    virtual bool showPicture(const Image& picture, const FrameTarget& box) = 0;
    // The GPU is left for good: the context is current; the host destroys it and makes ready
    // whatever shows software pictures.
    virtual void leaveGpu() = 0;
  };

  // gpuName is how the one line at start names the GPU ("the GPU", "WebGL").
  Presenter(Engine& engine, Output& output, std::string gpuName);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // At open, with a GL context current: true when the GL executor serves in it, and the GPU
  // draws from now on. False (whyNotGpu() says why) leaves nothing of it behind; the host may
  // try another context, or none.
  bool tryGpu(const GlApi& api, GlExecutor::Dialect dialect, const GlOptions& options = {});
  const std::string& whyNotGpu() const { return whyNotGpu_; }
  // One line saying which renderer draws: the GPU and what it is, or software and why.
  void announce(const std::string& whySoftware) const;

  // Builds the frame and, unless it is the one on screen, draws and shows it. True when a frame
  // was shown. Before it, pictures decoded ahead go to the GPU for up to sendAheadMs (negative:
  // kSendAheadFrameMs; a host that knows how long its frame has taken gives what is left).
  bool present(double sendAheadMs = -1);
  // On the GPU: pictures decoded ahead for the screens to come go to it for up to milliseconds,
  // and their pixels with them (present does this for a few milliseconds before each frame; a
  // host with time to spare between frames gives more). True while some still wait to be sent.
  bool sendPicturesAhead(double milliseconds);
  // The output's pixels may be gone (exposed, resized, restored): the next frame is drawn.
  void redrawNext() { redraw_ = true; }
  // The GPU cannot go on (why): one message, and software from the next frame drawn.
  void leaveGpu(const std::string& why);
  // Lets the GPU go without a word (the host closes); canvases come home first.
  void closeGpu();

  // Whether the texture cache's density follows the letterbox on the GPU (and is 1x in software
  // at one pixel a unit); false for a host that chooses it itself.
  bool setsPictureDensity = true;
  // Software frames at the output's own pixels from now on (before tryGpu).
  void drawSoftwareAtOutputSize();
  bool drawsSoftwareAtOutputSize() const { return atOutputSize_; }
  // Whether tryGpu takes a GL that draws on the processor when software draws at the output's
  // size (false: it is left, and whyNotGpu() says so).
  bool takesProcessorGl = false;
  // Whether the last tryGpu left a GL that works because it draws on the processor.
  bool leftProcessorGl() const { return leftProcessorGl_; }
  // Runs work(top, bottom) over bands of rows [0, rows) on the software rasterizer's threads
  // (a host showing a picture converts its rows so); on the calling thread alone before the first
  // software frame at the output's size.
  void forEachRowBand(int rows, const std::function<void(int top, int bottom)>& work);
  // The pixels quads were drawn over in software since the last call (benchmarks).
  std::uint64_t takeSoftwareFragments();

  bool drawsWithGpu() const { return onGpu_; }
  GlExecutor& gpu() { return gpu_; }
  // Where the picture goes in the output now, and its pixels per design unit.
  FrameTarget target() const;
  double pixelsPerUnit() const { return target().scale; }
  // A point in output pixels (origin top-left) to view coordinates, through the letterbox.
  Vec2 toView(Vec2 outputPixel) const;

  // The last picture the software renderer drew (the visible area, one pixel a unit; or the
  // whole output, black bands and all, at the output's size).
  const Image& lastPicture() const { return picture_; }
  // GPU: the frame on screen drawn again into the back buffer and read (tests).
  bool readGpuPixels(Image& out);

  // Frames shown; frames whose list equalled the one on screen (not drawn); pictures drawn.
  std::uint64_t framesPresented() const { return framesPresented_; }
  std::uint64_t framesUnchanged() const { return framesUnchanged_; }
  std::uint64_t framesDrawn() const { return framesDrawn_; }

 private:
  // The design units the picture shows: the visible area on the GPU, whole pixels in software.
  void pictureUnits(double& w, double& h) const;
  void keepAsShown(const FrameTarget& target);

  Engine& engine_;
  Output& output_;
  std::string gpuName_;
  GlExecutor gpu_;
  bool onGpu_ = false;
  std::string whyNotGpu_;
  SceneRenderer renderer_;
  bool atOutputSize_ = false, leftProcessorGl_ = false;
  std::unique_ptr<ParallelRasterizer> soft_;  // made with the first frame at the output's size
  Image picture_;
  DrawList list_, shown_;  // this frame's list and the one on screen
  FrameTarget shownTarget_;
  bool redraw_ = true;
  std::uint64_t framesPresented_ = 0, framesUnchanged_ = 0, framesDrawn_ = 0;
};

}  // namespace eng
