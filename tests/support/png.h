// Reading back the PNG files the program writes.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/files.h"

namespace testsupport {

inline constexpr uint32_t kBlack = 0x000000, kCyan = 0x00AAAA;

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;       // row-major, 3 bytes a pixel
  uint32_t ppu_x = 0, ppu_y = 0;  // pHYs
  int unit = -1;
  bool operator==(const Png&) const = default;

  uint32_t at(int x, int y) const {  // 0xRRGGBB
    const size_t i = 3 * (static_cast<size_t>(y) * width + x);
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
  int count(uint32_t colour) const {  // pixels of 0xRRGGBB
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      n += ((uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]) == colour;
    return n;
  }
};

// Decodes a PNG file as RGB; nothing when it is missing or no readable PNG.
inline std::optional<Png> try_read_png(const std::string& path) {
  Png p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return std::nullopt;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  // The pHYs chunk, found by walking the chunks.
  const std::string d = read_file(path);
  auto be32 = [&](size_t i) {
    return (uint32_t{static_cast<uint8_t>(d[i])} << 24) | (uint32_t{static_cast<uint8_t>(d[i + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(d[i + 2])} << 8) | uint32_t{static_cast<uint8_t>(d[i + 3])};
  };
  for (size_t i = 8; i + 8 <= d.size();) {
    const uint32_t n = be32(i);
    if (d.compare(i + 4, 4, "pHYs") == 0 && n == 9 && i + 17 <= d.size()) {
      p.ppu_x = be32(i + 8);
      p.ppu_y = be32(i + 12);
      p.unit = static_cast<uint8_t>(d[i + 16]);
    }
    i += 12 + size_t{n};
  }
  return p;
}

// The same, for a file the test expects: one that is missing or unreadable fails the
// test with its path (and reads as an empty picture), never passes as a 0 x 0 one.
inline Png read_png(const std::string& path) {
  std::optional<Png> p = try_read_png(path);
  if (!p) {
    ADD_FAILURE() << "no readable PNG file at " << path;
    return Png{};
  }
  return *std::move(p);
}

}  // namespace testsupport
