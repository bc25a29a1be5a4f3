// The program's own icon for its window: the picture the desktop entry shows, made at
// build time from a headless run of the program and carried in the executable, which
// hands it over before it runs (host/main.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

struct Icon {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows from the top
};

// The window's icon from now on: `size` bytes of PNG at `png`, which stay valid for the
// process's life. Without one the window has none.
void set_window_icon(const uint8_t* png, std::size_t size);

// The icon set, decoded; empty when there is none or it is no PNG of an icon's size.
Icon window_icon();

// The icon the executable carries (a file the build makes).
extern const uint8_t kWindowIconPng[];
extern const std::size_t kWindowIconPng_size;

}  // namespace host
