#include "engine/media/image_codec.h"

#include <fcntl.h>
#include <spng.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cmath>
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

namespace {

uint32_t readBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// --- undoing the PNG row filters, in place; prev is the row above (already undone) or zeros ---

void unSub(uint8_t* r, std::size_t n, int bpp) {
  for (std::size_t i = static_cast<std::size_t>(bpp); i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + r[i - bpp]);
}

void unUp(uint8_t* r, const uint8_t* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r + i),
                     _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))));
#endif
  for (; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + p[i]);
}

void unAverage(uint8_t* r, const uint8_t* p, std::size_t n, int bpp) {
  std::size_t b = static_cast<std::size_t>(bpp);
  for (std::size_t i = 0; i < b && i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + (p[i] >> 1));
  for (std::size_t i = b; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + ((r[i - b] + p[i]) >> 1));
}

inline uint8_t paethPredict(int a, int b, int c) {
  int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

#if defined(__SSE2__)
// A pixel at a time, its channels side by side in 16-bit lanes.
template <int B>
void unPaethPixels(uint8_t* r, const uint8_t* p, std::size_t n) {
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(-1), low = _mm_set1_epi16(0xff);
  // Rows are read 4 bytes at a time (the buffer has room past its end); the fourth byte of a
  // 3-byte pixel is dropped.
  auto load = [&](const uint8_t* q) {
    uint32_t v;
    std::memcpy(&v, q, 4);
    if (B == 3) v &= 0xffffffu;
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero);
  };
  auto absv = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  __m128i a = zero, c = zero;
  for (std::size_t i = 0; i + B <= n; i += B) {
    __m128i up = load(p + i), x = load(r + i);
    __m128i d1 = _mm_sub_epi16(up, c), d2 = _mm_sub_epi16(a, c);
    __m128i pa = absv(d1), pb = absv(d2), pc = absv(_mm_add_epi16(d1, d2));
    __m128i useA = _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)), ones);
    __m128i useB = _mm_andnot_si128(_mm_or_si128(useA, _mm_cmpgt_epi16(pb, pc)), ones);
    __m128i pred = _mm_or_si128(_mm_or_si128(_mm_and_si128(useA, a), _mm_and_si128(useB, up)),
                                _mm_andnot_si128(_mm_or_si128(useA, useB), c));
    __m128i out = _mm_and_si128(_mm_add_epi16(x, pred), low);
    uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(out, out)));
    if (B == 4) {
      std::memcpy(r + i, &v, 4);
    } else {
      uint16_t lo = static_cast<uint16_t>(v);
      std::memcpy(r + i, &lo, 2);
      r[i + 2] = static_cast<uint8_t>(v >> 16);
    }
    a = out;
    c = up;
  }
}
#endif

void unPaeth(uint8_t* r, const uint8_t* p, std::size_t n, int bpp) {
#if defined(__SSE2__)
  if (bpp == 4) return unPaethPixels<4>(r, p, n);
  if (bpp == 3) return unPaethPixels<3>(r, p, n);
#endif
  std::size_t b = static_cast<std::size_t>(bpp);
  for (std::size_t i = 0; i < b && i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + paethPredict(0, p[i], 0));
  for (std::size_t i = b; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + paethPredict(r[i - b], p[i], p[i - b]));
}

#if defined(__x86_64__)
// RGB to opaque RGBA, four pixels at a time (a byte shuffle, where the processor has one).
__attribute__((target("ssse3"))) int rgbToRgbaFast(const uint8_t* in, uint8_t* out, int width) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  int x = 0;
  // 16 bytes are read for 12: stop while a whole load stays inside the row.
  for (; x + 6 <= width; x += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm_or_si128(_mm_shuffle_epi8(v, spread), opaque));
  }
  return x;
}
const bool kHasSsse3 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

// Straight RGBA or RGB rows into premultiplied RGBA.
void toPremultipliedRow(const uint8_t* in, uint8_t* out, int width, bool alpha) {
  if (!alpha) {
    int x0 = 0;
#if defined(__x86_64__)
    if (kHasSsse3) x0 = rgbToRgbaFast(in, out, width);
#endif
    for (int x = x0; x < width; ++x) {
      out[x * 4] = in[x * 3];
      out[x * 4 + 1] = in[x * 3 + 1];
      out[x * 4 + 2] = in[x * 3 + 2];
      out[x * 4 + 3] = 255;
    }
    return;
  }
  if (out != in) std::memcpy(out, in, static_cast<std::size_t>(width) * 4);
  int x = 0;
#if defined(__SSE2__)
  const __m128i amask = _mm_set1_epi32(static_cast<int>(0xff000000u));
  for (; x + 4 <= width; x += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x * 4));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, amask), amask)) == 0xffff) continue;
    premultiplyAlpha(out + x * 4, 4);
  }
#endif
  if (x < width) premultiplyAlpha(out + x * 4, static_cast<std::size_t>(width - x));
}

enum class Decoded { done, damaged, other };

// Our own reading of the common case, 8-bit RGB or RGBA without interlacing, as our art is
// written: libspng undoes row filters a byte at a time, which takes most of the time of a large
// picture; here they are undone a pixel at a time. Anything else goes to libspng.
Decoded decodeCommon(const uint8_t* d, std::size_t n, const spng_ihdr& h, Image& img, std::string& reason) {
  if (h.bit_depth != 8 || (h.color_type != 2 && h.color_type != 6) || h.interlace_method != 0 ||
      h.compression_method != 0 || h.filter_method != 0)
    return Decoded::other;
  const int bpp = h.color_type == 6 ? 4 : 3;
  const std::size_t stride = static_cast<std::size_t>(h.width) * bpp;
  const std::size_t rawSize = (stride + 1) * h.height;
  // RGBA rows are inflated straight into the picture's own buffer and moved into place one by one
  // as they are undone; RGB rows need a buffer of their own. Either has room for reading 4 bytes
  // at the last pixel.
  const bool rgba = bpp == 4;
  std::unique_ptr<uint8_t[]> rgbRaw;
  uint8_t* raw;
  if (rgba) {
    img.rgba.resize(rawSize + 4);
    raw = img.rgba.data();
  } else {
    rgbRaw.reset(new uint8_t[rawSize + 4]);
    rgbRaw[rawSize] = rgbRaw[rawSize + 1] = rgbRaw[rawSize + 2] = rgbRaw[rawSize + 3] = 0;
    raw = rgbRaw.get();
  }

  z_stream z{};
  bool started = false, ended = false;
  std::size_t pos = 8;
  auto finish = [&](Decoded r, const char* why) {
    if (started) inflateEnd(&z);
    if (why) reason = why;
    return r;
  };
  z.next_out = raw;
  z.avail_out = static_cast<uInt>(rawSize);
  for (;;) {
    if (n - pos < 12) return finish(Decoded::damaged, "the file is cut short (damaged or incomplete)");
    uint32_t len = readBE32(d + pos);
    const uint8_t* type = d + pos + 4;
    if (len > n - pos - 12) return finish(Decoded::damaged, "the file is cut short (damaged or incomplete)");
    const uint8_t* body = d + pos + 8;
    if (static_cast<uint32_t>(crc32(0, type, len + 4)) != readBE32(body + len))
      return finish(Decoded::damaged, "the file is damaged (a chunk's checksum does not match)");
    pos += 12 + len;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "tRNS", 4) == 0) return finish(Decoded::other, nullptr);
    bool critical = (type[0] & 0x20) == 0;
    if (std::memcmp(type, "IDAT", 4) != 0) {
      if (critical && std::memcmp(type, "IHDR", 4) != 0 && std::memcmp(type, "PLTE", 4) != 0)
        return finish(Decoded::other, nullptr);
      continue;
    }
    if (ended) continue;
    std::size_t skip = 0;
    if (!started) {
      // The zlib header: deflate, no preset dictionary. The stream's own checksum is not
      // checked (the chunk checksums are), so the rest is read as raw deflate.
      if (len < 2 || (body[0] & 0x0f) != 8 || ((body[0] << 8) | body[1]) % 31 != 0 || (body[1] & 0x20))
        return finish(Decoded::damaged, "the picture data is damaged (bad compression header)");
      if (inflateInit2(&z, -15) != Z_OK) return finish(Decoded::damaged, "out of memory");
      started = true;
      skip = 2;
    }
    z.next_in = const_cast<uint8_t*>(body + skip);
    z.avail_in = static_cast<uInt>(len - skip);
    while (z.avail_in > 0 && !ended) {
      int rc = inflate(&z, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) ended = true;
      else if (rc == Z_BUF_ERROR && z.avail_out == 0) ended = true;  // all rows are in; trailing data ignored
      else if (rc != Z_OK) return finish(Decoded::damaged, "the picture data is damaged (compressed data)");
    }
  }
  if (!started || z.avail_out != 0) return finish(Decoded::damaged, "the picture data is damaged (too few rows)");
  finish(Decoded::done, nullptr);

  std::vector<uint8_t> zeros(stride + 4, 0);
  if (!rgba) img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  const uint8_t* prev = zeros.data();
  for (uint32_t y = 0; y < h.height; ++y) {
    uint8_t* row = raw + y * (stride + 1);
    uint8_t* px = row + 1;
    switch (row[0]) {
      case 0: break;
      case 1: unSub(px, stride, bpp); break;
      case 2: unUp(px, prev, stride); break;
      case 3: unAverage(px, prev, stride, bpp); break;
      case 4: unPaeth(px, prev, stride, bpp); break;
      default:
        reason = "the picture data is damaged (unknown row filter " + std::to_string(row[0]) + ")";
        return Decoded::damaged;
    }
    uint8_t* dst = img.rgba.data() + static_cast<std::size_t>(y) * img.width * 4;
    if (rgba) {
      std::memmove(dst, px, stride);  // left, over rows already moved
      // The row above is premultiplied only now: undoing this row's filter needed it straight.
      if (y > 0) toPremultipliedRow(dst - stride, dst - stride, img.width, true);
      if (y + 1 == h.height) toPremultipliedRow(dst, dst, img.width, true);
      prev = dst;
    } else {
      toPremultipliedRow(px, dst, img.width, false);
      prev = px;
    }
  }
  if (rgba) img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  return Decoded::done;
}

}  // namespace

std::optional<Image> loadPngFromMemory(const void* data, std::size_t size, const std::string& name) {
  if (size == 0) return fail(name, "the file is empty");
  // The chunk checksums still catch damaged data; the second checksum inside the compressed
  // stream costs a millisecond on a large picture and adds nothing.
  SpngPtr ctx(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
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

  Image img;
  img.width = static_cast<int>(ihdr.width);
  img.height = static_cast<int>(ihdr.height);
  std::string reason;
  switch (decodeCommon(static_cast<const uint8_t*>(data), size, ihdr, img, reason)) {
    case Decoded::done: return img;
    case Decoded::damaged: return fail(name, reason);
    case Decoded::other: break;
  }
  std::size_t len = 0;
  if (int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &len)) return fail(name, spng_strerror(e));
  if (len != static_cast<std::size_t>(pixels) * 4) return fail(name, "unexpected decoded size");
  img.rgba.assign(len, 0);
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

namespace {

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A PNG chunk: length, type, data, and the checksum of type and data.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, std::size_t len) {
  putBE32(out, static_cast<uint32_t>(len));
  std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (len) out.insert(out.end(), data, data + len);
  uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(len + 4));
  putBE32(out, static_cast<uint32_t>(crc));
}

// Un-premultiplies one row; true when the whole row is transparent.
bool straightRow(const uint8_t* in, uint8_t* out, int width) {
  bool clear = true;
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), amask = _mm_set1_epi32(static_cast<int>(0xff000000u));
  for (; x + 4 <= width; x += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * 4));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), zero);
      continue;
    }
    clear = false;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, amask), amask)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), v);
      continue;
    }
    unpremultiplyAlpha(in + x * 4, out + x * 4, 4);
  }
#endif
  for (; x < width; ++x) {
    const uint8_t* p = in + x * 4;
    if (p[0] | p[1] | p[2] | p[3]) clear = false;
    unpremultiplyAlpha(p, out + x * 4, 1);
  }
  return clear;
}

// out = cur - prev, bytewise (the PNG "up" filter).
void upFilter(const uint8_t* cur, const uint8_t* prev, uint8_t* out, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i))));
#endif
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(cur[i] - prev[i]);
}

// Writes deflate bits, first bit in the lowest bit of each byte.
struct BitWriter {
  std::vector<uint8_t>& out;
  uint32_t acc = 0;
  int bits = 0;
  void put(uint32_t value, int n) {  // value's low n bits, lowest first
    acc |= value << bits;
    bits += n;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  void code(uint32_t c, int n) {  // a Huffman code, highest bit first
    uint32_t r = 0;
    for (int i = 0; i < n; ++i) r |= ((c >> i) & 1u) << (n - 1 - i);
    put(r, n);
  }
  void align() {
    if (bits) put(0, 8 - bits);
  }
};

// A deflate block of `count` zero bytes in the fixed code: a literal zero, then copies of
// distance 1; then an empty stored block, so the stream is byte-aligned again for zlib.
void zeroRunBlock(std::vector<uint8_t>& out, std::size_t count) {
  BitWriter w{out};
  w.put(0, 1);  // not the last block
  w.put(1, 2);  // fixed Huffman codes
  auto literalZero = [&] { w.code(0x30, 8); };
  auto copy = [&](int len) {  // 3 <= len <= 258, distance 1
    static const int base[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59,
                               67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                4, 4, 4, 4, 5, 5, 5, 5, 0};
    int k = 28;
    while (base[k] > len) --k;
    int sym = 257 + k;
    if (sym < 280) w.code(static_cast<uint32_t>(sym - 256), 7);
    else w.code(static_cast<uint32_t>(0xc0 + sym - 280), 8);
    if (extra[k]) w.put(static_cast<uint32_t>(len - base[k]), extra[k]);
    w.code(0, 5);  // distance 1
  };
  literalZero();
  std::size_t left = count - 1;
  for (; left >= 258; left -= 258) copy(258);
  if (left >= 3) copy(static_cast<int>(left));
  else
    for (; left > 0; --left) literalZero();
  w.code(0, 7);  // end of block
  w.put(0, 1);   // stored block, not the last
  w.put(0, 2);
  w.align();
  out.push_back(0x00); out.push_back(0x00); out.push_back(0xff); out.push_back(0xff);
}

// Adler-32 of `count` more zero bytes.
uint32_t adlerZeros(uint32_t adler, std::size_t count) {
  uint32_t a = adler & 0xffff, b = adler >> 16;
  b = static_cast<uint32_t>((b + (count % 65521) * a) % 65521);
  return (b << 16) | a;
}

}  // namespace

std::vector<uint8_t> encodePng(const Image& image, std::string* reason) {
  auto setReason = [&](const std::string& r) {
    if (reason) *reason = r;
    return std::vector<uint8_t>{};
  };
  if (image.width <= 0 || image.height <= 0)
    return setReason("the picture is empty (" + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + ")");
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
  if (image.rgba.size() != rowBytes * image.height) return setReason("the picture's pixel buffer has the wrong size");

  // libspng reads our pictures; for writing we filter and compress the rows ourselves, because
  // its byte-at-a-time row filter alone takes longer than the whole of this on a frame.
  // Rows are stored with the "up" filter (the difference from the row above), which costs almost
  // nothing and with the fastest deflate levels shrinks smooth colours well. Wholly transparent
  // rows, most of a photo of the car, are written as one run of zeros without going through
  // deflate, which would scan every byte of them.
  std::vector<uint8_t> zdata;
  const std::size_t raw = (rowBytes + 1) * image.height;
  zdata.reserve(compressBound(static_cast<uLong>(raw)) + 64 + 16 * image.height);
  zdata.push_back(0x78);  // zlib header: deflate, 32 K window
  zdata.push_back(0x01);
  z_stream z{};
  if (deflateInit2(&z, 2, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return setReason("out of memory");
  uint32_t adler = 1;
  // Feeds bytes to deflate; a flush or finish goes on until deflate has written everything.
  auto run = [&](const uint8_t* data, std::size_t len, int flush) {
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = static_cast<uInt>(len);
    for (;;) {
      std::size_t at = zdata.size();
      std::size_t room = deflateBound(&z, static_cast<uLong>(z.avail_in)) + 4096;
      zdata.resize(at + room);
      z.next_out = zdata.data() + at;
      z.avail_out = static_cast<uInt>(room);
      int rc = deflate(&z, flush);
      zdata.resize(at + (room - z.avail_out));
      if (rc == Z_STREAM_END) return true;
      if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
      // Output space left over means deflate is done with this call.
      if (z.avail_out > 0 && z.avail_in == 0 && flush != Z_FINISH) return true;
    }
  };

  std::vector<uint8_t> prev(rowBytes, 0), cur(rowBytes), filtered(rowBytes + 1);
  filtered[0] = 2;  // "up"
  std::size_t zeroRun = 0;  // transparent bytes waiting to be written
  bool ok = true;
  auto flushZeros = [&] {
    if (!zeroRun) return;
    ok = ok && run(nullptr, 0, Z_FULL_FLUSH);  // deflate refers to nothing before this point
    zeroRunBlock(zdata, zeroRun);
    adler = adlerZeros(adler, zeroRun);
    zeroRun = 0;
  };
  for (int y = 0; y < image.height && ok; ++y) {
    bool clear = straightRow(image.row(y), cur.data(), image.width);
    if (clear) {
      zeroRun += rowBytes + 1;  // filter "none" and zeros
    } else {
      flushZeros();
      upFilter(cur.data(), prev.data(), filtered.data() + 1, rowBytes);
      adler = static_cast<uint32_t>(adler32(adler, filtered.data(), static_cast<uInt>(filtered.size())));
      ok = ok && run(filtered.data(), filtered.size(), Z_NO_FLUSH);
    }
    std::swap(prev, cur);
  }
  flushZeros();
  ok = ok && run(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  if (!ok) return setReason("compression failed");
  putBE32(zdata, adler);

  std::vector<uint8_t> out;
  out.reserve(zdata.size() + 64);
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.insert(out.end(), signature, signature + 8);
  uint8_t ihdr[13] = {};
  for (int i = 0; i < 4; ++i) {
    ihdr[i] = static_cast<uint8_t>(static_cast<uint32_t>(image.width) >> (24 - 8 * i));
    ihdr[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(image.height) >> (24 - 8 * i));
  }
  ihdr[8] = 8;  // bits per channel
  ihdr[9] = 6;  // RGBA
  putChunk(out, "IHDR", ihdr, sizeof ihdr);
  putChunk(out, "IDAT", zdata.data(), zdata.size());
  putChunk(out, "IEND", nullptr, 0);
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
