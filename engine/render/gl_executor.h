#pragma once
// The GL ES 2 executor: runs a draw list on the GPU with the meaning the software rasterizer
// gives it (see rasterizer.h): premultiplied source-over and additive blending, tint and opacity,
// flips, fills, bilinear sampling clamped to each quad's source rectangle, translated quads
// placed on whole pixels, and nested clipping levels in the stencil buffer, one bit a level
// (inverted levels, threshold 1 = whole quads, below 1 = only texels whose alpha is above it).
// Off-screen canvases are framebuffers with a stencil of their own (CanvasDevice). As the
// rasterizer, it draws only the part of a quad that can show its texture's non-clear texels, and
// clipped content only inside its stencils' box (a scissor).
//
// Written against OpenGL ES 2.0 as WebGL 1 allows it: buffer objects for every vertex, no vertex
// array objects, GLSL ES 1.00, non-power-of-two textures clamped to the edge without mipmaps. A
// desktop GL 2.1 context (the ES-compatible subset) serves as well. The host makes the context
// and makes it current; the executor never creates or swaps one.
//
//   GlApi api; api.load(SDL_GL_GetProcAddress);
//   GlExecutor gl;
//   if (!gl.init(api, GlExecutor::Dialect::es)) -> software, log gl.failure()
//   gl.drawFrame(list, FrameTarget::letterboxed(drawableW, drawableH, unitsW, unitsH));
//   if (!gl.failure().empty()) -> the frame was not drawn whole: software from now on
//   gl.release();  // before the context goes: canvases read back into their textures
//
// Textures: each Texture is uploaded on first use and kept by the executor beside it, shared by
// every sprite that shows it, and deleted in the first frame after the texture is gone; a
// changing (software canvas) texture is sent again when its version moves on, the rows it
// changed only. A texture larger than the device allows is a failure (the host falls back).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/canvas_device.h"
#include "engine/render/draw_list.h"
#include "engine/render/executor.h"
#include "engine/render/gl_api.h"

namespace eng {

struct DAffine;

// Where a list is drawn: a framebuffer (0 = the window's) of width x height pixels; the drawn
// area's bottom-left corner at pixel (originX, originY) from the framebuffer's bottom-left,
// `scale` pixels per design unit, and drawing kept inside the area's box (clipW x clipH pixels).
struct GlTarget {
  GLuint framebuffer = 0;
  int width = 0, height = 0;
  bool rowsTopDown = false;  // canvases: GL row 0 holds the picture's top row, as in an Image
  bool wholePixels = true;   // translated quads land on whole pixels (canvases: exact places)
  double scale = 1, originX = 0, originY = 0;
  int clipX = 0, clipY = 0, clipW = 0, clipH = 0;  // pixels from the bottom-left; 0 x 0: all

  // The window (framebuffer 0) with a frame's box.
  static GlTarget window(const FrameTarget& frame);
};

struct GlOptions {
  int maxTextureSide = 0;       // 0: what the device says; tests give less
  bool failShaderLink = false;  // tests: a program that does not link
};

class GlExecutor : public Executor, public CanvasDevice {
 public:
  enum class Dialect { es, desktop };  // the shading language's flavour
  using Options = GlOptions;

  GlExecutor();
  ~GlExecutor() override;
  GlExecutor(const GlExecutor&) = delete;
  GlExecutor& operator=(const GlExecutor&) = delete;

  // Makes the programs and buffers in the current context. False (with failure()) when the
  // context cannot serve: a shader that does not compile or link, no stencil bits.
  bool init(const GlApi& api, Dialect dialect, Options options = {});
  bool ready() const { return ready_; }
  // Why the executor could not do its work; empty while all is well. Once set it stays.
  const std::string& failure() const override { return failure_; }
  // What the device is ("Mesa llvmpipe ..., OpenGL ES 3.2 ...").
  std::string description() const override;
  // The GL renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)"); empty before init.
  std::string rendererName() const;
  // Whether that name is one of a GL that draws on the processor (Mesa's llvmpipe and softpipe,
  // SwiftShader): there the software rasterizer draws the same frames for a fraction of the work.
  static bool drawsOnTheProcessor(const std::string& rendererName);

  // A frame into the window's framebuffer (the context current).
  bool drawFrame(const DrawList& list, const FrameTarget& frame) override { return drawFrame(list, GlTarget::window(frame)); }
  // Clears the whole target to opaque black and draws the list into its area.
  bool drawFrame(const DrawList& list, const GlTarget& target);
  // Draws the list over what the target holds.
  bool execute(const DrawList& list, const GlTarget& target);
  // A frame drawn as the window would draw it (over opaque black, `scale` pixels a unit) into an
  // off-screen framebuffer of w x h pixels, and read back when `out` is given (tests, benchmarks).
  bool drawOffscreen(const DrawList& list, int w, int h, Image* out, double scale = 1);
  // Waits until the GPU has done everything asked of it (benchmarks).
  void finish() {
    if (ready_) gl_.Finish();
  }
  // The target's pixels (its whole framebuffer), row 0 at the top, premultiplied as drawn.
  bool readPixels(const GlTarget& target, Image& out);

  std::shared_ptr<CanvasSurface> makeSurface(const std::shared_ptr<Texture>& texture) override;
  // Reads every canvas back into its texture, lets go of every GL object it can reach, and
  // calls GL no more (before the context goes, or when the host turns to software).
  void release();

  // The GPU's copy of a texture (a canvas's framebuffer picture for a canvas drawn here); 0 when
  // it has none yet, or only part of it.
  GLuint textureOf(const Texture& texture) const;
  // Textures the GPU holds a copy of (those gone are deleted at the start of the next frame).
  std::size_t texturesHeld() const { return textures_.size(); }
  // Sends a texture's picture to the GPU ahead of the frame that first draws it (the context
  // current, between frames), a band of rows at a time while more() says yes (asked after each
  // band); a picture cut short goes on at the next call, or is sent whole by the first frame that
  // draws it. True when the GPU holds all of it; false when the time ran out, for a texture whose
  // pixels are gone (nothing to send), or when the GPU fails (failure() says why).
  bool upload(const std::shared_ptr<const Texture>& texture, const std::function<bool()>& more = {});
  static constexpr int kUploadBandRows = 64;
  // Pictures sent to the GPU so far, ahead or while drawing.
  std::uint64_t uploads() const { return uploads_; }

 private:
  class Surface;
  struct Vertex {
    float x, y, u, v, u0, v0, u1, v1;
    uint8_t r, g, b, a;
  };
  struct Program {
    GLuint id = 0;
    GLint proj = -1, limit = -1, sampler = -1;
    std::optional<std::array<float, 4>> projSent;  // the uniforms' values as last sent
    std::optional<float> limitSent;
  };
  // What GL is set to, as far as this executor set it: a call goes out only for a change. Empty
  // means not known (after init or invalidateState()): the next setting is sent.
  struct State {
    std::optional<GLuint> program, texture, framebuffer;
    std::optional<bool> blend, stencilTest, colorWrite, scissorTest;
    std::optional<BlendMode> blendMode;
    std::optional<GLuint> stencilWriteMask;
    std::optional<std::array<GLuint, 3>> stencilFunc;  // function, reference, mask
    std::optional<GLenum> stencilPass;                  // what a passing fragment does
    std::optional<std::array<int, 4>> scissor, viewport;
    std::optional<std::array<float, 4>> clearColor;
    std::optional<int> clearStencil;
    bool vertexLayout = false;  // the buffers bound and the attributes pointed at them
  };

  bool fail(const std::string& why);
  // Fails when the pictures sent since the last check found the GPU out of room.
  void checkRoom();
  bool buildProgram(Program& p, bool alphaTest);
  GLuint textureFor(const std::shared_ptr<const Texture>& t);
  // Deletes the copies of textures that are gone.
  void sweepTextures();
  void bindTarget(const GlTarget& target);
  void flush();
  void setBatch(GLuint texture, BlendMode blend, bool stencilWrite, float threshold);
  void addQuad(const DrawCommand& c);
  void beginClip(const DrawCommand& c);
  void applyStencilTest();

  // The state setters: each sends its call only when the value changes.
  void useProgram(Program& p);
  void setProjection(Program& p, const std::array<float, 4>& v);
  void setLimit(Program& p, float v);
  void bindTexture(GLuint id);
  void bindFramebuffer(GLuint id);
  void setBlend(bool on, BlendMode mode);
  void setColorWrite(bool on);
  void setStencilTest(bool on);
  void setStencilWriteMask(GLuint mask);
  void setStencilFunc(GLenum func, GLuint ref, GLuint mask);
  void setStencilPass(GLenum op);
  void setScissor(bool on, int x = 0, int y = 0, int w = 0, int h = 0);
  void setViewport(int w, int h);
  void setClearColor(float r, float g, float b, float a);
  void setClearStencil(int v);
  void setVertexLayout();
  // Forgets what GL is set to, so that everything is sent again (a new context).
  void invalidateState();
  // A framebuffer or texture deleted: GL unbinds it, so the record of it bound goes.
  void forgetBindings(GLuint framebuffer, GLuint texture);

  GlApi gl_;
  Dialect dialect_ = Dialect::es;
  Options options_;
  bool ready_ = false;
  std::string failure_;
  std::vector<std::string> unchecked_;  // pictures sent and not yet known to fit
  Program plain_, alphaTest_;
  State state_;
  GLuint vbo_ = 0, ibo_ = 0, white_ = 0;
  int maxTextureSide_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<std::weak_ptr<Surface>> surfaces_;
  std::shared_ptr<Texture> offscreen_;  // drawOffscreen's framebuffer, kept for the next call
  std::shared_ptr<CanvasSurface> offscreenSurface_;

  // What the GPU holds of each texture, found by the texture's address; an entry whose texture
  // has gone is deleted at the next frame (or made anew if another texture takes the address).
  struct TextureState {
    std::weak_ptr<const Texture> texture;
    GLuint id = 0;
    std::uint64_t version = 0;
    bool canvas = false;  // the framebuffer picture of a canvas drawn here (its surface owns it)
    int rowsSent = 0;     // of a picture sent ahead in bands; its height once whole
  };
  // Sends rows of a picture sent ahead in bands until it is whole or more() says stop.
  // A new GPU texture of t's size, bound, with the game's filtering; pixels may be null (sent later).
  GLuint newTexture(const Texture& t, const void* pixels);
  bool sendRows(const Texture& t, TextureState& state, const std::function<bool()>& more);
  std::unordered_map<const Texture*, TextureState> textures_;
  std::uint64_t uploads_ = 0;

  // The target being drawn and the batch being gathered.
  GlTarget target_;
  double toPix_[6] = {1, 0, 0, 1, 0, 0};  // world to pixel space (y down)
  std::array<float, 4> projection_{1, -1, -1, 1};  // pixel space to clip space, for the programs
  GLuint batchTexture_ = 0;
  BlendMode batchBlend_ = BlendMode::normal;
  bool batchStencilWrite_ = false;
  float batchThreshold_ = 1;
  bool batchOpen_ = false;

  // Clip levels, as the rasterizer keeps them, and the pixels each level's stencil covers
  // ([x0, x1) x [y0, y1), rows from the top).
  struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  PixelBox stencilBox_[8];
  // Levels that are one rectangle of pixels (as the rasterizer's): kept by the scissor, with no
  // stencil. The level being written may be one until a second quad or a turned one: its first
  // quad is held back, and its stencil not even cleared, until then.
  uint8_t rectBits_ = 0;
  bool pendingRect_ = false, holding_ = false;
  DrawCommand pendingStencil_;
  void clearLevel();
  bool takeAsRectangle(const DrawCommand& c, const DAffine& toPix);
  void writePendingRectangle();
  int depth_ = 0;
  bool writing_ = false;
  float threshold_ = 1;
  uint8_t writeBit_ = 0, invertedBits_ = 0;
};

}  // namespace eng
