#include "engine/media/image_codec.h"

#include <spng.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "engine/core/log.h"
#include "engine/platform/file_service.h"

namespace eng {
namespace {

// A PNG file larger than this is not one of ours (the largest picture we accept, stored raw, is
// about 256 MB).
constexpr std::size_t kMaxFileBytes = std::size_t(300) << 20;

// Deflate turns one byte into at most 1032 (a run of 258-byte copies in two bits each): a file
// whose header declares more rows than its bytes can hold is refused before anything is allocated.
constexpr unsigned long long kMaxInflateRatio = 1032;

struct SpngFree {
  void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
using SpngPtr = std::unique_ptr<spng_ctx, SpngFree>;

inline uint8_t mulDiv255(unsigned c, unsigned a) {
  unsigned t = c * a + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// A load's failure: logged, or handed back in *quiet (for a caller on another thread).
std::optional<Image> fail(std::string* quiet, const std::string& name, const std::string& reason) {
  if (quiet) *quiet = reason;
  else log::error("cannot load picture " + name + ": " + reason);
  return std::nullopt;
}

// What a libspng failure while reading means for the person reading the message.
std::string decodeFailure(int e) {
  switch (e) {
    case SPNG_ECHUNK_CRC:
    case SPNG_EIDAT_STREAM:
    case SPNG_EZLIB:
      return std::string("the picture data is damaged (") + spng_strerror(e) + "; a checksum or the compressed data is wrong)";
    case SPNG_IO_EOF:
    case SPNG_EOF:
    case SPNG_EIDAT_TOO_SHORT:
      return std::string("the file is cut short (too few rows; ") + spng_strerror(e) + ")";
    case SPNG_EMEM: return "out of memory";
    default: return std::string("the picture data is damaged (") + spng_strerror(e) + ")";
  }
}

// The bytes per row of the file's own pixel format, with the filter byte.
unsigned long long fileRowBytes(const spng_ihdr& h) {
  unsigned channels = h.color_type == SPNG_COLOR_TYPE_TRUECOLOR         ? 3
                      : h.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4
                      : h.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                                                                        : 1;
  return 1 + (static_cast<unsigned long long>(h.width) * channels * h.bit_depth + 7) / 8;
}

}  // namespace

namespace {
void premultiplyPixels(uint8_t* p, std::size_t pixels) {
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
}  // namespace

void premultiplyAlpha(uint8_t* p, std::size_t pixels) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Our art is mostly wholly opaque or wholly clear: four such pixels at a time are kept as they
  // are or cleared without looking at each.
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u)), zero = _mm_setzero_si128();
  for (; i + 4 <= pixels; i += 4) {
    auto* at = reinterpret_cast<__m128i*>(p + i * 4);
    __m128i a = _mm_and_si128(_mm_loadu_si128(at), alpha);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xffff) continue;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) {
      _mm_storeu_si128(at, zero);
      continue;
    }
    premultiplyPixels(p + i * 4, 4);
  }
#endif
  premultiplyPixels(p + i * 4, pixels - i);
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

// ------------------------------------------------------------------------------ reading

// One PNG on its way from bytes to premultiplied pixels: the header checked before anything is
// allocated, then the rows decoded in order, as many at a time as the caller wants.
struct PngReader::Decode {
  SpngPtr ctx;
  spng_ihdr ihdr{};
  Image img;
  int nextRow = 0;
  bool progressive = false;  // row by row (an interlaced picture is decoded in one go)

  // Checks the header and sets the pixels aside; a refusal is nullopt with the reason in *reason
  // (empty when admit said no).
  static std::unique_ptr<Decode> open(const void* data, std::size_t size, const PictureAdmission& admit,
                                      bool byRows, std::string& reason) {
    auto no = [&](const std::string& why) -> std::unique_ptr<Decode> {
      reason = why;
      return nullptr;
    };
    if (size == 0) return no("the file is empty");
    auto d = std::make_unique<Decode>();
    // The chunk checksums still catch damaged data; the second checksum inside the compressed
    // stream costs a millisecond on a large picture and adds nothing.
    d->ctx.reset(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
    spng_ctx* ctx = d->ctx.get();
    if (!ctx) return no("out of memory");
    spng_set_image_limits(ctx, kMaxImageSide, kMaxImageSide);
    spng_set_chunk_limits(ctx, 1u << 24, 1u << 26);
    if (int e = spng_set_png_buffer(ctx, data, size)) return no(spng_strerror(e));

    // The header alone decides whether the picture is acceptable; nothing is allocated before.
    spng_ihdr& ihdr = d->ihdr;
    if (int e = spng_get_ihdr(ctx, &ihdr)) {
      if (e == SPNG_EWIDTH || e == SPNG_EHEIGHT || e == SPNG_EUSER_WIDTH || e == SPNG_EUSER_HEIGHT)
        return no("the picture is larger than " + std::to_string(kMaxImageSide) +
                  " pixels a side or its header is damaged");
      if (e == SPNG_ECHUNK_CRC) return no("the header is damaged (its checksum does not match)");
      if (e == SPNG_EOF) return no("the file is cut short (damaged or incomplete)");
      return no(std::string("not a readable PNG (") + spng_strerror(e) + ")");
    }
    const std::string shape = std::to_string(ihdr.width) + " x " + std::to_string(ihdr.height) + " pixels";
    if (ihdr.width == 0 || ihdr.height == 0 || ihdr.width > kMaxImageSide || ihdr.height > kMaxImageSide)
      return no("a picture of " + shape + " is refused (at most " + std::to_string(kMaxImageSide) + " a side)");
    long long pixels = static_cast<long long>(ihdr.width) * ihdr.height;
    if (pixels > kMaxImagePixels)
      return no("a picture of " + shape + " is refused (at most " + std::to_string(kMaxImagePixels / 1000000) +
                " megapixels)");
    if (fileRowBytes(ihdr) * ihdr.height > static_cast<unsigned long long>(size) * kMaxInflateRatio)
      return no("the picture data is damaged (too few rows: " + std::to_string(size) + " bytes cannot hold " + shape +
                ")");

    if (admit && !admit(PictureSize{ihdr.width, ihdr.height})) return no("");
    std::size_t len = 0;
    if (int e = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &len)) return no(spng_strerror(e));
    if (len != static_cast<std::size_t>(pixels) * 4) return no("unexpected decoded size");
    try {
      d->img.rgba.resize(len);
    } catch (const std::bad_alloc&) {
      return no("out of memory for a picture of " + shape);
    }
    d->img.width = static_cast<int>(ihdr.width);
    d->img.height = static_cast<int>(ihdr.height);
    d->progressive = byRows && ihdr.interlace_method == SPNG_INTERLACE_NONE;
    if (d->progressive) {
      if (int e = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
        return no(decodeFailure(e));
    }
    return d;
  }

  // Decodes rows until more() says stop (it is asked after each row); true once every row is in.
  // A failure is true with the reason in `reason`.
  bool rows(const std::function<bool()>& more, std::string& reason) {
    const std::size_t rowBytes = static_cast<std::size_t>(img.width) * 4;
    if (!progressive) {
      if (int e = spng_decode_image(ctx.get(), img.rgba.data(), img.rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) {
        reason = decodeFailure(e);
        return true;
      }
      premultiplyAlpha(img.rgba.data(), img.rgba.size() / 4);
      nextRow = img.height;
      return true;
    }
    while (nextRow < img.height) {
      int e = spng_decode_row(ctx.get(), img.row(nextRow), rowBytes);
      if (e != 0 && e != SPNG_EOI) {
        reason = decodeFailure(e);
        return true;
      }
      premultiplyAlpha(img.row(nextRow), static_cast<std::size_t>(img.width));
      ++nextRow;
      if (e == SPNG_EOI && nextRow < img.height) {
        reason = decodeFailure(SPNG_EIDAT_TOO_SHORT);
        return true;
      }
      if (nextRow < img.height && !more()) return false;
    }
    return true;
  }
};

namespace {

std::optional<Image> decodePng(const void* data, std::size_t size, const std::string& name,
                               const PictureAdmission& admit, std::string* quiet) {
  std::string reason;
  auto d = PngReader::Decode::open(data, size, admit, false, reason);
  if (!d) {
    if (reason.empty()) return std::nullopt;  // admit said no, and why
    return fail(quiet, name, reason);
  }
  d->rows([] { return true; }, reason);
  if (!reason.empty()) return fail(quiet, name, reason);
  return std::move(d->img);
}

}  // namespace

PngReader::PngReader(std::string path) : path_(std::move(path)) {}
PngReader::~PngReader() = default;
PngReader::PngReader(PngReader&&) noexcept = default;
PngReader& PngReader::operator=(PngReader&&) noexcept = default;

bool PngReader::step(const std::function<bool()>& more) {
  if (done_) return true;
  auto finish = [&](const std::string& why) {
    reason_ = why;
    decode_.reset();
    bytes_.clear();
    done_ = true;
    return true;
  };
  try {
    if (!decode_) {
      FileError error;
      auto bytes = files().read(path_, kMaxFileBytes, &error);
      if (!bytes) return finish(error.reason);
      bytes_ = std::move(*bytes);
      std::string why;
      decode_ = Decode::open(bytes_.data(), bytes_.size(), {}, true, why);
      if (!decode_) return finish(why);
      if (!more()) return false;
    }
    std::string why;
    if (!decode_->rows(more, why)) return false;
    if (!why.empty()) {
      // Damaged data: the message is the one a decode in one go gives (libspng may name the same
      // fault otherwise row by row).
      std::string whole;
      decodePng(bytes_.data(), bytes_.size(), path_, {}, &whole);
      return finish(whole.empty() ? why : whole);
    }
    picture_ = std::move(decode_->img);
  } catch (const std::bad_alloc&) {
    return finish("out of memory");
  }
  return finish("");
}

std::optional<Image> loadPngFromMemory(const void* data, std::size_t size, const std::string& name,
                                       const PictureAdmission& admit) {
  return decodePng(data, size, name, admit, nullptr);
}

std::optional<Image> readPng(const std::string& path, std::string* reason, const PictureAdmission& admit) {
  FileError error;
  auto bytes = files().read(path, kMaxFileBytes, &error);
  if (!bytes) return fail(reason, path, error.reason);
  return decodePng(bytes->data(), bytes->size(), path, admit, reason);
}

std::optional<Image> loadPng(const std::string& path, const PictureAdmission& admit) {
  FileError error;
  auto bytes = files().read(path, kMaxFileBytes, &error);
  if (!bytes) return fail(nullptr, path, error.reason);
  return decodePng(bytes->data(), bytes->size(), path, admit, nullptr);
}

std::vector<uint8_t> encodePng(const Image& image, std::string* reason, bool withAlpha) {
  auto setReason = [&](const std::string& r) {
    if (reason) *reason = r;
    return std::vector<uint8_t>{};
  };
  if (image.width <= 0 || image.height <= 0)
    return setReason("the picture is empty (" + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + ")");
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  if (image.rgba.size() != pixels * 4) return setReason("the picture's pixel buffer has the wrong size");

  try {
    std::vector<uint8_t> straight;
    if (withAlpha) {
      straight.resize(image.rgba.size());
      unpremultiplyAlpha(image.rgba.data(), straight.data(), pixels);
    } else {
      straight.resize(pixels * 3);
      for (std::size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) straight[i * 3 + c] = image.rgba[i * 4 + c];
    }

    // The fastest compression, and every row stored as its difference from the row above (the
    // cheapest filter there is): the pictures we save are mostly transparent or smooth colour,
    // which this shrinks to half of unfiltered rows at almost no cost, and a save happens while the
    // game waits for it.
    SpngPtr ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return setReason("out of memory");
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(image.width);
    ihdr.height = static_cast<uint32_t>(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = withAlpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    if (int e = spng_set_ihdr(ctx.get(), &ihdr)) return setReason(spng_strerror(e));
    if (int e = spng_encode_image(ctx.get(), straight.data(), straight.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE))
      return setReason(std::string("encoding failed: ") + spng_strerror(e));
    std::size_t len = 0;
    int e = 0;
    std::unique_ptr<uint8_t, decltype(&std::free)> png(static_cast<uint8_t*>(spng_get_png_buffer(ctx.get(), &len, &e)),
                                                       &std::free);
    if (!png) return setReason(std::string("encoding failed: ") + spng_strerror(e));
    return std::vector<uint8_t>(png.get(), png.get() + len);
  } catch (const std::bad_alloc&) {
    return setReason("out of memory");
  }
}

std::string writePngFile(const Image& image, const std::string& path) {
  std::string reason;
  std::vector<uint8_t> bytes = encodePng(image, &reason);
  if (bytes.empty() || !files().writeAtomic(path, std::span<const uint8_t>(bytes), &reason))
    return reason.empty() ? std::string("unknown failure") : reason;
  return {};
}

void reportPngSaveFailure(const std::string& path, const std::string& reason) {
  log::error("cannot save picture " + path + ": " + reason);
}

bool savePng(const Image& image, const std::string& path) {
  std::string reason = writePngFile(image, path);
  if (!reason.empty()) reportPngSaveFailure(path, reason);
  return reason.empty();
}

}  // namespace eng
