#include "pc/virtual/render/text_render.h"

#include <algorithm>

namespace pcv {

namespace {

// The ROM font nearest to the cell height (the fonts' own rule); rows past the glyph
// stay blank, rows past the cell are cut.
int font_height(int cell_height) { return cell_height <= 10 ? 8 : cell_height <= 14 ? 14 : 16; }

struct CellLook {
  uint32_t fg;
  uint32_t bg;
  bool underline;
};

// Monochrome attribute rules: foreground 0 with background 7 is reverse video,
// foreground 0 otherwise shows nothing, foreground 1 is underlined; bit 3 intensifies
// the foreground. Only black (palette 0), normal (7) and intense (15) are shown.
CellLook mono_look(const TextScreen& t, uint8_t attr) {
  const int fg = attr & 7;
  const int bg = (attr >> 4) & 7;
  const bool bright_bg = !t.blink_enabled && (attr & 0x80);
  if (fg == 0) {
    if (bg == 7) return {t.palette[0], t.palette[bright_bg ? 15 : 7], false};
    return {t.palette[0], t.palette[0], false};
  }
  return {t.palette[(attr & 8) ? 15 : 7], t.palette[0], fg == 1};
}

CellLook colour_look(const TextScreen& t, uint8_t attr) {
  const int bg = (attr >> 4) & (t.blink_enabled ? 7 : 15);
  return {t.palette[attr & 15], t.palette[bg], false};
}

bool cursor_line(const TextScreen& t, int line) {
  // A start past the end wraps through the bottom of the cell, as the 6845 does.
  if (t.cursor_start <= t.cursor_end) return line >= t.cursor_start && line <= t.cursor_end;
  return line >= t.cursor_start || line <= t.cursor_end;
}

}  // namespace

// The frame is sized to the cell grid, with the pixel aspect of a 4:3 monitor.
RowSpan render_text(const TextScreen& t, const RomFonts& fonts, Frame& out, RowSpan rows) {
  const int width = t.columns * t.cell_width;
  const int height = t.rows * t.cell_height;
  if (width <= 0 || height <= 0 || t.cell == nullptr) {
    out.resize(0, 0);
    return {0, 0};
  }
  if (out.fits(width, height)) {
    out.fill_monitor();
  } else {
    out.resize_for_monitor(width, height);
    rows = {};
  }
  const int y0 = std::max(rows.top, 0), y1 = std::min(rows.bottom, height);

  // The rows that change with the blink clock: the cursor's, and those with blinking
  // characters.
  RowSpan blinking{height, 0};
  const auto blinks = [&](int row) {
    blinking.top = std::min(blinking.top, row * t.cell_height);
    blinking.bottom = std::max(blinking.bottom, (row + 1) * t.cell_height);
  };
  if (t.cursor_index >= 0) blinks(t.cursor_index / t.columns);
  if (t.blink_enabled) {
    for (int row = 0; row < t.rows; ++row)
      for (int col = 0; col < t.columns; ++col)
        if (t.cell(t.ctx, row * t.columns + col) & 0x8000) {
          blinks(row);
          break;
        }
  }
  out.blinking = blinking.empty() ? RowSpan{0, 0} : blinking;
  if (y0 >= y1) return {0, 0};

  const int glyph_rows = font_height(t.cell_height);
  const bool cursor_on = t.cursor_phase_on && t.cursor_index >= 0;
  for (int row = y0 / t.cell_height; row * t.cell_height < y1; ++row) {
    const int first_line = std::max(y0 - row * t.cell_height, 0);
    const int end_line = std::min(y1 - row * t.cell_height, t.cell_height);
    for (int col = 0; col < t.columns; ++col) {
      const int index = row * t.columns + col;
      const uint16_t word = t.cell(t.ctx, index);
      const uint8_t ch = static_cast<uint8_t>(word);
      const uint8_t attr = static_cast<uint8_t>(word >> 8);
      const CellLook look = t.mono ? mono_look(t, attr) : colour_look(t, attr);
      const bool hidden = t.blink_enabled && (attr & 0x80) && !t.blink_phase_on;
      const bool is_cursor = cursor_on && index == t.cursor_index;
      // Line-drawing characters run on into the ninth dot.
      const bool extend = ch >= 0xC0 && ch <= 0xDF;
      const uint8_t* glyph = fonts.glyph(glyph_rows, ch);
      for (int line = first_line; line < end_line; ++line) {
        // Dots of the line, bit 8 leftmost, bit 0 the ninth dot.
        unsigned dots = line < glyph_rows ? static_cast<unsigned>(glyph[line]) << 1 : 0u;
        if (extend) dots |= (dots >> 1) & 1u;
        if (look.underline && line == t.cell_height - 1) dots = 0x1FF;
        if (hidden) dots = 0;
        if (is_cursor && cursor_line(t, line)) dots = 0x1FF;
        uint32_t* dst = &out.at(col * t.cell_width, row * t.cell_height + line);
        for (int x = 0; x < t.cell_width; ++x) {
          const bool on = x < 9 && ((dots >> (8 - x)) & 1u);
          dst[x] = on ? look.fg : look.bg;
        }
      }
    }
  }
  return {y0, y1};
}

}  // namespace pcv
