#pragma once
// PNG pictures in and out. In memory a picture is premultiplied RGBA8, row 0 at the top; in a file
// it is straight (not premultiplied) alpha, as every other program expects.
//
// PNG through libspng, both ways. Loading refuses pictures larger than kMaxImageSide pixels a side
// or kMaxImagePixels in all, and pictures whose file is too small to hold the rows its header
// declares, reading only the header first, so a damaged or hostile file cannot make us allocate
// gigabytes. Every failure (out of memory too) logs one message naming the file and gives nullopt.
//
// Saving writes a temporary file next to the target, flushes it to disk and renames it into place,
// so a reader sees either the old file whole or the new one whole, never half a file.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // premultiplied RGBA8, width * height * 4 bytes, top row first

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* row(int y) { return rgba.data() + static_cast<std::size_t>(y) * width * 4; }
  const uint8_t* row(int y) const { return rgba.data() + static_cast<std::size_t>(y) * width * 4; }
  // The pixel at column x of row y (row 0 at the top), premultiplied.
  struct Pixel { uint8_t r, g, b, a; bool operator==(const Pixel&) const = default; };
  Pixel at(int x, int y) const {
    const uint8_t* p = row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

constexpr int kMaxImageSide = 8192;
constexpr long long kMaxImagePixels = 64LL * 1000 * 1000;

// The size a picture will take in memory, known from its header before anything is decoded.
struct PictureSize {
  long long width = 0, height = 0;
  long long bytes() const { return width * height * 4; }
};
// Asked once a picture's header has passed every check and before its pixels are set aside:
// false stops the load (whoever says no also says why, in one message).
using PictureAdmission = std::function<bool(const PictureSize&)>;

// Loads a PNG file through the file service; messages name the path.
std::optional<Image> loadPng(const std::string& path, const PictureAdmission& admit = {});
// Decodes a PNG held in memory; `name` names it in messages.
std::optional<Image> loadPngFromMemory(const void* data, std::size_t size, const std::string& name,
                                       const PictureAdmission& admit = {});

// loadPng without the message, safe on any thread: on failure nullopt and *reason says why (left
// empty when admit said no).
std::optional<Image> readPng(const std::string& path, std::string* reason, const PictureAdmission& admit = {});

// readPng a few rows at a time, for a thread that must keep its frames short (the browser's,
// which has no other): step() reads the file, then decodes rows while more() says yes (asked
// after each row); it returns true once the picture is whole or refused, as readPng would.
//
//   PngReader r(path);
//   while (!r.step([&] { return clock::now() < deadline; })) ... next frame ...
//   if (r.picture()) use(*r.picture()); else report(r.reason());
class PngReader {
 public:
  explicit PngReader(std::string path);
  ~PngReader();
  PngReader(PngReader&&) noexcept;
  PngReader& operator=(PngReader&&) noexcept;

  bool step(const std::function<bool()>& more);
  const std::string& path() const { return path_; }
  bool done() const { return done_; }
  // Once done: the picture, or nullopt with the reason (as readPng gives it).
  std::optional<Image>& picture() { return picture_; }
  const std::string& reason() const { return reason_; }

  struct Decode;

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
  std::unique_ptr<Decode> decode_;
  std::optional<Image> picture_;
  std::string reason_;
  bool done_ = false;
};

// Encodes straight-alpha PNG bytes (no file); empty on failure, with the reason in *reason. Without
// alpha the file has no alpha channel at all (RGB): each pixel's colour as it stands, that is over
// black, which is exact for an opaque picture.
std::vector<uint8_t> encodePng(const Image& image, std::string* reason = nullptr, bool withAlpha = true);
// Saves as PNG (straight alpha in the file) through a temporary file and a rename. On failure logs
// one message with the path and the reason, returns false, and any old file stays as it was.
bool savePng(const Image& image, const std::string& path);
// savePng without the message, safe on any thread: "" when written, else the reason, which
// reportPngSaveFailure then logs as savePng does.
std::string writePngFile(const Image& image, const std::string& path);
void reportPngSaveFailure(const std::string& path, const std::string& reason);

// Premultiplies straight RGBA8 pixels in place, and the reverse.
void premultiplyAlpha(uint8_t* rgba, std::size_t pixels);
void unpremultiplyAlpha(const uint8_t* premultiplied, uint8_t* straight, std::size_t pixels);

}  // namespace eng
