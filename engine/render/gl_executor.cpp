/*
 * Draws lists of quads, fills and clips with OpenGL ES 2.0, gathering neighbouring quads that
 * share their settings into one draw call. execute walks the list: addQuad turns a command into
 * four vertices, setBatch flushes the queue when texture, blend or stencil use changes, and flush
 * draws it with the GL state in force. Clips nest as one stencil bit a level, or as a scissor box
 * for a single upright rectangle. state_ mirrors the context so that repeated settings cost no
 * call. init must succeed before anything draws, and release hands canvas pictures back to their
 * textures.
 */
#include "engine/render/gl_executor.h"

#include <algorithm>
#include <cctype>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/quad_geometry.h"

namespace eng {

namespace {

constexpr int kMaxQuads = 4096;  // a batch's quads: 16384 vertices, within 16-bit indices

// The attribute slots both programs are linked with, so one vertex layout serves either of them.
constexpr GLuint kPos = 0, kUv = 1, kClamp = 2, kColor = 3;

// u_proj holds a scale in xy and an offset in zw that take pixel positions straight to clip space;
// bindTarget works them out for each target.
const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_clamp;
attribute vec4 a_color;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_clamp;
varying vec4 v_color;
void main() {
  v_uv = a_uv;
  v_clamp = a_clamp;
  v_color = a_color;
  gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

// Bilinear sampling clamped to the quad's source rectangle (texel centres), times the quad's
// premultiplied colour. The alpha-tested flavour shapes a stencil: only alpha above the limit.
const char* kFragmentShader = R"(
uniform sampler2D u_tex;
uniform float u_limit;
varying vec2 v_uv;
varying vec4 v_clamp;
varying vec4 v_color;
#ifdef BROKEN_LINK
varying vec4 v_unwritten;
#endif
void main() {
  vec4 c = texture2D(u_tex, clamp(v_uv, v_clamp.xy, v_clamp.zw)) * v_color;
#ifdef ALPHA_TEST
  if (c.a * 255.0 < u_limit + 0.5) discard;
#endif
#ifdef BROKEN_LINK
  c += v_unwritten;
#endif
  gl_FragColor = c;
}
)";

// x / 255 rounded to nearest without a division, for products of two bytes: 255 * 255 = 65025
// becomes 65153, then (65153 + 254) >> 8 = 255.
inline uint8_t div255(uint32_t x) {
  x += 128;
  return static_cast<uint8_t>((x + (x >> 8)) >> 8);
}

// Shaders and programs have separate log calls. Trailing line ends and spaces are trimmed, because
// the text closes a one-line failure message.
std::string shaderLog(const GlApi& gl, GLuint object, bool program) {
  char text[1024] = {0};
  GLsizei n = 0;
  if (program) gl.GetProgramInfoLog(object, sizeof text - 1, &n, text);
  else gl.GetShaderInfoLog(object, sizeof text - 1, &n, text);
  std::string s(text, static_cast<std::size_t>(std::max(0, n)));
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s.empty() ? "no log" : s;
}

}  // namespace

// ------------------------------------------------------------------------------- canvases

class GlExecutor::Surface : public CanvasSurface {
 public:
  // The texture is held weakly, so its GPU side does not keep a canvas alive. key_ keeps the bare
  // address, to find the entry in textures_ even after the texture is gone.
  Surface(GlExecutor& owner, const std::shared_ptr<Texture>& texture)
      : owner_(&owner), texture_(texture), key_(texture.get()) {}
  ~Surface() override { dropObjects(); }

  // Makes a texture for colour, a stencil for clips and the framebuffer that joins them. The
  // caller must keep the texture alive meanwhile, as the lock is not tested here. On false the new
  // GL objects are gone and the table is as it was.
  bool make() {
    auto t = texture_.lock();
    const GlApi& gl = owner_->gl_;
    // Queued quads rely on the bindings in force, so they are drawn before these change; closing
    // the batch makes the next quad bind its own again.
    owner_->flush();
    owner_->batchOpen_ = false;
    gl.GenTextures(1, &color_);
    owner_->bindTexture(color_);
    // ES 2.0 samples a picture whose sides are not powers of two only with clamped edges and no
    // mipmaps, and GL's default minifying filter uses mipmaps.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The canvas's current picture (transparent for a new one) is where drawing starts.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    gl.GenFramebuffers(1, &fbo_);
    owner_->bindFramebuffer(fbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    gl.GenRenderbuffers(1, &stencil_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, stencil_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, t->width, t->height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
    bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
      // Some drivers take a stencil only packed with depth.
      constexpr GLenum kDepth24Stencil8 = 0x88F0;
      // The stencil is taken off before its storage changes format; the same renderbuffer then
      // serves as both depth and stencil.
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
      gl.RenderbufferStorage(GL_RENDERBUFFER, kDepth24Stencil8, t->width, t->height);
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stencil_);
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
      complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    owner_->bindFramebuffer(0);
    if (!complete) {
      dropObjects();
      return false;
    }
    // Where the canvas is shown, the GPU samples the framebuffer's picture itself.
    TextureState& state = owner_->textures_[key_];
    // An ordinary copy sent earlier gives way to the canvas's own texture. The GL texture of a
    // canvas entry is left alone, since it belongs to the surface that made it.
    if (state.id && !state.canvas) gl.DeleteTextures(1, &state.id);
    state = {t, color_, t->version, true};
    return true;
  }

  bool attached() const override { return owner_ != nullptr; }

  // Overwrites the whole canvas with c, alpha included, without blending. GL's clear obeys the
  // scissor and the colour mask, so both are opened first; a stencil drawn earlier may have left
  // colour writing off.
  void clear(Color4B c) override {
    if (!owner_) return;
    const GlApi& gl = owner_->gl_;
    owner_->bindTarget(target());
    owner_->setScissor(false);
    owner_->setColorWrite(true);
    owner_->setClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
  }

  bool draw(const DrawList& list) override { return owner_ && owner_->execute(list, target()); }

  // Rows run top down, so pixels read back match the texture's row order without a flip. Once the
  // texture is gone the size is 0 x 0, which bindTarget guards its division against.
  GlTarget target() const {
    auto t = texture_.lock();
    GlTarget g;
    g.framebuffer = fbo_;
    g.width = t ? t->width : 0;
    g.height = t ? t->height : 0;
    g.rowsTopDown = true;
    g.wholePixels = false;  // as the software canvas: dabs and photos keep their exact places
    return g;
  }

  void readBack() override {
    auto t = texture_.lock();
    if (owner_ && t) owner_->readPixels(target(), *t);
  }

  // The executor goes: the picture comes home into the texture, drawn in software from now on.
  void detach() {
    // The picture is read before its objects go and while the executor is still ready, as
    // readPixels refuses otherwise. With owner_ null the surface lives on but draws nothing, and a
    // second detach does nothing.
    if (!owner_) return;
    readBack();
    if (auto t = texture_.lock()) ++t->version;
    dropObjects();
    owner_ = nullptr;
  }

 private:
  void dropObjects() {
    if (owner_) {
      const GlApi& gl = owner_->gl_;
      auto it = owner_->textures_.find(key_);
      // The entry goes only while it still names this surface's texture: the address may by now
      // belong to a newer picture with a copy of its own.
      if (it != owner_->textures_.end() && it->second.canvas && it->second.id == color_) owner_->textures_.erase(it);
      if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
      if (stencil_) gl.DeleteRenderbuffers(1, &stencil_);
      if (color_) gl.DeleteTextures(1, &color_);
      // GL may hand out a freed name again. Were the old binding still cached, a new object with
      // the same number would seem bound already and its bind would be skipped.
      owner_->forgetBindings(fbo_, color_);
    }
    fbo_ = stencil_ = color_ = 0;
  }

  // Null once the executor has gone; the GL objects below exist only while it is set.
  GlExecutor* owner_;
  std::weak_ptr<Texture> texture_;
  const Texture* key_;  // the texture's entry in the executor's table
  GLuint color_ = 0, fbo_ = 0, stencil_ = 0;
};

// ------------------------------------------------------------------------------- set-up

GlTarget GlTarget::window(const FrameTarget& f) {
  // The box is measured from the top and GL counts from the bottom, so its lower edge gives its GL
  // row: in an output 720 high, y 20 and h 600 give 720 - 620 = 100. Origin and clip box share
  // that corner.
  GlTarget t;
  t.width = f.width;
  t.height = f.height;
  t.scale = f.scale;
  t.originX = f.x;
  t.originY = f.height - (f.y + f.h);
  t.clipX = f.x;
  t.clipY = f.height - (f.y + f.h);
  t.clipW = f.w;
  t.clipH = f.h;
  return t;
}

GlExecutor::GlExecutor() = default;

// If init made any GL objects, their context must still be current here.
GlExecutor::~GlExecutor() { release(); }

// Keeps the first reason and ignores later ones. It returns false so that a caller can report and
// leave in one statement.
bool GlExecutor::fail(const std::string& why) {
  if (failure_.empty()) failure_ = why;
  return false;
}

// Compiles and links one flavour of the shaders, then looks up its uniforms. After a failed link
// p.id stays set, and the release in init deletes the program.
bool GlExecutor::buildProgram(Program& p, bool alphaTest) {
  const GlApi& gl = gl_;
  std::string head = dialect_ == Dialect::es ? "#version 100\n" : "#version 120\n";
  std::string fragHead = head;
  // The version line must come first in a shader, so everything else is added after it. An ES
  // fragment shader has no default float precision and must state one; highp is optional there,
  // hence the test.
  if (dialect_ == Dialect::es)
    fragHead += "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n";
  if (alphaTest) fragHead += "#define ALPHA_TEST 1\n";
  if (options_.failShaderLink) fragHead += "#define BROKEN_LINK 1\n";
  auto compile = [&](GLenum kind, const std::string& text) -> GLuint {
    GLuint s = gl.CreateShader(kind);
    const char* src = text.c_str();
    gl.ShaderSource(s, 1, &src, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      fail(std::string("the GPU's ") + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
           " shader did not compile: " + shaderLog(gl, s, false));
      gl.DeleteShader(s);
      return 0;
    }
    return s;
  };
  GLuint vs = compile(GL_VERTEX_SHADER, head + kVertexShader);
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragHead + kFragmentShader) : 0;
  if (!vs || !fs) {
    if (vs) gl.DeleteShader(vs);
    return false;
  }
  p.id = gl.CreateProgram();
  gl.AttachShader(p.id, vs);
  gl.AttachShader(p.id, fs);
  // Attribute locations take effect at the link, so they are bound before it.
  gl.BindAttribLocation(p.id, kPos, "a_pos");
  gl.BindAttribLocation(p.id, kUv, "a_uv");
  gl.BindAttribLocation(p.id, kClamp, "a_clamp");
  gl.BindAttribLocation(p.id, kColor, "a_color");
  gl.LinkProgram(p.id);
  // GL keeps attached shaders until their program is deleted, so they can be let go here.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) return fail("the GPU's shader program did not link: " + shaderLog(gl, p.id, true));
  p.proj = gl.GetUniformLocation(p.id, "u_proj");
  p.limit = gl.GetUniformLocation(p.id, "u_limit");
  p.sampler = gl.GetUniformLocation(p.id, "u_tex");
  // A uniform call acts on the program in use. The sampler is set once to unit 0 and stays there.
  useProgram(p);
  gl.Uniform1i(p.sampler, 0);
  return true;
}

// Sets up all that drawing needs on the current context, and can be called again: release frees
// the old objects through the old table before gl_ is replaced. A failure at any step releases
// what was made and leaves ready_ false, with the reason kept in failure_.
bool GlExecutor::init(const GlApi& api, Dialect dialect, Options options) {
  release();
  failure_.clear();
  gl_ = api;
  dialect_ = dialect;
  options_ = options;
  invalidateState();
  const GlApi& gl = gl_;
  // Error flags left from before are drained, so that the check at the end answers for this set-up
  // alone.
  while (gl.GetError() != GL_NO_ERROR) {
  }
  if (!buildProgram(plain_, false) || !buildProgram(alphaTest_, true)) {
    release();
    return false;
  }
  GLint maxSide = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  maxTextureSide_ = options.maxTextureSide > 0 ? options.maxTextureSide : maxSide;
  // GL reports the stencil bits of the bound framebuffer, so the window's is bound before asking.
  // Each clip level takes one bit.
  bindFramebuffer(0);
  GLint stencilBits = 0;
  gl.GetIntegerv(GL_STENCIL_BITS, &stencilBits);
  if (stencilBits < 8) {
    fail("the window's GL surface has " + std::to_string(stencilBits) + " stencil bits, and clipping needs 8");
    release();
    return false;
  }

  // A quad is two triangles over its four vertices, so one fixed index list serves all batches:
  // quad 0 uses 0 1 2, 0 2 3 and quad 1 uses 4 5 6, 4 6 7. The largest index is 4095 * 4 + 3 =
  // 16383.
  std::vector<uint16_t> indices(static_cast<std::size_t>(kMaxQuads) * 6);
  for (int q = 0; q < kMaxQuads; ++q) {
    const uint16_t v = static_cast<uint16_t>(q * 4);
    const uint16_t quad[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                              v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3)};
    std::copy(quad, quad + 6, indices.begin() + q * 6);
  }
  gl.GenBuffers(1, &ibo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                GL_STATIC_DRAW);
  gl.GenBuffers(1, &vbo_);

  // Fills sample a white texel.
  const uint8_t white[4] = {255, 255, 255, 255};
  // White times the vertex colour is the colour itself, so fills go through the same shader as
  // textured quads.
  gl.GenTextures(1, &white_);
  bindTexture(white_);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.ActiveTexture(GL_TEXTURE0);  // the only unit drawn with
  // Leaves both buffers bound, which flush counts on.
  setVertexLayout();
  vertices_.reserve(static_cast<std::size_t>(kMaxQuads) * 4);
  // GL keeps an error flag until it is read, so one check covers the buffers, the texture and the
  // layout.
  if (GLenum e = gl.GetError(); e != GL_NO_ERROR) {
    fail("the GPU refused the renderer's set-up (GL error " + std::to_string(e) + ")");
    release();
    return false;
  }
  ready_ = true;
  return true;
}

std::string GlExecutor::description() const {
  if (!ready_) return "no GPU";
  auto str = [&](GLenum what) {
    const GLubyte* s = gl_.GetString(what);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_RENDERER) + ", " + str(GL_VERSION);
}

std::string GlExecutor::rendererName() const {
  if (!ready_) return {};
  const GLubyte* s = gl_.GetString(GL_RENDERER);
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// Looks for the names of software GL drivers anywhere in the text, in lower case, so "SwiftShader"
// matches too. tolower is undefined for negative values, hence the cast to unsigned char.
bool GlExecutor::drawsOnTheProcessor(const std::string& rendererName) {
  std::string name = rendererName;
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const char* cpu : {"llvmpipe", "softpipe", "swiftshader"})
    if (name.find(cpu) != std::string::npos) return true;
  return false;
}

// The offscreen surface is dropped first and so is not read back. The other canvases are detached
// while ready_ is still true, since reading their pictures needs it. When nothing has been made no
// GL call goes out, so this can run before init has filled the table.
void GlExecutor::release() {
  unchecked_.clear();
  offscreenSurface_.reset();
  offscreen_.reset();
  for (auto& w : surfaces_)
    if (auto s = w.lock()) s->detach();
  surfaces_.clear();
  const GlApi& gl = gl_;
  // What is left here are copies the executor owns; a canvas's GL texture is freed by its surface.
  for (auto& [texture, state] : textures_)
    if (!state.canvas) gl.DeleteTextures(1, &state.id);
  textures_.clear();
  if (plain_.id) gl.DeleteProgram(plain_.id);
  if (alphaTest_.id) gl.DeleteProgram(alphaTest_.id);
  if (vbo_) gl.DeleteBuffers(1, &vbo_);
  if (ibo_) gl.DeleteBuffers(1, &ibo_);
  if (white_) gl.DeleteTextures(1, &white_);
  plain_ = alphaTest_ = {};
  vbo_ = ibo_ = white_ = 0;
  vertices_.clear();
  invalidateState();
  ready_ = false;
}

// Returns null when the executor is not ready, the picture is empty or too large, or the
// framebuffer cannot be completed. The caller owns the surface; surfaces_ only watches it, so that
// release can detach those still alive. Entries of surfaces that have gone are dropped at each new
// one.
std::shared_ptr<CanvasSurface> GlExecutor::makeSurface(const std::shared_ptr<Texture>& texture) {
  if (!ready_ || !texture || texture->empty()) return nullptr;
  if (texture->width > maxTextureSide_ || texture->height > maxTextureSide_) return nullptr;
  auto s = std::make_shared<Surface>(*this, texture);
  if (!s->make()) return nullptr;
  std::erase_if(surfaces_, [](const std::weak_ptr<Surface>& w) { return w.expired(); });
  surfaces_.push_back(s);
  return s;
}

// ------------------------------------------------------------------------------- drawing

GLuint GlExecutor::textureOf(const Texture& t) const {
  // A look-up that sends nothing: 0 unless the whole picture is on the GPU. The table is keyed by
  // address, which a new texture can take over, so the weak pointer decides whether the entry is
  // still valid.
  auto it = textures_.find(&t);
  if (it == textures_.end() || it->second.texture.expired()) return 0;
  return it->second.canvas || it->second.rowsSent >= t.height ? it->second.id : 0;
}

// Lets go the copies of textures that no longer exist. A canvas's entry goes without a delete,
// since its surface frees the GL texture.
void GlExecutor::sweepTextures() {
  std::erase_if(textures_, [this](auto& e) {
    if (!e.second.texture.expired()) return false;
    if (!e.second.canvas) {
      gl_.DeleteTextures(1, &e.second.id);
      forgetBindings(0, e.second.id);
    }
    return true;
  });
}

// Returns the GL texture to sample, after sending what the GPU lacks: the rest of a started
// upload, the changed rows or the whole picture. 0 means there is nothing to sample. It may flush,
// bind another texture and close the batch, so addQuad calls it before setBatch.
GLuint GlExecutor::textureFor(const std::shared_ptr<const Texture>& texture) {
  const GlApi& gl = gl_;
  const Texture& t = *texture;
  auto it = textures_.find(&t);
  if (it != textures_.end()) {
    TextureState& g = it->second;
    if (!g.texture.expired()) {
      if (!g.canvas && g.rowsSent < t.height && !sendRows(t, g, {})) return 0;  // sent ahead in part
      if (g.canvas || !t.changing || g.version == t.version) return g.id;
      // A canvas drawn in software changed: send the rows that changed.
      const int top = std::max(0, t.changedTop), bottom = std::min(t.height, t.changedBottom);
      // Whole rows are sent, as ES 2.0 cannot step over part of a row in memory. Queued quads are
      // drawn first, or they would show the new pixels. An empty range sends nothing but still
      // takes over the version.
      if (top < bottom) {
        flush();
        batchOpen_ = false;
        bindTexture(g.id);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, top, t.width, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE, t.row(top));
      }
      t.changedTop = t.changedBottom = 0;
      g.version = t.version;
      return g.id;
    }
    // The texture this was made for is gone, and another one took its place.
    if (!g.canvas) {
      gl.DeleteTextures(1, &g.id);
      forgetBindings(0, g.id);
    }
    textures_.erase(it);
  }
  // A picture whose pixels were let go once the GPU had them, and that the GPU no longer holds,
  // has nothing to send (the host reads them back before it draws in software).
  if (!t.changing && t.rgba.size() < static_cast<std::size_t>(t.width) * t.height * 4) return 0;
  // This is recorded as a failure and stays, so execute returns false from then on.
  if (t.width > maxTextureSide_ || t.height > maxTextureSide_) {
    fail("the picture " + (t.name.empty() ? std::string("of a canvas") : t.name) + " is " + std::to_string(t.width) +
         " x " + std::to_string(t.height) + " pixels, larger than the GPU's " + std::to_string(maxTextureSide_) +
         " a side");
    return 0;
  }
  GLuint id = newTexture(t, t.rgba.data());
  textures_[&t] = {texture, id, t.version, false, t.height};
  t.changedTop = t.changedBottom = 0;  // sent whole
  ++uploads_;
  return id;
}

// Makes a GL texture of the picture's size. Null pixels only reserve the room and leave the rows
// to sendRows. The caller enters the id in textures_.
GLuint GlExecutor::newTexture(const Texture& t, const void* pixels) {
  const GlApi& gl = gl_;
  flush();
  batchOpen_ = false;
  GLuint id = 0;
  gl.GenTextures(1, &id);
  bindTexture(id);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Whether the GPU had room is asked once the list is drawn (checkRoom): asking after every
  // picture makes the browser wait for its GPU each time, about 2 ms a picture.
  unchecked_.push_back(t.name.empty() ? std::string("of a canvas") : t.name);
  return id;
}

// Sends the missing rows in bands, from where the last call stopped. Between bands, but not after
// the last, it asks more; a no stops it with rowsSent kept, so the next call goes on from there.
// If a band were 64 rows, a picture 150 high would go as 64, 64 and 22, asking twice. An empty
// more means no pause.
bool GlExecutor::sendRows(const Texture& t, TextureState& state, const std::function<bool()>& more) {
  if (t.rgba.size() < static_cast<std::size_t>(t.width) * t.height * 4) return false;  // its pixels went
  const GlApi& gl = gl_;
  flush();
  batchOpen_ = false;
  bindTexture(state.id);
  while (state.rowsSent < t.height) {
    const int rows = std::min(kUploadBandRows, t.height - state.rowsSent);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, state.rowsSent, t.width, rows, GL_RGBA, GL_UNSIGNED_BYTE, t.row(state.rowsSent));
    state.rowsSent += rows;
    if (state.rowsSent < t.height && more && !more()) return false;
  }
  ++uploads_;
  return true;
}

// Sends a picture ahead of its first use, pausing when more says so. True means the GPU holds all
// of it; false may be a pause, after which another call goes on. A changing texture is refused, as
// textureFor follows its rows.
bool GlExecutor::upload(const std::shared_ptr<const Texture>& texture, const std::function<bool()>& more) {
  if (!ready_ || !failure_.empty() || !texture || texture->empty() || texture->changing) return false;
  const Texture& t = *texture;
  auto it = textures_.find(&t);
  if (it != textures_.end() && it->second.texture.expired()) {
    gl_.DeleteTextures(1, &it->second.id);  // made for a texture that is gone
    forgetBindings(0, it->second.id);
    textures_.erase(it);
    it = textures_.end();
  }
  if (it == textures_.end()) {
    if (t.rgba.size() < static_cast<std::size_t>(t.width) * t.height * 4) return false;
    if (t.width > maxTextureSide_ || t.height > maxTextureSide_) return textureFor(texture) != 0;  // says why
    GLuint id = newTexture(t, nullptr);  // its rows follow, a band at a time
    // Entered with no rows sent, so that textureOf and textureFor do not take the blank texture
    // for a finished one.
    it = textures_.emplace(&t, TextureState{texture, id, t.version, false, 0}).first;
  }
  if (it->second.canvas || it->second.rowsSent >= t.height) return true;
  return sendRows(t, it->second, more);
}

// Sets framebuffer, viewport, scissor and the transforms to pixels and clip space for what is
// drawn next. Queued quads belong to the old target and are drawn first.
void GlExecutor::bindTarget(const GlTarget& target) {
  flush();
  batchOpen_ = false;
  target_ = target;
  const DAffine m = worldToPixels(target.height, target.scale, target.originX, target.originY);
  toPix_[0] = m.a; toPix_[1] = m.b; toPix_[2] = m.c; toPix_[3] = m.d; toPix_[4] = m.tx; toPix_[5] = m.ty;
  bindFramebuffer(target.framebuffer);
  setViewport(target.width, target.height);
  if (target.clipW > 0 && target.clipH > 0) setScissor(true, target.clipX, target.clipY, target.clipW, target.clipH);
  else setScissor(false);
  // Pixel space (y down) to clip space; a canvas keeps its top row in GL's row 0. Sent to each
  // program when it is next used.
  const float sx = 2.0f / static_cast<float>(std::max(1, target.width));
  const float sy = 2.0f / static_cast<float>(std::max(1, target.height));
  // At width 800 sx is 0.0025, so x 0 lands on -1 and x 800 on 1. A window turns y over, putting
  // row 0 at 1, the top; a canvas puts row 0 at -1. A side of 0 counts as 1 above, to avoid
  // dividing by zero.
  projection_ = target.rowsTopDown ? std::array<float, 4>{sx, sy, -1, -1} : std::array<float, 4>{sx, -sy, -1, 1};
}

// Draws the queue with the GL state in force, which is why state may change only after a flush.
// Four vertices take six indices, so 8 vertices draw 12. No setting changes here, so an open batch
// stays open.
void GlExecutor::flush() {
  if (vertices_.empty()) return;
  const GlApi& gl = gl_;
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                GL_STREAM_DRAW);
  gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
  vertices_.clear();
}

// Sets scissor and stencil for the open clip levels. With three levels, level 0 a rectangle and
// level 1 inverted, mask is binary 110 and expect 100: a pixel needs bit 2 set and bit 1 clear,
// and the scissor sees to level 0.
void GlExecutor::applyStencilTest() {
  const int levels = std::min(depth_, 8);
  const uint8_t mask = static_cast<uint8_t>(((1u << levels) - 1) & ~rectBits_);
  const uint8_t expect = static_cast<uint8_t>(mask & ~invertedBits_);
  // While a stencil is drawn, each surviving fragment writes ones, and the write mask lets through
  // only this level's bit, so the parents' bits stay. The parents are not tested here, because the
  // content is later tested against all levels together.
  if (writing_) {
    if (target_.clipW > 0 && target_.clipH > 0) setScissor(true, target_.clipX, target_.clipY, target_.clipW, target_.clipH);
    else setScissor(false);
    setStencilTest(true);
    setStencilWriteMask(writeBit_);
    setStencilFunc(GL_ALWAYS, 0xff, 0xff);
    setStencilPass(GL_REPLACE);
    setColorWrite(false);
    return;
  }
  setColorWrite(true);
  setStencilWriteMask(0);
  setStencilPass(GL_KEEP);
  // Content shows only inside the box of each stencil that is not inverted: no fragment is made
  // outside it.
  // Pixel rows count from the top; GL's from the bottom, but for a canvas, whose top row is GL's
  // row 0.
  auto glRow = [&](int top, int rows) { return target_.rowsTopDown ? top : target_.height - top - rows; };
  // The box counts rows from the top, as stencilBox_ does. In a window 600 high, 50 rows from row
  // 100 start at GL row 600 - 100 - 50 = 450, and the same sum takes 450 back to 100.
  PixelBox box{0, 0, target_.width, target_.height};
  if (target_.clipW > 0 && target_.clipH > 0) {
    const int top = glRow(target_.clipY, target_.clipH);  // the same flip, either way
    box = {target_.clipX, top, target_.clipX + target_.clipW, top + target_.clipH};
  }
  bool narrowed = false;
  for (int l = 0; l < levels; ++l) {
    // An inverted level shows content outside its shape, so its box must not narrow the scissor.
    if (invertedBits_ & (1u << l)) continue;
    const PixelBox& b = stencilBox_[l];
    box = {std::max(box.x0, b.x0), std::max(box.y0, b.y0), std::min(box.x1, b.x1), std::min(box.y1, b.y1)};
    narrowed = true;
  }
  if (narrowed || (target_.clipW > 0 && target_.clipH > 0)) {
    // Boxes that do not meet give a size of 0, and an empty scissor lets nothing through.
    const int w = std::max(0, box.x1 - box.x0), h = std::max(0, box.y1 - box.y0);
    setScissor(true, box.x0, glRow(box.y0, h), w, h);
  } else {
    setScissor(false);
  }
  // When no level is left to the stencil, the scissor does all the clipping.
  if (mask == 0) {
    setStencilTest(false);
  } else {
    setStencilTest(true);
    setStencilFunc(GL_EQUAL, expect, mask);
  }
}

// Keeps the open batch when the settings match, otherwise draws it and opens another. Clip levels
// are not compared: code that changes them must set batchOpen_ to false, or the old stencil and
// scissor would stay in force.
void GlExecutor::setBatch(GLuint texture, BlendMode blend, bool stencilWrite, float threshold) {
  if (batchOpen_ && texture == batchTexture_ && blend == batchBlend_ && stencilWrite == batchStencilWrite_ &&
      (!stencilWrite || threshold == batchThreshold_))
    return;
  flush();
  const bool alphaTest = stencilWrite && threshold < 1;
  Program& p = alphaTest ? alphaTest_ : plain_;
  useProgram(p);
  // The shader drops alpha below the limit plus a half: threshold 0.5 gives floor(127.5) = 127, so
  // 127 is dropped and 128 kept. A negative threshold gives -1, which keeps even alpha 0.
  if (alphaTest) setLimit(p, threshold < 0 ? -1.0f : std::floor(threshold * 255.0f));
  bindTexture(texture);
  setBlend(!stencilWrite, blend);
  applyStencilTest();
  batchTexture_ = texture;
  batchBlend_ = blend;
  batchStencilWrite_ = stencilWrite;
  batchThreshold_ = threshold;
  batchOpen_ = true;
}

// Takes a command from local corners to pixels, adds texture coordinates and colour, and queues
// four vertices. While a clip is being written it also widens that level's box.
// writePendingRectangle calls back into it with the quad held back.
void GlExecutor::addQuad(const DrawCommand& c) {
  const bool isFill = c.kind == DrawCommand::Kind::fill;
  if (!isFill && (!c.texture || c.texture->empty())) return;
  if (!hasSaneGeometry(c)) return;  // as the rasterizer: the Renderer refuses these already
  if (writing_ && writeBit_ == 0) return;
  const Rect& L = c.local;
  // The negated tests refuse NaN along with zero and negative sizes; the determinant is tested the
  // same way, for quads squashed to a line.
  if (!(L.size.width > 0) || !(L.size.height > 0)) return;
  DAffine toPix = DAffine(toPix_[0], toPix_[1], toPix_[2], toPix_[3], toPix_[4], toPix_[5]) * DAffine(c.toWorld);
  if (!(std::fabs(toPix.det()) >= 1e-12)) return;
  // Comes before the rectangle test and the corners, since both work from toPix.
  if (!isFill && target_.wholePixels) placeOnWholePixels(c, toPix);
  if (writing_ && pendingRect_) {
    if (takeAsRectangle(c, toPix)) return;
    writePendingRectangle();  // not one rectangle: the stencil as drawn
  }

  // Only the part of the quad that can show its texture's non-clear texels, as the rasterizer
  // does: a stencil keeps every pixel its quads cover at threshold 1, and clear ones count below 0.
  double x0 = L.getMinX(), x1 = L.getMaxX(), y0 = L.getMinY(), y1 = L.getMaxY();
  if (!isFill && (!writing_ || (threshold_ >= 0 && threshold_ < 1))) {
    const ShownPart shown = shownPart(c);
    if (shown.nothing) return;
    if (shown.trimmed) x0 = shown.x0, x1 = shown.x1, y0 = shown.y0, y1 = shown.y1;
  }
  const double lx[4] = {x0, x1, x1, x0};
  const double ly[4] = {y0, y0, y1, y1};
  double px[4], py[4];
  for (int k = 0; k < 4; ++k) {
    px[k] = toPix.a * lx[k] + toPix.c * ly[k] + toPix.tx;
    py[k] = toPix.b * lx[k] + toPix.d * ly[k] + toPix.ty;
    // One corner that is not finite, or lies beyond ten million pixels, drops the whole quad
    // before its values are narrowed to float.
    if (!std::isfinite(px[k]) || !std::isfinite(py[k]) || std::fabs(px[k]) > 1e7 || std::fabs(py[k]) > 1e7) return;
  }

  GLuint tex = white_;
  float u[4] = {0.5f, 0.5f, 0.5f, 0.5f}, v[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float cu0 = 0.5f, cv0 = 0.5f, cu1 = 0.5f, cv1 = 0.5f;
  uint8_t col[4];
  if (isFill) {
    col[0] = c.color.r; col[1] = c.color.g; col[2] = c.color.b; col[3] = c.color.a;
  } else {
    const Texture& t = *c.texture;
    tex = textureFor(c.texture);
    if (!tex) return;
    const LocalTexels lt = localTexels(c);
    const double iw = 1.0 / t.width, ih = 1.0 / t.height;
    for (int k = 0; k < 4; ++k) {
      u[k] = static_cast<float>((lt.ku * lx[k] + lt.ku0) * iw);
      v[k] = static_cast<float>((lt.kv * ly[k] + lt.kv0) * ih);
    }
    const spans::TexelBounds bd = sourceBounds(c);
    // Half a texel is added to reach texel centres, where linear filtering reads that texel alone.
    // For texels 10 to 19 of 64, u stays between 10.5 / 64 and 19.5 / 64, so neither texel 9 nor
    // 20 bleeds in.
    cu0 = static_cast<float>((bd.xmin + 0.5) * iw);
    cu1 = static_cast<float>((bd.xmax + 0.5) * iw);
    cv0 = static_cast<float>((bd.ymin + 0.5) * ih);
    cv1 = static_cast<float>((bd.ymax + 0.5) * ih);
    // A textured quad's alpha is its opacity, and its colour is multiplied by it to suit
    // premultiplied blending: opacity 128 turns 200 into 100. A fill's colour goes in as given.
    const uint32_t op = c.color.a;
    col[0] = div255(c.color.r * op);
    col[1] = div255(c.color.g * op);
    col[2] = div255(c.color.b * op);
    col[3] = static_cast<uint8_t>(op);
  }
  if (writing_) {
    // The box grows to hold each quad, rounded outward and kept inside the target, for
    // applyStencilTest to narrow the scissor by. An empty box is replaced, not joined, so that its
    // corners do not stretch the union. countr_zero turns the bit into its level, 4 into 2;
    // writeBit_ cannot be 0 here.
    PixelBox& b = stencilBox_[std::countr_zero(writeBit_)];
    const double x0p = std::min({px[0], px[1], px[2], px[3]}), x1p = std::max({px[0], px[1], px[2], px[3]});
    const double y0p = std::min({py[0], py[1], py[2], py[3]}), y1p = std::max({py[0], py[1], py[2], py[3]});
    const PixelBox q{toIntWithin(std::floor(x0p), 0, target_.width), toIntWithin(std::floor(y0p), 0, target_.height),
                     toIntWithin(std::ceil(x1p), 0, target_.width), toIntWithin(std::ceil(y1p), 0, target_.height)};
    if (b.x0 >= b.x1 || b.y0 >= b.y1) b = q;
    else b = {std::min(b.x0, q.x0), std::min(b.y0, q.y0), std::max(b.x1, q.x1), std::max(b.y1, q.y1)};
  }
  setBatch(tex, c.blend, writing_, threshold_);
  for (int k = 0; k < 4; ++k)
    vertices_.push_back({static_cast<float>(px[k]), static_cast<float>(py[k]), u[k], v[k], cu0, cv0, cu1, cv1, col[0],
                         col[1], col[2], col[3]});
  // The index buffer covers kMaxQuads quads and no more, so a full queue is drawn at once.
  if (vertices_.size() >= static_cast<std::size_t>(kMaxQuads) * 4) flush();
}

// Quads that follow shape this level until clipContent. The caller flushes first. The next clip at
// the same depth uses the same level number again, so its box, rectangle bit and inverted bit are
// set afresh.
void GlExecutor::beginClip(const DrawCommand& c) {
  const int level = depth_++;
  writing_ = true;
  threshold_ = c.alphaThreshold;
  batchOpen_ = false;
  if (level >= 8) {
    writeBit_ = 0;  // too deep: this level clips nothing more than its parents
    return;
  }
  writeBit_ = static_cast<uint8_t>(1u << level);
  if (c.inverted) invertedBits_ |= writeBit_;
  else invertedBits_ &= static_cast<uint8_t>(~writeBit_);
  stencilBox_[level] = {};
  rectBits_ &= static_cast<uint8_t>(~writeBit_);
  // A level that counts whole quads may be one upright quad: a rectangle of pixels, kept by the
  // scissor alone. Its stencil is cleared and drawn only once it turns out to be more.
  pendingRect_ = !c.inverted && !(threshold_ < 1);
  holding_ = false;
  if (!pendingRect_) clearLevel();
}

void GlExecutor::clearLevel() {
  // Nothing is inside the level until its stencil is drawn.
  setStencilWriteMask(writeBit_);
  // GL's clear obeys the write mask, so only this level's bit is wiped and its parents keep
  // theirs.
  setClearStencil(0);
  gl_.Clear(GL_STENCIL_BUFFER_BIT);
}

// Takes the quad as the level's whole shape if it is the first and not rotated, as one scissor box
// can hold neither a slant nor a union. The command is kept in case a later quad shows that a
// stencil is needed.
bool GlExecutor::takeAsRectangle(const DrawCommand& c, const DAffine& toPix) {
  if (holding_ || toPix.b != 0 || toPix.c != 0) return false;
  // The pixels whose centres the quad covers, as the rasterizer finds them.
  const DAffine inv = toPix.inverse();
  // Each axis starts as the whole target and is narrowed by its own span. A quad from 10.3 to 20.6
  // covers the centres 10.5 to 20.5, so pixels 10 up to but not including 21.
  int i0 = 0, i1 = target_.width, j0 = 0, j1 = target_.height;
  SpanClip(inv.a, c.local.getMinX(), c.local.getMaxX()).apply(inv.a * 0.5 + inv.tx, i0, i1);
  SpanClip(inv.d, c.local.getMinY(), c.local.getMaxY()).apply(inv.d * 0.5 + inv.ty, j0, j1);
  stencilBox_[std::countr_zero(writeBit_)] = i0 < i1 && j0 < j1 ? PixelBox{i0, j0, i1, j1} : PixelBox{};
  pendingStencil_ = c;
  holding_ = true;
  return true;
}

void GlExecutor::writePendingRectangle() {
  // Lowered first, or addQuad would offer the held quad as a rectangle again. The level is cleared
  // before that quad is drawn into it.
  pendingRect_ = false;
  clearLevel();
  batchOpen_ = false;
  if (holding_) addQuad(pendingStencil_);  // the quad held back, now into the stencil
  holding_ = false;
  pendingStencil_ = {};
}

// Draws over what the target holds, with clip state starting empty for each list. The result is
// false once any failure is recorded, even an earlier one, although the list is still drawn.
bool GlExecutor::execute(const DrawList& list, const GlTarget& target) {
  if (!ready_) return false;
  bindTarget(target);
  depth_ = 0;
  writing_ = false;
  invertedBits_ = 0;
  rectBits_ = 0;
  pendingRect_ = holding_ = false;
  writeBit_ = 0;
  for (const DrawCommand& c : list) {
    switch (c.kind) {
      case DrawCommand::Kind::quad:
      case DrawCommand::Kind::fill:
        addQuad(c);
        break;
      case DrawCommand::Kind::clipBegin:
        // Content queued so far belongs to the clips open now, so it is drawn before they change.
        flush();
        beginClip(c);
        break;
      case DrawCommand::Kind::clipContent:
        flush();
        // Still pending means that no second or slanted quad came and no stencil was drawn, so the
        // level's bit must leave the stencil test.
        if (writing_ && pendingRect_ && writeBit_) {
          rectBits_ |= writeBit_;  // one rectangle (or none at all: nothing shows)
          if (!holding_) stencilBox_[std::countr_zero(writeBit_)] = {};
        }
        pendingRect_ = holding_ = false;
        pendingStencil_ = {};
        writing_ = false;
        batchOpen_ = false;
        break;
      case DrawCommand::Kind::clipEnd:
        flush();
        // A clipEnd without its begin is passed over, so the depth does not go below 0.
        if (depth_ > 0) --depth_;
        writing_ = false;
        batchOpen_ = false;
        break;
    }
  }
  flush();
  if (depth_ != 0 || writing_) {
    depth_ = 0;
    writing_ = false;
  }
  // The stencil is left writable and untested, so what is drawn next does not inherit this list's
  // clips.
  setStencilWriteMask(0xff);
  setStencilTest(false);
  checkRoom();
  return failure_.empty();
}

// GL's error does not say which texture lacked room, so all pictures sent since the last check are
// named. The list is emptied before asking, so a picture is reported once at most.
void GlExecutor::checkRoom() {
  if (unchecked_.empty()) return;
  std::vector<std::string> names;
  names.swap(unchecked_);
  if (gl_.GetError() != GL_OUT_OF_MEMORY) return;
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  fail(std::string("the GPU has no room for the picture") + (names.size() > 1 ? "s " : " ") + list);
}

// GL's clear obeys the scissor and the write masks, so all are opened first: bindTarget has just
// narrowed the scissor to the box, and the bands around it must turn black too. execute binds the
// target again and so restores the scissor.
bool GlExecutor::drawFrame(const DrawList& list, const GlTarget& target) {
  if (!ready_) return false;
  sweepTextures();
  bindTarget(target);
  setScissor(false);
  setColorWrite(true);
  setStencilWriteMask(0xff);
  setClearColor(0, 0, 0, 1);
  setClearStencil(0);
  gl_.Clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return execute(list, target);
}

// Draws a frame into a canvas of the executor's own, kept between calls and made anew when the
// size changes. out may be null when the pixels are not wanted. A size that makeSurface refuses
// gives false.
bool GlExecutor::drawOffscreen(const DrawList& list, int w, int h, Image* out, double scale) {
  if (!offscreen_ || offscreen_->width != w || offscreen_->height != h) {
    offscreen_ = std::make_shared<Texture>(Image(w, h), "");
    offscreenSurface_ = makeSurface(offscreen_);
  }
  auto* surface = static_cast<Surface*>(offscreenSurface_.get());
  if (!surface) return false;
  GlTarget t = surface->target();
  t.wholePixels = true;
  t.scale = scale;
  return drawFrame(list, t) && (!out || readPixels(t, *out));
}

// Gives the pixels top row first, and replaces out when its size differs. Queued quads are drawn
// first so that they are in the picture. An error flag standing at the end gives false, even one
// raised earlier.
bool GlExecutor::readPixels(const GlTarget& target, Image& out) {
  if (!ready_) return false;
  flush();
  batchOpen_ = false;
  const GlApi& gl = gl_;
  bindFramebuffer(target.framebuffer);
  if (out.width != target.width || out.height != target.height) out = Image(target.width, target.height);
  gl.ReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  // GL gives a window's bottom row first, so rows are swapped in pairs: at height 5, 0 with 4 and
  // 1 with 3, while the middle row stays.
  if (!target.rowsTopDown) {
    const std::size_t row = static_cast<std::size_t>(target.width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < target.height / 2; ++y) {
      uint8_t* a = out.row(y);
      uint8_t* b = out.row(target.height - 1 - y);
      std::memcpy(tmp.data(), a, row);
      std::memcpy(a, b, row);
      std::memcpy(b, tmp.data(), row);
    }
  }
  return gl.GetError() == GL_NO_ERROR;
}

// ------------------------------------------------------------------------------- state

void GlExecutor::invalidateState() {
  // An empty entry means unknown and equals no wanted value, so each setter sends its next call.
  // This is needed whenever something else may have changed the context. Uniforms belong to
  // programs, so what was sent is remembered, and forgotten, beside each one.
  state_ = {};
  plain_.projSent.reset();
  plain_.limitSent.reset();
  alphaTest_.projSent.reset();
  alphaTest_.limitSent.reset();
}

// Called as objects are deleted; 0 stands for none of that kind.
void GlExecutor::forgetBindings(GLuint framebuffer, GLuint texture) {
  if (framebuffer && state_.framebuffer == framebuffer) state_.framebuffer.reset();
  if (texture && state_.texture == texture) state_.texture.reset();
}

// Each program has its own projection uniform, so after a change of target each gets it when next
// used. Uniforms go to the program in use, so UseProgram comes first.
void GlExecutor::useProgram(Program& p) {
  if (state_.program != p.id) {
    gl_.UseProgram(p.id);
    state_.program = p.id;
  }
  if (p.projSent != projection_) {
    gl_.Uniform4f(p.proj, projection_[0], projection_[1], projection_[2], projection_[3]);
    p.projSent = projection_;
  }
}

// p must be the program in use; setBatch sees to that.
void GlExecutor::setLimit(Program& p, float v) {
  if (p.limitSent == v) return;
  gl_.Uniform1f(p.limit, v);
  p.limitSent = v;
}

void GlExecutor::bindTexture(GLuint id) {
  if (state_.texture == id) return;
  gl_.BindTexture(GL_TEXTURE_2D, id);
  state_.texture = id;
}

void GlExecutor::bindFramebuffer(GLuint id) {
  if (state_.framebuffer == id) return;
  gl_.BindFramebuffer(GL_FRAMEBUFFER, id);
  state_.framebuffer = id;
}

// The function is sent only while blending is on. Both modes add the premultiplied source whole;
// all but additive first scale what is there by 1 - source alpha.
void GlExecutor::setBlend(bool on, BlendMode mode) {
  if (state_.blend != on) {
    if (on) gl_.Enable(GL_BLEND);
    else gl_.Disable(GL_BLEND);
    state_.blend = on;
  }
  if (on && state_.blendMode != mode) {
    if (mode == BlendMode::additive) gl_.BlendFunc(GL_ONE, GL_ONE);
    else gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    state_.blendMode = mode;
  }
}

void GlExecutor::setColorWrite(bool on) {
  if (state_.colorWrite == on) return;
  const GLboolean b = on ? GL_TRUE : GL_FALSE;
  gl_.ColorMask(b, b, b, b);
  state_.colorWrite = on;
}

void GlExecutor::setStencilTest(bool on) {
  if (state_.stencilTest == on) return;
  if (on) gl_.Enable(GL_STENCIL_TEST);
  else gl_.Disable(GL_STENCIL_TEST);
  state_.stencilTest = on;
}

void GlExecutor::setStencilWriteMask(GLuint mask) {
  if (state_.stencilWriteMask == mask) return;
  gl_.StencilMask(mask);
  state_.stencilWriteMask = mask;
}

void GlExecutor::setStencilFunc(GLenum func, GLuint ref, GLuint mask) {
  const std::array<GLuint, 3> v{func, ref, mask};
  if (state_.stencilFunc == v) return;
  gl_.StencilFunc(func, static_cast<GLint>(ref), mask);
  state_.stencilFunc = v;
}

// Fragments that fail a test leave the stencil as it was; only passing ones apply op.
void GlExecutor::setStencilPass(GLenum op) {
  if (state_.stencilPass == op) return;
  gl_.StencilOp(GL_KEEP, GL_KEEP, op);
  state_.stencilPass = op;
}

// GL keeps the box while the test is off, so the cached box stays true, and turning the test on
// again with the same box costs one call.
void GlExecutor::setScissor(bool on, int x, int y, int w, int h) {
  if (state_.scissorTest != on) {
    if (on) gl_.Enable(GL_SCISSOR_TEST);
    else gl_.Disable(GL_SCISSOR_TEST);
    state_.scissorTest = on;
  }
  const std::array<int, 4> box{x, y, w, h};
  if (on && state_.scissor != box) {
    gl_.Scissor(x, y, w, h);
    state_.scissor = box;
  }
}

void GlExecutor::setViewport(int w, int h) {
  const std::array<int, 4> v{0, 0, w, h};
  if (state_.viewport == v) return;
  gl_.Viewport(0, 0, w, h);
  state_.viewport = v;
}

void GlExecutor::setClearColor(float r, float g, float b, float a) {
  const std::array<float, 4> v{r, g, b, a};
  if (state_.clearColor == v) return;
  gl_.ClearColor(r, g, b, a);
  state_.clearColor = v;
}

void GlExecutor::setClearStencil(int v) {
  if (state_.clearStencil == v) return;
  gl_.ClearStencil(v);
  state_.clearStencil = v;
}

void GlExecutor::setVertexLayout() {
  if (state_.vertexLayout) return;
  const GlApi& gl = gl_;
  // An attribute pointer records the buffer bound at that moment, so the vertex buffer is bound
  // first. Both bindings then stay, and flush uploads and draws through them.
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  gl.EnableVertexAttribArray(kPos);
  gl.EnableVertexAttribArray(kUv);
  gl.EnableVertexAttribArray(kClamp);
  gl.EnableVertexAttribArray(kColor);
  gl.VertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
  gl.VertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
  // Four floats from u0 on, in the order addQuad pushes them: cu0, cv0, cu1, cv1.
  gl.VertexAttribPointer(kClamp, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u0)));
  // The bytes are normalised, so 255 reaches the shader as 1.0.
  gl.VertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(Vertex, r)));
  state_.vertexLayout = true;
}

}  // namespace eng
