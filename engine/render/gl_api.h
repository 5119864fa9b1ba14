#pragma once
// The OpenGL ES 2.0 calls the GL executor makes, as a table of function pointers filled from the
// host's loader (SDL_GL_GetProcAddress on the desktop, the WebGL 1 bindings in a browser). Only
// what ES 2.0 and WebGL 1 both offer is listed: no vertex array objects, no GL 3 calls. The
// engine links no GL library of its own; a desktop GL 2.1 context serves as well, since it has
// every one of these entry points.
//
//   GlApi gl;
//   if (!gl.load(SDL_GL_GetProcAddress)) ... ;  // names the first missing call in gl.missing
//   gl.Clear(GL_COLOR_BUFFER_BIT);

#define GL_GLES_PROTOTYPES 0
#include <GLES2/gl2.h>

#include <string>

namespace eng {

#define GP_GL_CALLS(X)                                                                                  \
  X(ACTIVETEXTURE, ActiveTexture) X(ATTACHSHADER, AttachShader) X(BINDATTRIBLOCATION, BindAttribLocation) \
  X(BINDBUFFER, BindBuffer) X(BINDFRAMEBUFFER, BindFramebuffer) X(BINDRENDERBUFFER, BindRenderbuffer)     \
  X(BINDTEXTURE, BindTexture) X(BLENDFUNC, BlendFunc) X(BUFFERDATA, BufferData)                           \
  X(BUFFERSUBDATA, BufferSubData) X(CHECKFRAMEBUFFERSTATUS, CheckFramebufferStatus) X(CLEAR, Clear)       \
  X(CLEARCOLOR, ClearColor) X(CLEARSTENCIL, ClearStencil) X(COLORMASK, ColorMask)                         \
  X(COMPILESHADER, CompileShader) X(CREATEPROGRAM, CreateProgram) X(CREATESHADER, CreateShader)           \
  X(DELETEBUFFERS, DeleteBuffers) X(DELETEFRAMEBUFFERS, DeleteFramebuffers)                               \
  X(DELETEPROGRAM, DeleteProgram) X(DELETERENDERBUFFERS, DeleteRenderbuffers) X(DELETESHADER, DeleteShader) \
  X(DELETETEXTURES, DeleteTextures) X(DISABLE, Disable) X(DRAWELEMENTS, DrawElements) X(ENABLE, Enable)   \
  X(ENABLEVERTEXATTRIBARRAY, EnableVertexAttribArray) X(FINISH, Finish) X(FLUSH, Flush)                   \
  X(FRAMEBUFFERRENDERBUFFER, FramebufferRenderbuffer) X(FRAMEBUFFERTEXTURE2D, FramebufferTexture2D)       \
  X(GENBUFFERS, GenBuffers) X(GENFRAMEBUFFERS, GenFramebuffers) X(GENRENDERBUFFERS, GenRenderbuffers)     \
  X(GENTEXTURES, GenTextures) X(GETERROR, GetError) X(GETINTEGERV, GetIntegerv)                           \
  X(GETPROGRAMINFOLOG, GetProgramInfoLog) X(GETPROGRAMIV, GetProgramiv)                                   \
  X(GETSHADERINFOLOG, GetShaderInfoLog) X(GETSHADERIV, GetShaderiv) X(GETSTRING, GetString)               \
  X(GETUNIFORMLOCATION, GetUniformLocation) X(LINKPROGRAM, LinkProgram) X(PIXELSTOREI, PixelStorei)       \
  X(READPIXELS, ReadPixels) X(RENDERBUFFERSTORAGE, RenderbufferStorage) X(SCISSOR, Scissor)               \
  X(SHADERSOURCE, ShaderSource) X(STENCILFUNC, StencilFunc) X(STENCILMASK, StencilMask)                   \
  X(STENCILOP, StencilOp) X(TEXIMAGE2D, TexImage2D) X(TEXPARAMETERI, TexParameteri)                       \
  X(TEXSUBIMAGE2D, TexSubImage2D) X(UNIFORM1F, Uniform1f) X(UNIFORM1I, Uniform1i)                         \
  X(UNIFORM4F, Uniform4f) X(USEPROGRAM, UseProgram) X(VERTEXATTRIBPOINTER, VertexAttribPointer)           \
  X(VIEWPORT, Viewport)

struct GlApi {
#define GP_GL_MEMBER(upper, name) PFNGL##upper##PROC name = nullptr;
  GP_GL_CALLS(GP_GL_MEMBER)
#undef GP_GL_MEMBER

  std::string missing;  // the first call the loader did not have

  // Fills the table from a loader of GL entry points by name ("glClear"). False when one is
  // missing.
  template <class Loader>
  bool load(Loader&& getProc) {
#define GP_GL_LOAD(upper, name)                                                     \
  name = reinterpret_cast<PFNGL##upper##PROC>(getProc("gl" #name));                  \
  if (!name && missing.empty()) missing = "gl" #name;
    GP_GL_CALLS(GP_GL_LOAD)
#undef GP_GL_LOAD
    return missing.empty();
  }
};

}  // namespace eng
