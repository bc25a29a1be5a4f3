/*
 * Keeps a pointer to PNG bytes held elsewhere and decodes them afresh with libpng at each request.
 */
#include "host/window_icon.h"

#include <png.h>

#include <atomic>

namespace host {

namespace {

std::atomic<const uint8_t*> icon_png{nullptr};
std::atomic<std::size_t> icon_size{0};

}  // namespace

void set_window_icon(const uint8_t* png, std::size_t size) {
  // Size before pointer: a reader that finds the pointer set finds its size too.
  icon_size = size;
  icon_png = png;
}

Icon window_icon() {
  const uint8_t* png = icon_png;
  if (png == nullptr) return {};
  Icon icon;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png, icon_size)) return {};
  image.format = PNG_FORMAT_RGBA;
  // An icon is small: anything else is no icon of ours.
  if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
    // The finishing read would free libpng's state; this return comes before it.
    png_image_free(&image);
    return {};
  }
  // Depends on the format set above: 48 x 48 in RGBA takes 9216 bytes.
  icon.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr)) return {};
  icon.width = static_cast<int>(image.width);
  icon.height = static_cast<int>(image.height);
  return icon;
}

}  // namespace host
