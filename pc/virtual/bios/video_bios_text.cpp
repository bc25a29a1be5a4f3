// INT 10h text services: cursor (02h), scroll up (06h), write character (09h, 0Ah) and
// teletype (0Eh). In text modes they work on the character cells; in graphics modes
// they draw ROM-font glyphs into video memory in the mode's own layout, the EGA/VGA
// planes through the graphics controller.
#include <algorithm>

#include "pc/virtual/bios/bios_data.h"
#include "pc/virtual/bios/video_bios.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr int kCgaRowBytes = 80;
constexpr uint16_t kCgaOddBank = 0x2000;

uint16_t cursor_slot(uint8_t page) {
  return static_cast<uint16_t>(bda::cursor_position + 2 * (page & (bda::kPages - 1)));
}

// Byte offset of a text cell in the page that starts at `base`.
uint16_t cell_offset(uint16_t base, int row, int col, int columns) {
  return static_cast<uint16_t>(base + 2 * (row * columns + col));
}

// Offset of scan line y of the CGA's interleaved layout (even lines, then odd ones).
uint16_t cga_line(int y) {
  return static_cast<uint16_t>((y & 1) * kCgaOddBank + (y >> 1) * kCgaRowBytes);
}

void gc_write(Machine& m, GcIndex r, uint8_t v) {
  m.out(vga_port::gc_index, static_cast<uint8_t>(r));
  m.out(vga_port::gc_data, v);
}

void map_mask(Machine& m, uint8_t planes) {
  m.out(vga_port::seq_index, static_cast<uint8_t>(SeqIndex::map_mask));
  m.out(vga_port::seq_data, planes);
}

// The graphics controller and map mask as a mode set leaves them: write mode 0,
// replace, no set/reset, full bit mask, all planes.
void planar_defaults(Machine& m) {
  gc_write(m, GcIndex::set_reset, 0x00);
  gc_write(m, GcIndex::enable_set_reset, 0x00);
  gc_write(m, GcIndex::data_rotate, 0x00);
  gc_write(m, GcIndex::mode, 0x00);
  gc_write(m, GcIndex::bit_mask, 0xFF);
  map_mask(m, 0x0F);
}

// From here on a write sets every plane of its byte to `colour`, through set/reset.
void planar_fill_setup(Machine& m, uint8_t colour) {
  map_mask(m, 0x0F);
  gc_write(m, GcIndex::mode, 0x00);
  gc_write(m, GcIndex::data_rotate, 0x00);
  gc_write(m, GcIndex::enable_set_reset, 0x0F);
  gc_write(m, GcIndex::set_reset, colour & 0x0F);
  gc_write(m, GcIndex::bit_mask, 0xFF);
}

// One glyph into the planes through the graphics controller: set/reset gives the
// colour, the bit mask the glyph's dots.
void planar_glyph(Machine& m, const VideoBios::Screen& s, int row, int col, const uint8_t* glyph,
                  uint8_t colour) {
  const int ch = s.char_height, columns = s.columns;
  const uint16_t segment = s.segment;
  const bool xor_mode = (colour & 0x80) != 0;
  map_mask(m, 0x0F);
  gc_write(m, GcIndex::mode, 0x00);
  gc_write(m, GcIndex::enable_set_reset, 0x0F);
  if (xor_mode) {
    gc_write(m, GcIndex::data_rotate, static_cast<uint8_t>(3 << gc_data_rotate::function_shift));
  } else {
    // Replace: the cell goes to colour 0 first, then the glyph's dots take the colour.
    gc_write(m, GcIndex::data_rotate, 0x00);
    gc_write(m, GcIndex::set_reset, 0x00);
    gc_write(m, GcIndex::bit_mask, 0xFF);
    for (int y = 0; y < ch; ++y)
      m.write(segment, static_cast<uint16_t>((row * ch + y) * columns + col), 0x00);
  }
  gc_write(m, GcIndex::set_reset, colour & 0x0F);
  for (int y = 0; y < ch; ++y) {
    if (glyph[y] == 0) continue;
    const auto off = static_cast<uint16_t>((row * ch + y) * columns + col);
    gc_write(m, GcIndex::bit_mask, glyph[y]);
    m.read(segment, off);  // the latches keep the dots outside the mask
    m.write(segment, off, 0x00);
  }
  planar_defaults(m);
}

}  // namespace

void VideoBios::set_cursor(Machine& m, uint8_t page, uint8_t row, uint8_t col) {
  page &= bda::kPages - 1;
  const uint16_t slot = cursor_slot(page);
  m.set_bda(slot, col);
  m.set_bda(static_cast<uint16_t>(slot + 1), row);
  if (page != m.bda(bda::active_page)) return;
  const Screen s = screen(m);
  if (s.layout != Layout::text) return;
  const uint16_t crtc = m.bda_word(bda::crtc_base);
  if (crtc != vga_port::crtc_mono && crtc != vga_port::crtc_colour) return;
  // The CRTC counts character cells (words) from the start of memory.
  const auto addr = static_cast<uint16_t>(m.bda_word(bda::page_start) / 2 + row * s.columns + col);
  m.out(crtc, static_cast<uint8_t>(CrtcIndex::cursor_address_high));
  m.out(static_cast<uint16_t>(crtc + 1), static_cast<uint8_t>(addr >> 8));
  m.out(crtc, static_cast<uint8_t>(CrtcIndex::cursor_address_low));
  m.out(static_cast<uint16_t>(crtc + 1), static_cast<uint8_t>(addr));
}

void VideoBios::scroll_up(Machine& m, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                          uint8_t bottom, uint8_t right) {
  const Screen s = screen(m);
  if (s.layout == Layout::none) return;
  const int last_row = std::min<int>(bottom, s.rows - 1);
  const int last_col = std::min<int>(right, s.columns - 1);
  if (top > last_row || left > last_col) return;
  const int height = last_row - top + 1;
  const int n = lines == 0 || lines > height ? height : lines;  // rows that go blank
  const int width = last_col - left + 1;

  if (s.layout == Layout::text) {
    const uint16_t base = m.bda_word(bda::page_start);
    for (int r = top; r <= last_row; ++r) {
      const bool blank = r > last_row - n;
      for (int c = left; c <= last_col; ++c) {
        const uint16_t dst = cell_offset(base, r, c, s.columns);
        if (blank) {
          m.write(s.segment, dst, kBlank);
          m.write(s.segment, static_cast<uint16_t>(dst + 1), attr);
        } else {
          const uint16_t src = cell_offset(base, r + n, c, s.columns);
          m.write(s.segment, dst, m.read(s.segment, src));
          m.write(s.segment, static_cast<uint16_t>(dst + 1),
                  m.read(s.segment, static_cast<uint16_t>(src + 1)));
        }
      }
    }
    return;
  }

  // Graphics: whole character rows of scan lines, each column one byte wide (two in
  // the four-colour CGA layout).
  const int ch = s.char_height;
  bool planar = false;
  int col_bytes = 1;
  switch (s.layout) {
    case Layout::none:
    case Layout::text: return;  // answered above
    case Layout::cga4: col_bytes = 2; break;
    case Layout::cga2: break;
    case Layout::planar: planar = true; break;
  }
  const int first_byte = left * col_bytes, bytes = width * col_bytes;
  auto line = [&](int y) {
    return planar ? static_cast<uint16_t>(y * s.columns + first_byte)
                  : static_cast<uint16_t>(cga_line(y) + first_byte);
  };
  if (planar) {
    // Write mode 1 stores the latches a read has just loaded: all four planes move.
    map_mask(m, 0x0F);
    gc_write(m, GcIndex::mode, 0x01);
  }
  for (int y = top * ch; y < (last_row - n + 1) * ch; ++y) {
    const uint16_t dst = line(y), src = line(y + n * ch);
    for (int i = 0; i < bytes; ++i) {
      const uint8_t v = m.read(s.segment, static_cast<uint16_t>(src + i));
      m.write(s.segment, static_cast<uint16_t>(dst + i), v);
    }
  }
  // The blank rows take BH: a colour through set/reset on the planes, the byte itself
  // in the CGA layouts.
  if (planar) planar_fill_setup(m, attr);
  for (int y = (last_row - n + 1) * ch; y < (last_row + 1) * ch; ++y) {
    const uint16_t dst = line(y);
    for (int i = 0; i < bytes; ++i) m.write(s.segment, static_cast<uint16_t>(dst + i), attr);
  }
  if (planar) planar_defaults(m);
}

// One glyph at character cell (row, col) of a graphics screen, in colour `colour`
// (bit 7: exclusive-or with what is there).
void VideoBios::draw_glyph(Machine& m, const Screen& s, int row, int col, uint8_t c,
                           uint8_t colour) {
  const int ch = s.char_height;
  const uint16_t segment = s.segment;
  const uint8_t* glyph = m.fonts.glyph(ch, c);
  const bool xor_mode = (colour & 0x80) != 0;
  switch (s.layout) {
    case Layout::none:
    case Layout::text: return;  // no glyph is drawn into text memory
    case Layout::cga4:
    case Layout::cga2: break;  // below
    case Layout::planar: planar_glyph(m, s, row, col, glyph, colour); return;
  }
  for (int y = 0; y < ch; ++y) {
    const uint16_t line = cga_line(row * ch + y);
    const uint8_t bits = glyph[y];
    if (s.layout == Layout::cga4) {
      // Each dot becomes two bits of colour; the left four dots fill the first byte.
      const uint8_t c2 = colour & 0x03;
      uint16_t word = 0;
      for (int i = 0; i < 8; ++i)
        if (bits & (0x80 >> i)) word = static_cast<uint16_t>(word | (c2 << (14 - 2 * i)));
      const auto off = static_cast<uint16_t>(line + col * 2);
      const uint8_t hi = static_cast<uint8_t>(word >> 8), lo = static_cast<uint8_t>(word);
      const auto off1 = static_cast<uint16_t>(off + 1);
      m.write(segment, off, xor_mode ? static_cast<uint8_t>(m.read(segment, off) ^ hi) : hi);
      m.write(segment, off1, xor_mode ? static_cast<uint8_t>(m.read(segment, off1) ^ lo) : lo);
    } else {
      // The two-colour layout takes the glyph's dots as they are: only bit 7 of the
      // colour (exclusive or) counts, as in the PC BIOS.
      const uint8_t v = bits;
      const auto off = static_cast<uint16_t>(line + col);
      m.write(segment, off, xor_mode ? static_cast<uint8_t>(m.read(segment, off) ^ v) : v);
    }
  }
}

void VideoBios::write_chars(Machine& m, uint8_t c, uint8_t attr, uint16_t count, uint8_t page,
                            bool with_attr) {
  const Screen s = screen(m);
  if (s.layout == Layout::none) return;
  if (s.layout == Layout::text) {
    page &= bda::kPages - 1;
    const uint16_t slot = cursor_slot(page);
    const int col = m.bda(slot), row = m.bda(static_cast<uint16_t>(slot + 1));
    const auto base = static_cast<uint16_t>(page * m.bda_word(bda::page_size));
    // Consecutive cells from the cursor on, up to the end of the page.
    const int first = row * s.columns + col;
    const int end = std::min(first + int{count}, s.rows * s.columns);
    for (int i = first; i < end; ++i) {
      const auto off = static_cast<uint16_t>(base + 2 * i);
      m.write(s.segment, off, c);
      if (with_attr) m.write(s.segment, static_cast<uint16_t>(off + 1), attr);
    }
    return;
  }
  // Graphics: the colour is in BL for both functions; the row ends the run.
  const uint16_t slot = cursor_slot(m.bda(bda::active_page));
  const int col = m.bda(slot), row = m.bda(static_cast<uint16_t>(slot + 1));
  if (row >= s.rows) return;
  const int end = std::min(col + int{count}, s.columns);
  for (int x = col; x < end; ++x) draw_glyph(m, s, row, x, c, attr);
}

void VideoBios::teletype(Machine& m, uint8_t c, uint8_t colour) {
  const Screen s = screen(m);
  if (s.layout == Layout::none) return;
  const uint8_t page = m.bda(bda::active_page) & (bda::kPages - 1);
  const uint16_t slot = cursor_slot(page);
  const int old_col = m.bda(slot);
  int col = old_col, row = m.bda(static_cast<uint16_t>(slot + 1));
  const uint16_t base = m.bda_word(bda::page_start);
  switch (c) {
    case 0x07:  // bell
      ++bells_;
      return;
    case 0x08:  // backspace
      if (col > 0) --col;
      break;
    case 0x0D: col = 0; break;
    case 0x0A: ++row; break;
    default:
      if (s.layout == Layout::text) {
        m.write(s.segment, cell_offset(base, row, col, s.columns), c);
      } else if (row < s.rows && col < s.columns) {
        draw_glyph(m, s, row, col, c, colour);
      }
      if (++col >= s.columns) {
        col = 0;
        ++row;
      }
      break;
  }
  if (row >= s.rows) {
    // The new line takes the attribute of the cell the cursor was on.
    uint8_t attr = 0;
    if (s.layout == Layout::text) {
      const int at = std::min(old_col, s.columns - 1);
      attr = m.read(s.segment,
                    static_cast<uint16_t>(cell_offset(base, s.rows - 1, at, s.columns) + 1));
    }
    scroll_up(m, 1, attr, 0, 0, static_cast<uint8_t>(s.rows - 1),
              static_cast<uint8_t>(std::min(s.columns, 256) - 1));
    row = s.rows - 1;
  }
  set_cursor(m, page, static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

}  // namespace pcv
