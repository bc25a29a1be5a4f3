// icon_crop: makes the desktop icon from a screenshot of the program.
// Usage: icon_crop SHOT.png ICON.png SIZE
// Takes the square around the drawn part of the picture (every pixel that differs from
// the top-left one, the background), with a small margin, and scales it to SIZE x SIZE
// by averaging the area each icon pixel covers. The background becomes transparent:
// an icon pixel's opacity is the share of drawn pixels under it, its colour their
// average. The screenshot must have square pixels (a 640 x 480 mode).
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool read_rgb(const char* path, Image& out) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) {
    std::fprintf(stderr, "icon_crop: %s: %s\n", path, png.message);
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "icon_crop: %s: %s\n", path, png.message);
    return false;
  }
  return true;
}

// The source pixels an output pixel covers along one axis, with the share of each.
struct Tap {
  int index;
  double weight;
};
std::vector<Tap> taps(double from, double to) {
  std::vector<Tap> t;
  for (int i = static_cast<int>(std::floor(from)); i < to; ++i) {
    const double w = std::min<double>(i + 1, to) - std::max<double>(i, from);
    if (w > 0) t.push_back({i, w});
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  int size = 0;
  const std::string_view size_arg = argc == 4 ? argv[3] : "";
  const auto [end, ec] = std::from_chars(size_arg.data(), size_arg.data() + size_arg.size(), size);
  if (argc != 4 || ec != std::errc() || end != size_arg.data() + size_arg.size() || size < 1 ||
      size > 1024) {
    std::fprintf(stderr, "usage: icon_crop SHOT.png ICON.png SIZE (1 to 1024)\n");
    return 2;
  }
  Image shot;
  if (!read_rgb(argv[1], shot)) return 1;

  const Rgb background = shot.at(0, 0);
  int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (!(shot.at(x, y) == background)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) {
    std::fprintf(stderr, "icon_crop: %s: nothing is drawn\n", argv[1]);
    return 1;
  }

  // A square a sixteenth wider than the drawing on each side; outside the screenshot
  // counts as background.
  const double side = std::max(x1 - x0 + 1, y1 - y0 + 1) * (1.0 + 2.0 / 16.0);
  const double left = (x0 + x1 + 1) / 2.0 - side / 2.0, top = (y0 + y1 + 1) / 2.0 - side / 2.0;
  const double step = side / size;

  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int oy = 0; oy < size; ++oy) {
    const std::vector<Tap> ty = taps(top + oy * step, top + (oy + 1) * step);
    for (int ox = 0; ox < size; ++ox) {
      const std::vector<Tap> tx = taps(left + ox * step, left + (ox + 1) * step);
      double cover = 0, r = 0, g = 0, b = 0;
      for (const Tap& v : ty)
        for (const Tap& u : tx) {
          if (u.index < 0 || u.index >= shot.width || v.index < 0 || v.index >= shot.height)
            continue;
          const Rgb p = shot.at(u.index, v.index);
          if (p == background) continue;
          const double w = u.weight * v.weight;
          cover += w, r += w * p.r, g += w * p.g, b += w * p.b;
        }
      uint8_t* out = &rgba[(static_cast<size_t>(oy) * size + ox) * 4];
      if (cover > 0) {
        out[0] = static_cast<uint8_t>(std::lround(r / cover));
        out[1] = static_cast<uint8_t>(std::lround(g / cover));
        out[2] = static_cast<uint8_t>(std::lround(b / cover));
        out[3] = static_cast<uint8_t>(std::lround(255 * std::min(1.0, cover / (step * step))));
      }
    }
  }

  png_image icon{};
  icon.version = PNG_IMAGE_VERSION;
  icon.width = static_cast<png_uint_32>(size);
  icon.height = static_cast<png_uint_32>(size);
  icon.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&icon, argv[2], 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "icon_crop: %s: %s\n", argv[2], icon.message);
    return 1;
  }
  return 0;
}
