// Text-mode rendering shared by every adapter: character cells (character, attribute)
// drawn with a ROM font, 16 colours (or monochrome attributes), blinking and cursor.
#pragma once

#include <array>
#include <cstdint>

#include "pc/virtual/bios/rom_font.h"
#include "pc/virtual/render/frame.h"

namespace pcv {

struct TextScreen {
  int columns = 80;
  int rows = 25;
  int cell_width = 8;    // 8, or 9 on the MDA/Hercules/EGA-mono/VGA text (column 9 rule)
  int cell_height = 16;  // scan lines per row; the font used is the nearest of 8/14/16
  // Reads the (character, attribute) word of cell i: character low byte.
  const void* ctx = nullptr;
  uint16_t (*cell)(const void* ctx, int index) = nullptr;
  std::array<uint32_t, 16> palette{};  // attribute colour index to RGBA
  bool mono = false;                   // MDA attribute rules (underline, intensity)
  bool blink_enabled = true;           // attribute bit 7 blinks (else bright background)
  bool blink_phase_on = true;          // current phase of the blink clock
  int cursor_index = -1;               // cell of the cursor, -1 = none shown
  int cursor_start = 14, cursor_end = 15;  // scan lines of the cursor within a cell
  bool cursor_phase_on = true;
};

// Cells of plain text memory (the CGA's and the monochrome cards'): character, then
// attribute, from byte `start` on, wrapping inside the `mask + 1` bytes at `base`.
struct LinearTextMemory {
  const uint8_t* vram;
  uint32_t base;
  uint32_t mask;
  uint32_t start;

  static uint16_t cell(const void* ctx, int index) {
    const auto& v = *static_cast<const LinearTextMemory*>(ctx);
    const uint32_t at = (v.start + 2u * static_cast<uint32_t>(index)) & v.mask;
    return static_cast<uint16_t>(v.vram[v.base + at] | (v.vram[v.base + ((at + 1) & v.mask)] << 8));
  }
};

// The screen into `out`, or only the pixel rows `rows` of it: then the other rows of
// `out` stay as they are, unless `out` is not of the screen's size (it is rendered
// whole). Returns the rows drawn; `out.blinking` gets the rows the cursor and the
// blinking characters lie in.
RowSpan render_text(const TextScreen& t, const RomFonts& fonts, Frame& out, RowSpan rows = {});

}  // namespace pcv
