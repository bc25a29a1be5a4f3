// The drawing cases of the differential check, for both builds (see draw_cases.h).
// Everything here goes through the graphics library and the PC interface only.
#include "tests/dos/draw_cases.h"

#include <initializer_list>

#include "explorer/maps.h"
#include "explorer/number.h"
#include "explorer/trig.h"
#include "gfx/box.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "gfx/hw/bios.h"
#include "gfx/hw/blocks.h"
#include "gfx/pixel.h"
#include "pc/pc.h"

namespace drawcheck {

namespace {

using gfx::_gfx;

constexpr uint16_t kXor = 0x2000;
constexpr uint16_t kStyled = 0x0400;
constexpr int kLine = 0, kFilled = 1, kOutline = 2;

uint8_t chunk[1024];  // video memory goes out through this, a piece at a time

class Writer {
 public:
  explicit Writer(const Output& out) : out_(out) {}
  void bytes(const void* data, uint16_t n) { out_.write(out_.context, data, n); }
  void u8(uint8_t v) { bytes(&v, 1); }
  void u16(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    bytes(b, 2);
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void name(const char* mode, const char* what) {
    char text[48];
    int n = 0;
    for (const char* p = mode; *p != '\0' && n < 20; ++p) text[n++] = *p;
    if (*mode != '\0') text[n++] = '/';
    for (const char* p = what; *p != '\0' && n < 46; ++p) text[n++] = *p;
    text[n++] = '\0';
    bytes(text, static_cast<uint16_t>(n));
  }

 private:
  Output out_;
};

// Where a BIOS mode keeps what it shows: `planes` of `bytes` each, the EGA/VGA planes
// behind the read map select, or else consecutive pieces of memory from `segment` on
// (the Hercules card's two pages).
struct Memory {
  uint16_t segment;
  uint16_t bytes;
  bool planar;
  int planes = 1;
};

Memory memory_of(uint16_t bios_mode) {
  switch (bios_mode) {
    case 0x03: return {0xB800, 4000, false};
    case 0x07: return {0xB000, 4000, false};
    case 0x04:
    case 0x06: return {0xB800, 0x4000, false};
    case gfx::kHercGfxMode: return {0xB000, 0x8000, false, 2};
    case 0x0D: return {0xA000, 8000, true, 4};
    case 0x0E: return {0xA000, 16000, true, 4};
    case 0x0F:
    case 0x10: return {0xA000, 28000, true, 4};
    default: return {0xA000, 38400, true, 4};  // 11h, 12h
  }
}

void write_memory(Writer& w) {
  const Memory m = memory_of(_gfx.video_mode);
  w.u8(static_cast<uint8_t>(m.planes));
  w.u32(static_cast<uint32_t>(m.planes) * m.bytes);
  for (int plane = 0; plane < m.planes; ++plane) {
    uint16_t segment = m.segment;
    if (m.planar) {
      pc::outp(0x3CE, 4);  // read map select
      pc::outp(0x3CF, static_cast<uint8_t>(plane));
    } else {
      segment = static_cast<uint16_t>(segment + plane * (m.bytes >> 4));
    }
    for (uint16_t off = 0; off < m.bytes;) {
      const uint16_t left = static_cast<uint16_t>(m.bytes - off);
      const uint16_t n = left < sizeof chunk ? left : sizeof chunk;
      pc::read_block(segment, off, chunk, n);
      w.bytes(chunk, n);
      off = static_cast<uint16_t>(off + n);
    }
  }
  if (m.planar) pc::outp(0x3CF, 0);
}

void write_state(Writer& w) {
  uint8_t s[300];
  uint16_t n = 0;
  for (int number = 1; number <= 52; ++number) {
    const gfx::StatusField f = gfx::_gfx_status_field(number);
    uint64_t v = 0;
    int size = 2;
    if (f.word != nullptr) {
      v = *f.word;
    } else if (f.dbl != nullptr) {
      v = __builtin_bit_cast(uint64_t, *f.dbl);
      size = 8;
    }
    for (int i = 0; i < size; ++i) s[n++] = static_cast<uint8_t>(v >> (8 * i));
  }
  s[n++] = static_cast<uint8_t>(gfx::last_screen_mode);
  s[n++] = static_cast<uint8_t>(gfx::last_screen_mode >> 8);
  for (uint16_t off : {0x49, 0x4A, 0x4B, 0x50, 0x51}) s[n++] = pc::peekb(0x40, off);
  w.u16(n);
  w.bytes(s, n);
}

void record(Writer& w, const char* mode, const char* what) {
  w.name(mode, what);
  write_memory(w);
  write_state(w);
}

// ---- Helpers over the library --------------------------------------------------------

struct Screen {
  int16_t w, h;  // pixels
};

Screen screen_size() { return {static_cast<int16_t>(_gfx.view.pel_width), static_cast<int16_t>(_gfx.view.pel_height)}; }

void set_viewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  gfx::set_get_gfx_status_val(gfx::kStatusWrite, gfx::status::view_x1, x1);
  gfx::set_get_gfx_status_val(gfx::kStatusWrite, gfx::status::view_y1, y1);
  gfx::set_get_gfx_status_val(gfx::kStatusWrite, gfx::status::view_x2, x2);
  gfx::set_get_gfx_status_val(gfx::kStatusWrite, gfx::status::view_y2, y2);
}

void full_viewport() {
  const Screen s = screen_size();
  set_viewport(0, 0, static_cast<int16_t>(s.w - 1), static_cast<int16_t>(s.h - 1));
}

void clear_view(uint16_t colour) {
  _gfx.xor_mode = 0;
  gfx::_gfx_cls(_gfx.view, gfx::gfx_get_color(colour));
  _gfx.xor_mode = 0;
}

void bios_cursor(uint8_t row, uint8_t column) {
  pc::Regs r;
  r.ah() = 0x02;
  r.dh() = row;
  r.dl() = column;
  pc::int86(0x10, r, r);
}

void teletype(const char* text, uint8_t colour) {
  for (const char* p = text; *p != '\0'; ++p) {
    pc::Regs r;
    r.ah() = 0x0E;
    r.al() = static_cast<uint8_t>(*p);
    r.bl() = colour;
    pc::int86(0x10, r, r);
  }
}

int16_t clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour, int box = kLine) {
  gfx::line(clamp16(x1), clamp16(y1), clamp16(x2), clamp16(y2), colour, box);
}
void styled_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour, int box,
                 uint16_t style) {
  gfx::line(clamp16(x1), clamp16(y1), clamp16(x2), clamp16(y2), static_cast<uint16_t>(colour | kStyled),
            box, style);
}

// Colours 1 to 15 in turn (each mode's map folds them onto its own).
uint16_t colour_n(int i) { return static_cast<uint16_t>(1 + i % 15); }

// Points around the border of a rectangle, `n` of them, clockwise from the top left.
void border_point(int i, int n, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* x,
                  int32_t* y) {
  const int32_t w = x2 - x1, h = y2 - y1, perimeter = 2 * (w + h);
  int32_t d = perimeter * i / n;
  if (d < w) {
    *x = x1 + d;
    *y = y1;
  } else if ((d -= w) < h) {
    *x = x2;
    *y = y1 + d;
  } else if ((d -= h) < w) {
    *x = x2 - d;
    *y = y2;
  } else {
    *x = x1;
    *y = y2 - (d - w);
  }
}

// ---- Graphics cases ------------------------------------------------------------------

void case_fill(Screen) { clear_view(15); }

void case_pixels(Screen s) {
  const int32_t xs[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, s.w / 2, s.w - 10, s.w - 9, s.w - 8, s.w - 2, s.w - 1};
  const int32_t ys[] = {0, 1, 2, 3, 4, 7, 8, s.h / 2, s.h - 3, s.h - 2, s.h - 1};
  int i = 0;
  for (int32_t y : ys)
    for (int32_t x : xs) gfx::pset(clamp16(x), clamp16(y), colour_n(i++));
  // Outside the screen: clipped, nothing written.
  const int32_t outside[][2] = {{-1, 0}, {0, -1}, {s.w, 0}, {0, s.h}, {s.w + 100, s.h + 100}, {-32768, 5}};
  for (const auto& p : outside) gfx::pset(clamp16(p[0]), clamp16(p[1]), 15);
  // The current colour, and a run of colours along one row.
  gfx::pset(int16_t{5}, int16_t{5}, gfx::kCurrentColor);
  for (int x = 0; x < 64; ++x) gfx::pset(clamp16(20 + x), clamp16(s.h / 3), static_cast<uint16_t>(x % 16));
}

void case_lines(Screen s) {
  const int32_t cx = s.w / 2, cy = s.h / 2;
  constexpr int kRays = 64;
  for (int i = 0; i < kRays; ++i) {
    int32_t x, y;
    border_point(i, kRays, 2, 2, s.w - 3, s.h - 3, &x, &y);
    line(cx, cy, x, y, colour_n(i));
  }
  // Flat, upright, single points and lines along the screen's own edges.
  line(0, 0, s.w - 1, 0, 14);
  line(0, s.h - 1, s.w - 1, s.h - 1, 13);
  line(0, 0, 0, s.h - 1, 12);
  line(s.w - 1, 0, s.w - 1, s.h - 1, 11);
  line(10, 10, 10, 10, 10);
  line(17, 30, 3, 30, 9);
  line(20, 40, 20, 12, 6);
  // Shallow and steep, both ways, with odd byte phases.
  line(3, 20, s.w - 4, 23, 5);
  line(5, s.h - 20, s.w - 6, s.h - 21, 4);
  line(30, 5, 33, s.h - 6, 3);
  line(s.w - 40, s.h - 6, s.w - 39, 5, 2);
}

void case_lines_clipped(Screen s) {
  const int32_t x1 = s.w / 8, y1 = s.h / 8, x2 = s.w - s.w / 8 - 1, y2 = s.h - s.h / 8 - 1;
  set_viewport(clamp16(x1), clamp16(y1), clamp16(x2), clamp16(y2));
  constexpr int kRays = 40;
  for (int i = 0; i < kRays; ++i) {
    // From far outside on one side to far outside on the other, through the middle.
    int32_t ax, ay, bx, by;
    border_point(i, kRays, -300, -200, s.w + 299, s.h + 199, &ax, &ay);
    border_point((i + kRays / 2 + 3) % kRays, kRays, -300, -200, s.w + 299, s.h + 199, &bx, &by);
    line(ax, ay, bx, by, colour_n(i));
  }
  // Ending exactly on each edge, crossing one edge, grazing corners, wholly outside.
  line(x1, y1 + 5, x2, y1 + 5, 15);
  line(x1 - 20, y1 + 9, x1 + 20, y1 + 9, 14);
  line(x2 - 20, y2 - 9, x2 + 20, y2 - 9, 13);
  line(x1 + 11, y1 - 20, x1 + 11, y1 + 20, 12);
  line(x2 - 11, y2 - 20, x2 - 11, y2 + 20, 11);
  line(x1 - 10, y1 - 10, x1 + 10, y1 + 10, 10);
  line(x2 + 10, y1 - 10, x2 - 10, y1 + 10, 9);
  line(x1 - 5, y2 + 5, x1 + 5, y2 - 5, 8);
  line(0, 0, x1 - 1, s.h - 1, 7);
  line(x2 + 1, 0, s.w - 1, y1 - 1, 6);
  line(-32768, -32768, 32767, 32767, 5);
  line(-32768, 32767, 32767, -32768, 4);
  gfx::pset(clamp16(x1 - 1), clamp16(y1), 15);
  gfx::pset(clamp16(x1), clamp16(y1), 15);
  gfx::pset(clamp16(x2), clamp16(y2), 15);
  gfx::pset(clamp16(x2 + 1), clamp16(y2), 15);
  full_viewport();
}

void case_lines_styled(Screen s) {
  const uint16_t styles[] = {0xF0F0, 0xAAAA, 0x8001, 0xFF00, 0xCCCC, 0x0001, 0xFFFE};
  int i = 0;
  for (uint16_t style : styles) {
    const int32_t y = 6 + 9 * i;
    styled_line(4, y, s.w - 5, y + 3, colour_n(i), kLine, style);
    styled_line(8 + 11 * i, s.h / 2, 40 + 23 * i, s.h - 4, colour_n(i + 3), kLine, style);
    styled_line(s.w - 10 - 5 * i, s.h / 2, s.w - 10 - 5 * i, s.h - 5, colour_n(i + 6), kLine, style);
    ++i;
  }
  styled_line(s.w / 2, 70, s.w / 2 + 60, 110, 15, kOutline, 0xE4E4);
  styled_line(-50, s.h - 1, s.w + 50, 0, 9, kLine, 0x9249);
}

void case_boxes(Screen s) {
  struct Box {
    int32_t x1, y1, x2, y2;
  };
  const Box boxes[] = {
      {3, 3, 12, 9},   {13, 3, 13, 40}, {15, 3, 16, 40},  {18, 5, 40, 5},   {7, 12, 8, 13},
      {41, 3, 80, 30}, {82, 3, 87, 30}, {120, 40, 89, 4}, {1, 45, 63, 60},  {64, 45, 64, 60},
      {-20, 62, 30, 70}, {s.w - 25, 62, s.w + 40, 72}, {40, -9, 50, 2}, {60, s.h - 3, 70, s.h + 20},
      {0, 80, s.w - 1, 82},
  };
  int i = 0;
  for (const Box& b : boxes) line(b.x1, b.y1, b.x2, b.y2, colour_n(i++), kFilled);
  // The unclipped-input entry itself, device colours already translated.
  gfx::gfx_fillbox(clamp16(s.w / 2), 90, clamp16(s.w / 2 + 37), 120, gfx::gfx_get_color(11));
  gfx::gfx_fillbox(clamp16(s.w - 1), clamp16(s.h - 1), clamp16(s.w - 30), clamp16(s.h - 20), gfx::gfx_get_color(6));
  // In a viewport that cuts them.
  set_viewport(clamp16(s.w / 4 + 3), 125, clamp16(s.w / 2 + 5), clamp16(s.h - 30));
  line(0, 100, s.w - 1, 140, 13, kFilled);
  line(s.w / 4 - 10, s.h - 50, s.w / 4 + 8, s.h, 3, kFilled);
  full_viewport();
}

void case_outlines(Screen s) {
  struct Box {
    int32_t x1, y1, x2, y2;
  };
  const Box boxes[] = {
      {3, 3, 30, 20},  {33, 3, 33, 20},  {36, 3, 37, 20},  {40, 3, 42, 20},
      {45, 8, 90, 8},  {45, 11, 90, 12}, {95, 30, 50, 14}, {-10, 25, 20, 40},
      {s.w - 20, 25, s.w + 20, 45}, {100, -5, 140, 5}, {2, s.h - 8, s.w - 3, s.h - 2},
      {7, 50, 7, 50},
  };
  int i = 0;
  for (const Box& b : boxes) line(b.x1, b.y1, b.x2, b.y2, colour_n(i++), kOutline);
}

void case_xor(Screen s) {
  // A background of stripes to XOR over.
  for (int i = 0; i < 8; ++i) line(0, 10 * i, s.w - 1, 10 * i + 6, colour_n(i), kFilled);
  // Drawn twice: gone again.
  for (int pass = 0; pass < 2; ++pass) {
    line(5, 5, s.w - 7, 70, kXor | 9);
    line(20, 3, 60, 75, kXor | 3, kFilled);
    line(70, 2, 120, 50, kXor | 14, kOutline);
    styled_line(3, 75, s.w - 3, 2, kXor | 5, kLine, 0xF0F0);
    gfx::pset(int16_t{1}, int16_t{1}, static_cast<uint16_t>(kXor | 7));
  }
  // Drawn once: visible.
  line(10, 60, s.w - 11, 12, kXor | 15);
  line(s.w / 2, 20, s.w / 2 + 33, 55, kXor | 6, kFilled);
  line(s.w / 2 - 40, 15, s.w / 2 - 5, 65, kXor | 10, kOutline);
  for (int x = 0; x < 40; ++x) gfx::pset(clamp16(100 + x), int16_t{77}, static_cast<uint16_t>(kXor | (x % 16)));
  line(0, s.h - 30, s.w - 1, s.h - 1, kXor | gfx::kCurrentColor, kFilled);
}

void case_clear_viewport(Screen s) {
  clear_view(2);
  set_viewport(clamp16(s.w / 5 + 1), clamp16(s.h / 5), clamp16(s.w - s.w / 3), clamp16(s.h - 7));
  clear_view(13);
  set_viewport(3, 3, 3, 40);
  clear_view(5);
  full_viewport();
}

void case_screen_lines(Screen s) {
  // A source row of varied pixels, copied to other rows with each write function and
  // edge masks.
  for (int x = 0; x < s.w; x += 3) line(x, 1, x + 1, 4, colour_n(x / 3));
  line(0, 20, s.w - 1, 40, 6, kFilled);
  const bool planar = _gfx.video_mode >= gfx::detail::kFirstEgaMode;
  const uint16_t count = planar ? 4 * 24 : 24;
  uint8_t row[4 * 24];
  gfx::_get_screen_line(16, 2, row, count);
  struct Put {
    int16_t x, y;
    uint16_t function;
    uint8_t first, last;
  };
  const Put puts[] = {
      {0, 10, 0, 0xFF, 0xFF},  {8, 22, 1, 0xFF, 0xFF},  {16, 26, 2, 0x0F, 0xF0},
      {24, 30, 3, 0x3C, 0x81}, {40, 50, 0, 0x80, 0x01}, {3, 60, 3, 0xFF, 0x00},
  };
  for (const Put& p : puts) {
    if (planar) {
      gfx::_set_w0_ega_mode();
      gfx::_set_ega_modify_type(static_cast<uint16_t>(8 | p.function));
    }
    gfx::_put_screen_line(p.x, p.y, row, count, static_cast<uint16_t>(count / 4), p.function, p.first, p.last);
    if (planar) gfx::_clean_up_ega();
  }
}

// Graphics-mode teletype with the two glyphs every ROM font draws alike (space and the
// full block), so that what is compared is where and in which colour the BIOS puts
// characters: controls, wrapping at the row's end, colours (bit 7: XOR) and scrolling.
void case_teletype(Screen s) {
  const uint8_t columns = static_cast<uint8_t>(s.w / 8 > 90 ? 90 : s.w / 8);
  bios_cursor(1, 2);
  teletype("\xDB\xDB \xDB\r\n\xDB\xDB\xDB\b\b\xDB\a\xDB", 15);
  bios_cursor(4, static_cast<uint8_t>(columns - 3));
  teletype("\xDB\xDB \xDB\xDB\xDB", 3);
  teletype("\r\n", 0);
  for (int i = 0; i < 16; ++i) teletype("\xDB", static_cast<uint8_t>(i));
  teletype("\r\n", 0);
  teletype("\xDB\xDB", 0x8F);
  bios_cursor(7, 0);
  teletype("\xDB\xDB\xDB", 0x85);
  // Text from the last row scrolls the screen up.
  for (int i = 0; i < 40; ++i) teletype(i % 3 == 0 ? " " : "\xDB", colour_n(i));
  bios_cursor(24, 0);
  teletype("\xDB\xDB \xDB\r\n\xDB \xDB", 14);
}

// One block glyph in the top left cell.
void case_teletype_one(Screen) { teletype("\xDB", 15); }

struct GraphicsCase {
  const char* name;
  void (*draw)(Screen);
  bool on_hercules = true;  // the BIOS knows no Hercules graphics mode (see below)
};
const GraphicsCase graphics_cases[] = {
    {"fill", case_fill},
    {"pixels", case_pixels},
    {"lines", case_lines},
    {"lines-clipped", case_lines_clipped},
    {"lines-styled", case_lines_styled},
    {"boxes", case_boxes},
    {"outlines", case_outlines},
    {"xor", case_xor},
    {"clear-viewport", case_clear_viewport},
    {"screen-lines", case_screen_lines},
    {"teletype", case_teletype, false},
    {"teletype-one", case_teletype_one},
};

// ---- Text-mode cases -----------------------------------------------------------------

void case_text_teletype() {
  bios_cursor(2, 5);
  teletype("Text through the BIOS\r\nline two, a bell\a and a backspace\b!", 0);
  bios_cursor(10, 75);
  teletype("wrapping past the end", 0);
  bios_cursor(24, 0);
  teletype("bottom\r\nscrolled up\r\nagain", 0);
}

// A tab alone: the BIOS shows it as the character 09h, as any other code but BEL, BS,
// LF and CR.
void case_text_tab() {
  bios_cursor(3, 0);
  teletype("\t", 0);
}

void case_text_clear() {
  bios_cursor(0, 0);
  for (int i = 0; i < 300; ++i) {
    const char c[2] = {static_cast<char>('a' + i % 26), '\0'};
    teletype(c, 0);
  }
  _gfx.text_attr = 0x1E;
  gfx::_gfx_cls(_gfx.view, 0);
  _gfx.text_attr = 7;
  bios_cursor(5, 5);
}

void case_text_cells() {
  uint8_t cells[2 * 40];
  for (int i = 0; i < 40; ++i) {
    cells[2 * i] = static_cast<uint8_t>('0' + i);
    cells[2 * i + 1] = static_cast<uint8_t>(0x10 + i);
  }
  gfx::_rw_screen_text(3, 4, cells, 40, 1);
  gfx::_rw_screen_text(70, 25, cells, 11, 1);  // the screen's last cells
  uint8_t back[2 * 40] = {};
  gfx::_rw_screen_text(3, 4, back, 40, 0);
  gfx::_rw_screen_text(1, 12, back, 40, 1);
}

// Formatted output through the console, as the menu prints its parameters.
void case_text_printf() {
  bios_cursor(1, 0);
  pc::con_printf("%g %g %g %g %g|%.17g|%e|%.3f|%G\n", explorer::kamangle, explorer::henon_a,
                 1.0 / 3.0, 1e-5, 123456.5, 0.1, -0.0, 2.0005, 1e300);
  pc::con_printf("[%5d][%-5d][%05d][%x][%X][%o][%c][%s][%.2s][%%]\n", 42, -42, 7, 0xBEEFu,
                 0xBEEFu, 8u, 'q', "text", "text");
}

struct TextCase {
  const char* name;
  void (*draw)();
};
const TextCase text_cases[] = {
    {"teletype", case_text_teletype},
    {"tab", case_text_tab},
    {"printf", case_text_printf},
    {"clear", case_text_clear},
    {"cells", case_text_cells},
};

// ---- The modes of each adapter -------------------------------------------------------

struct Mode {
  const char* name;
  int screen_arg;
};
const Mode vga_modes[] = {{"text", 0}, {"4", 1}, {"6", 2}, {"0Dh", 0x800D}, {"0Eh", 0x800E},
                          {"10h", 3}, {"11h", 0x8011}, {"12h", 4}};
const Mode ega_modes[] = {{"text", 0}, {"4", 1}, {"6", 2}, {"0Dh", 0x800D}, {"0Eh", 0x800E}, {"10h", 3}};
const Mode cga_modes[] = {{"text", 0}, {"4", 1}, {"6", 2}};
const Mode hercules_modes[] = {{"text", 0}, {"herc", 2}};

template <int N>
int run_modes(Writer& w, const Mode (&modes)[N]) {
  int records = 0;
  for (const Mode& m : modes) {
    gfx::screen(m.screen_arg);
    record(w, m.name, "set");
    ++records;
    if (m.screen_arg == 0) {
      for (const TextCase& c : text_cases) {
        gfx::_gfx_cls(_gfx.view, 0);
        bios_cursor(0, 0);
        c.draw();
        record(w, m.name, c.name);
        ++records;
      }
      continue;
    }
    const Screen s = screen_size();
    for (const GraphicsCase& c : graphics_cases) {
      // The library's Hercules mode tells the BIOS it is in mode 6 (0449h): its
      // teletype then writes mode-6 glyphs into the second page.
      if (!c.on_hercules && _gfx.video_mode == gfx::kHercGfxMode) continue;
      full_viewport();
      clear_view(0);
      bios_cursor(0, 0);
      c.draw(s);
      record(w, m.name, c.name);
      ++records;
    }
  }
  gfx::screen(0);
  return records;
}

void write_probes(Writer& w) {
  uint8_t p[12];
  pc::Regs r;
  r.ax = 0x1A00;
  pc::int86(0x10, r, r);
  p[0] = r.al();
  p[1] = r.bl();
  p[2] = r.bh();
  r = pc::Regs{};
  r.ah() = 0x12;
  r.bl() = 0x10;
  r.bh() = 0xFF;
  r.cx = 0x000F;
  pc::int86(0x10, r, r);
  p[3] = r.bh();
  p[4] = r.bl();
  p[5] = r.ch();
  p[6] = r.cl();
  p[7] = pc::peekb(0x40, 0x87);
  p[8] = static_cast<uint8_t>(gfx::_check_crsr_reg(0x3D4));
  p[9] = static_cast<uint8_t>(gfx::_check_crsr_reg(0x3B4));
  p[10] = static_cast<uint8_t>(gfx::_check_hercules_card());
  p[11] = pc::peekb(0x40, 0x49);
  w.name("info", "probes");
  w.u8(0);
  w.u32(0);
  w.u16(sizeof p);
  w.bytes(p, sizeof p);
}

// The maps' arithmetic and the text-to-double conversion, bit for bit: each map's
// point after many steps, and typed numbers as doubles.
void write_numbers(Writer& w) {
  uint8_t s[8 * 12];
  uint16_t n = 0;
  auto put = [&](double v) {
    const uint64_t b = __builtin_bit_cast(uint64_t, v);
    for (int i = 0; i < 8; ++i) s[n++] = static_cast<uint8_t>(b >> (8 * i));
  };
  const explorer::MapFn maps[] = {explorer::gingerbreadman, explorer::KAMtorus, explorer::henonstrange};
  for (explorer::MapFn map : maps) {
    double x = -0.1, y = 0.05;
    for (int i = 0; i < 5000; ++i) map(&x, &y);
    put(x);
    put(y);
  }
  for (const char* text : {"1.3", "-2.5e-3", "123456789.123456789", "4.9e-324", "1e400", "0.1e1xyz"})
    put(explorer::text_to_double(text));
  w.name("", "numbers");
  w.u8(0);
  w.u32(0);
  w.u16(n);
  w.bytes(s, n);
}

// Sine, cosine and the KAM torus orbit for typed angles, bit for bit: angles where the
// FPU's own sine or cosine and the host's library each round the other way from the
// true value, ones whose rounding only the slow evaluation decides, far out, and
// negative. Each orbit starts from the same point.
void write_kam_orbits(Writer& w) {
  static uint8_t s[8 * 4 * 14];
  uint16_t n = 0;
  auto put = [&](double v) {
    const uint64_t b = __builtin_bit_cast(uint64_t, v);
    for (int i = 0; i < 8; ++i) s[n++] = static_cast<uint8_t>(b >> (8 * i));
  };
  const double saved = explorer::kamangle;
  for (const char* text : {"1.3", "1.31", "1.571", "1.622", "1.995", "2.385", "3.142", "3.226",
                           "4.733", "-0.473", "0.0297", "0.0583", "1e22", "123456.789"}) {
    explorer::kamangle = explorer::text_to_double(text);
    put(explorer::sine(explorer::kamangle));
    put(explorer::cosine(explorer::kamangle));
    double x = 0.3, y = 0.1;
    for (int i = 0; i < 400; ++i) explorer::KAMtorus(&x, &y);
    put(x);
    put(y);
  }
  explorer::kamangle = saved;
  w.name("", "kam");
  w.u8(0);
  w.u32(0);
  w.u16(n);
  w.bytes(s, n);
}

}  // namespace

int run_all(const Output& out) {
  Writer w(out);
  // From a blank text screen, whatever was on it before.
  pc::Regs r;
  r.ax = pc::peekb(0x40, 0x49) == 7 ? 0x0007 : 0x0003;
  pc::int86(0x10, r, r);
  write_probes(w);
  // Detection happens in the first screen call; the text mode it sets is harmless.
  gfx::screen(0);
  w.name("", "detect");
  w.u8(0);
  w.u32(0);
  w.u16(4);
  w.u16(_gfx.card_type);
  w.u16(_gfx.ansi_flag);
  write_numbers(w);
  write_kam_orbits(w);
  int records = 4;
  const uint16_t card = _gfx.card_type;
  if (card & gfx::kCardVga) records += run_modes(w, vga_modes);
  else if (card & gfx::kCardEga) records += run_modes(w, ega_modes);
  else if (card & gfx::kCardCga) records += run_modes(w, cga_modes);
  else if (card & gfx::kCardHercules) records += run_modes(w, hercules_modes);
  return records;
}

}  // namespace drawcheck
