// The ROM character sets (8x8, 8x14, 8x16) in code page 437 order, read at start-up
// from the Debian console fonts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pcv {

class RomFonts {
 public:
  // The three font files read from the font directory, 8, 14 and 16 lines high.
  static constexpr const char* kFile8 = "Lat15-VGA8.psf.gz";
  static constexpr const char* kFile14 = "Lat15-VGA14.psf.gz";
  static constexpr const char* kFile16 = "Lat15-VGA16.psf.gz";

  // Reads the three fonts (PSF1 or PSF2, gzip-compressed or plain) and places their
  // glyphs at code page 437 positions through the fonts' Unicode tables. A character
  // a font lacks gets a close substitute, else the font's replacement glyph, else a
  // blank. Throws std::runtime_error naming the file and the package when a font is
  // missing or unreadable; the glyphs are then left as they were.
  void load(const std::string& dir);

  // Glyph rows of character c, one byte per row, bit 7 leftmost. Height 8, 14 or 16;
  // another height gets the nearest of the three (up to 10: 8, up to 14: 14, else 16).
  const uint8_t* glyph(int height, uint8_t c) const;

 private:
  std::array<uint8_t, 256 * 8> f8_{};
  std::array<uint8_t, 256 * 14> f14_{};
  std::array<uint8_t, 256 * 16> f16_{};
};

// The Unicode code point of code page 437 character c (0 for the NUL character).
uint16_t cp437_to_unicode(uint8_t c);

}  // namespace pcv
