// The frame a frontend shows: the adapter's screen with the mouse driver's cursor on
// top. The cursor is composed into the frame only, never into video memory, so a
// program drawing under it leaves no trails.
//
// Graphics modes: the driver's masks act on the displayed RGB value of each pixel of
// the 16 x 16 shape (bit 15 leftmost): a clear screen-mask bit turns the pixel black,
// a set cursor-mask bit inverts it. That is what a driver's AND and XOR on the colour
// number look like with the default palettes (their colour n and n XOR 15 are RGB
// complements), without depending on how each adapter maps colours.
//
// Text modes: the cell under the pointer (x / 8, y / 8) shows the software cursor, its
// (character, attribute) word ANDed with the screen mask and XORed with the cursor
// mask and drawn as such, or the hardware cursor, scan lines a to b inverted.
#include <algorithm>

#include "pc/virtual/bios/bios_data.h"
#include "pc/virtual/machine/machine.h"
#include "pc/virtual/render/text_render.h"

namespace pcv {

namespace {

constexpr uint32_t kAlpha = 0xFF000000u;
constexpr uint32_t kRgb = 0x00FFFFFFu;

void graphics_cursor(const MouseDriver& d, Frame& out, int y0, int y1) {
  const int left = d.x() - d.hot_x(), top = d.y() - d.hot_y();
  for (int row = 0; row < 16; ++row) {
    const int y = top + row;
    if (y < y0 || y >= y1) continue;
    const uint16_t screen = d.screen_mask()[row], cursor = d.cursor_mask()[row];
    for (int col = 0; col < 16; ++col) {
      const int x = left + col;
      if (x < 0 || x >= out.width) continue;
      const unsigned bit = 0x8000u >> col;
      uint32_t rgb = out.at(x, y) & kRgb;
      if (!(screen & bit)) rgb = 0;
      if (cursor & bit) rgb ^= kRgb;
      out.at(x, y) = kAlpha | rgb;
    }
  }
}

// The (character, attribute) word of text cell `index` of the displayed page, read
// from the displayed card's memory without touching its latches, and the colours its
// text is shown with. With no card fitted, the CGA's (blank) memory and registers.
void text_cell(const Machine& m, int index, uint16_t& word, TextScreen& t) {
  const uint32_t off = (m.bda_word(bda::page_start) + 2u * static_cast<uint32_t>(index)) & 0xFFFFu;
  const auto read = [&](const auto& card) {
    word = card.text_cell(off);
    card.text_colours(t);
  };
  if (!m.with_displayed_card(read)) read(m.cga);
}

void text_cursor(const Machine& m, const MouseScreen& s, Frame& out, int y0, int y1) {
  const MouseDriver& d = m.mouse_driver;
  const int col = d.x() / 8, row = d.y() / 8;
  if (d.x() < 0 || d.y() < 0 || col >= s.columns || row >= s.rows) return;
  const int cell_w = out.width / s.columns, cell_h = out.height / s.rows;
  if (cell_w <= 0 || cell_h <= 0) return;
  const int left = col * cell_w, top = row * cell_h;

  if (d.text_type() == 1) {
    const int first = d.text_a() & 0x1F, last = d.text_b() & 0x1F;
    for (int line = 0; line < cell_h; ++line) {
      const bool on = first <= last ? line >= first && line <= last : line >= first || line <= last;
      if (!on || top + line < y0 || top + line >= y1) continue;
      for (int x = 0; x < cell_w; ++x) out.at(left + x, top + line) ^= kRgb;
    }
    return;
  }

  struct Cell {
    uint16_t word;
  } cell{};
  TextScreen t;
  text_cell(m, row * s.columns + col, cell.word, t);
  cell.word = static_cast<uint16_t>((cell.word & d.text_a()) ^ d.text_b());
  t.columns = t.rows = 1;
  t.cell_width = cell_w;
  t.cell_height = cell_h;
  t.ctx = &cell;
  t.cell = [](const void* ctx, int) { return static_cast<const Cell*>(ctx)->word; };
  // One cell's picture, kept between frames so that showing one allocates nothing.
  static Frame scratch;
  render_text(t, m.fonts, scratch);
  for (int y = std::max(y0 - top, 0); y < std::min(y1 - top, cell_h); ++y)
    std::copy_n(&scratch.at(0, y), cell_w, &out.at(left, top + y));
}


// The mouse cursor over the rows of the screen just drawn.
RowSpan with_cursor(const Machine& m, Frame& out, RowSpan drawn) {
  const MouseDriver& d = m.mouse_driver;
  const MouseScreen s = mouse_screen(m);
  d.note_display({s.text, out.width, out.height, s.columns, s.rows});
  if (!d.cursor_visible() || out.width <= 0 || out.height <= 0) return drawn;
  if (s.text) text_cursor(m, s, out, drawn.top, drawn.bottom);
  else graphics_cursor(d, out, drawn.top, drawn.bottom);
  return drawn;
}

}  // namespace

RowSpan render_frame(const Machine& m, Frame& out, RowSpan rows) {
  return with_cursor(m, out, render_screen(m, out, rows));
}

void render_still(const Machine& m, Frame& out) { with_cursor(m, out, render_screen_at(m, out, 0)); }

}  // namespace pcv
