// libFuzzer target: a picture encoded as PNG and decoded again is the same picture. The input
// gives the size and the pixels (made premultiplied: no colour above its alpha, as every picture
// in memory is). Checks: encoding never fails on such a picture, and decoding gives back every
// pixel exactly (straight alpha in the file, rounded to nearest both ways, loses nothing).

#include <cstddef>
#include <cstdint>

#include "engine/media/image_codec.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  fuzz::Input in(data, size);
  int w = 1 + in.below(96), h = 1 + in.below(96);
  eng::Image img(w, h);
  std::size_t pixels = in.left() / 4;
  if (pixels == 0) return 0;
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    std::size_t from = (i / 4) % pixels;  // the input's pixels, repeated to fill the picture
    const uint8_t* p = data + (size - pixels * 4) + from * 4;
    uint8_t a = p[3];
    for (int c = 0; c < 3; ++c) img.rgba[i + c] = a == 0 ? 0 : static_cast<uint8_t>(p[c] % (a + 1u));
    img.rgba[i + 3] = a;
  }
  std::string why;
  std::vector<uint8_t> png = eng::encodePng(img, &why);
  FUZZ_CHECK(!png.empty());
  auto back = eng::loadPngFromMemory(png.data(), png.size(), "round trip");
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(back->width == w && back->height == h);
  FUZZ_CHECK(back->rgba == img.rgba);
  return 0;
}
