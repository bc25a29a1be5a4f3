// A rendered screen: RGBA pixels at the displayed geometry, with the pixel aspect the
// monitor shows them at (for scaling in the window and the PNG pHYs chunk).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pcv {

struct Frame {
  int width = 0;
  int height = 0;
  // Width : height of one pixel on the monitor (4:3 screen / pixel grid); 1.0 = square.
  double pixel_aspect = 1.0;
  std::vector<uint32_t> pixels;  // row-major, 0xAARRGGBB

  void resize(int w, int h) {
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u);
  }
  // Sized for a picture that fills a 4:3 monitor, whatever its pixel grid.
  void resize_for_monitor(int w, int h) {
    resize(w, h);
    pixel_aspect = (4.0 / 3.0) / (static_cast<double>(w) / h);
  }
  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

constexpr uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

}  // namespace pcv
