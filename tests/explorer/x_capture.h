// The pixels an X server shows, read back from it: what a user of the window sees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace explorertest {

struct Capture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row-major
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int count(uint32_t rgb) const {
    int n = 0;
    for (uint32_t p : pixels) n += p == rgb;
    return n;
  }
};

// The root window's pixels from (x, y), w x h, on `display`; empty when it cannot be read.
Capture capture_screen(const std::string& display, int x, int y, int w, int h);

// Whether the pointer shows over the screen at all: the X server's current cursor has
// a visible pixel. False too when it cannot be asked.
bool pointer_visible(const std::string& display);

// Whether a window manager runs on `display` (it says so on the root window).
bool window_manager_running(const std::string& display);

}  // namespace explorertest
