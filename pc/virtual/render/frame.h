// A rendered screen: RGBA pixels at the displayed geometry, with the pixel aspect the
// monitor shows them at (for scaling in the window and the PNG pHYs chunk).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pcv {

// Pixel rows [top, bottom) of a picture; by default all of them.
struct RowSpan {
  int top = 0;
  int bottom = INT_MAX;
  bool empty() const { return bottom <= top; }
  bool operator==(const RowSpan&) const = default;
};

struct Frame {
  int width = 0;
  int height = 0;
  // Width : height of one pixel on the monitor (4:3 screen / pixel grid); 1.0 = square.
  double pixel_aspect = 1.0;
  std::vector<uint32_t> pixels;  // row-major, 0xAARRGGBB
  // The rows whose pixels follow the blink clock (a text cursor, blinking characters),
  // as the last render found them; outside them the picture changes only with video
  // memory, the video ports and the mouse cursor. Empty in graphics modes.
  RowSpan blinking{0, 0};

  void resize(int w, int h) {
    width = w;
    height = h;
    blinking = {0, 0};
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u);
  }
  // Sized for a picture that fills a 4:3 monitor, whatever its pixel grid.
  void resize_for_monitor(int w, int h) {
    resize(w, h);
    fill_monitor();
  }
  void fill_monitor() { pixel_aspect = (4.0 / 3.0) / (static_cast<double>(width) / height); }
  // Holds a picture of this size, so that a render of some rows may draw into it.
  bool fits(int w, int h) const {
    return width == w && height == h && pixels.size() == static_cast<size_t>(w) * static_cast<size_t>(h);
  }
  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

constexpr uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

}  // namespace pcv
