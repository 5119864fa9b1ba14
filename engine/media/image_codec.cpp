#include "engine/media/image_codec.h"

#include <fcntl.h>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/log.h"

namespace eng {
namespace {

// A PNG file larger than this is not one of ours (the largest picture, 8192 x 7812 RGBA, stored
// raw, is about 256 MB).
constexpr off_t kMaxFileBytes = off_t(300) << 20;

struct SpngFree {
  void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
using SpngPtr = std::unique_ptr<spng_ctx, SpngFree>;

inline uint8_t mulDiv255(unsigned c, unsigned a) {
  unsigned t = c * a + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

std::string sysReason() { return std::strerror(errno); }

// Reads a whole file; on failure *reason says why.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& reason) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = sysReason();
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    reason = sysReason();
  } else if (S_ISDIR(st.st_mode)) {
    reason = "it is a directory";
    ok = false;
  } else if (!S_ISREG(st.st_mode)) {
    reason = "it is not a regular file";
    ok = false;
  } else if (st.st_size == 0) {
    reason = "the file is empty";
    ok = false;
  } else if (st.st_size > kMaxFileBytes) {
    reason = "the file is too large (" + std::to_string(st.st_size) + " bytes)";
    ok = false;
  }
  if (ok) {
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
      ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        reason = n < 0 ? sysReason() : "the file was cut short while reading";
        ok = false;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

std::optional<Image> fail(const std::string& name, const std::string& reason) {
  log::error("cannot load picture " + name + ": " + reason);
  return std::nullopt;
}

std::string dirOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes bytes to path through a temporary file in the same directory, fsync and rename.
bool writeAtomically(const std::string& path, const uint8_t* data, std::size_t size, std::string& reason) {
  std::string tmpl = path + ".tmp-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    reason = "cannot create a temporary file there: " + sysReason();
    return false;
  }
  auto abandon = [&](const std::string& why) {
    reason = why;
    ::close(fd);
    ::unlink(name.data());
    return false;
  };
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon("write failed: " + (n < 0 ? sysReason() : std::string("no space")));
    done += static_cast<std::size_t>(n);
  }
  ::fchmod(fd, 0644);
  if (::fsync(fd) != 0) return abandon("fsync failed: " + sysReason());
  if (::close(fd) != 0) {
    reason = "close failed: " + sysReason();
    ::unlink(name.data());
    return false;
  }
  if (::rename(name.data(), path.c_str()) != 0) {
    reason = "rename failed: " + sysReason();
    ::unlink(name.data());
    return false;
  }
  int dfd = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace

void premultiplyAlpha(uint8_t* p, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, p += 4) {
    unsigned a = p[3];
    if (a == 255) continue;
    if (a == 0) {
      p[0] = p[1] = p[2] = 0;
      continue;
    }
    p[0] = mulDiv255(p[0], a);
    p[1] = mulDiv255(p[1], a);
    p[2] = mulDiv255(p[2], a);
  }
}

void unpremultiplyAlpha(const uint8_t* in, uint8_t* out, std::size_t pixels) {
  // An all-transparent stretch is the common case in our saves (photos, cut-outs): copy words.
  for (std::size_t i = 0; i < pixels; ++i, in += 4, out += 4) {
    unsigned a = in[3];
    if (a == 255 || a == 0) {
      std::memcpy(out, in, 4);
      if (a == 0) out[0] = out[1] = out[2] = 0;
      continue;
    }
    unsigned half = a / 2;
    for (int c = 0; c < 3; ++c) {
      unsigned v = (in[c] * 255u + half) / a;
      out[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
    out[3] = static_cast<uint8_t>(a);
  }
}

std::optional<Image> loadPngFromMemory(const void* data, std::size_t size, const std::string& name) {
  if (size == 0) return fail(name, "the file is empty");
  SpngPtr ctx(spng_ctx_new(0));
  if (!ctx) return fail(name, "out of memory");
  spng_set_image_limits(ctx.get(), kMaxImageSide, kMaxImageSide);
  spng_set_chunk_limits(ctx.get(), 1u << 24, 1u << 26);
  if (int e = spng_set_png_buffer(ctx.get(), data, size)) return fail(name, spng_strerror(e));

  // The header alone decides whether the picture is acceptable; nothing is allocated before.
  spng_ihdr ihdr{};
  if (int e = spng_get_ihdr(ctx.get(), &ihdr)) {
    if (e == SPNG_EWIDTH || e == SPNG_EHEIGHT || e == SPNG_EUSER_WIDTH || e == SPNG_EUSER_HEIGHT)
      return fail(name, "the picture is larger than " + std::to_string(kMaxImageSide) +
                            " pixels a side or its header is damaged");
    return fail(name, std::string("not a readable PNG (") + spng_strerror(e) + ")");
  }
  if (ihdr.width == 0 || ihdr.height == 0 || ihdr.width > kMaxImageSide || ihdr.height > kMaxImageSide)
    return fail(name, "a picture of " + std::to_string(ihdr.width) + " x " + std::to_string(ihdr.height) +
                          " pixels is refused (at most " + std::to_string(kMaxImageSide) + " a side)");
  long long pixels = static_cast<long long>(ihdr.width) * ihdr.height;
  if (pixels > kMaxImagePixels)
    return fail(name, "a picture of " + std::to_string(ihdr.width) + " x " + std::to_string(ihdr.height) +
                          " pixels is refused (at most " + std::to_string(kMaxImagePixels / 1000000) +
                          " megapixels)");

  std::size_t len = 0;
  if (int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &len)) return fail(name, spng_strerror(e));
  Image img;
  img.width = static_cast<int>(ihdr.width);
  img.height = static_cast<int>(ihdr.height);
  if (len != static_cast<std::size_t>(pixels) * 4) return fail(name, "unexpected decoded size");
  img.rgba.resize(len);
  if (int e = spng_decode_image(ctx.get(), img.rgba.data(), len, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
    return fail(name, std::string("the picture data is damaged (") + spng_strerror(e) + ")");
  premultiplyAlpha(img.rgba.data(), static_cast<std::size_t>(pixels));
  return img;
}

std::optional<Image> loadPng(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!readWholeFile(path, bytes, reason)) return fail(path, reason);
  return loadPngFromMemory(bytes.data(), bytes.size(), path);
}

std::vector<uint8_t> encodePng(const Image& image, std::string* reason) {
  auto setReason = [&](const std::string& r) {
    if (reason) *reason = r;
    return std::vector<uint8_t>{};
  };
  if (image.width <= 0 || image.height <= 0)
    return setReason("the picture is empty (" + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + ")");
  std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  if (image.rgba.size() != pixels * 4) return setReason("the picture's pixel buffer has the wrong size");

  std::vector<uint8_t> straight(pixels * 4);
  unpremultiplyAlpha(image.rgba.data(), straight.data(), pixels);

  SpngPtr ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return setReason("out of memory");
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  // Speed over size: our saves are photos taken while the child waits. The "up" filter costs
  // almost nothing, and with the fastest deflate level it still shrinks the transparent areas
  // and flat colours of our pictures well.
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(image.width);
  ihdr.height = static_cast<uint32_t>(image.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  if (int e = spng_set_ihdr(ctx.get(), &ihdr)) return setReason(spng_strerror(e));
  if (int e = spng_encode_image(ctx.get(), straight.data(), straight.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE))
    return setReason(std::string("encoding failed: ") + spng_strerror(e));
  std::size_t outLen = 0;
  int err = 0;
  void* buf = spng_get_png_buffer(ctx.get(), &outLen, &err);
  if (!buf) return setReason(std::string("encoding failed: ") + spng_strerror(err));
  std::vector<uint8_t> out(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + outLen);
  std::free(buf);
  return out;
}

bool savePng(const Image& image, const std::string& path) {
  std::string reason;
  std::vector<uint8_t> bytes = encodePng(image, &reason);
  if (bytes.empty()) {
    log::error("cannot save picture " + path + ": " + reason);
    return false;
  }
  if (!writeAtomically(path, bytes.data(), bytes.size(), reason)) {
    log::error("cannot save picture " + path + ": " + reason);
    return false;
  }
  return true;
}

}  // namespace eng
