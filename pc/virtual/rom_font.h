// The ROM character sets (8x8, 8x14, 8x16) in code page 437 order, read at start-up
// from the Debian console fonts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pcv {

class RomFonts {
 public:
  // Throws std::runtime_error naming the package when a font cannot be read.
  void load(const std::string& dir);
  // Glyph rows of character c (height 8, 14 or 16), one byte per row, bit 7 leftmost.
  const uint8_t* glyph(int height, uint8_t c) const;

 private:
  std::array<uint8_t, 256 * 8> f8_{};
  std::array<uint8_t, 256 * 14> f14_{};
  std::array<uint8_t, 256 * 16> f16_{};
};

}  // namespace pcv
