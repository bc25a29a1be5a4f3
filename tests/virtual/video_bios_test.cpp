/*
 * Drives the virtual PC's video BIOS through interrupt 10h and checks what it leaves in registers,
 * the BIOS data area, video memory, the adapter's registers and the rendered picture. Most tests
 * walk a table of adapters and modes, building a fresh machine for each row so that no state
 * carries over. Screen checks work from the font: the helpers turn a glyph into the bytes a memory
 * layout should hold and compare them with the bytes read back from the machine. The last tests
 * render the screen instead and look at its size and pixels. A new mode needs its layout described
 * correctly in the table, since the helpers compute addresses from it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "pc/pc.h"
#include "pc/virtual/bios/bios_data.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {
namespace {

// The width and height are the size that modes 0x31 and 0x32 take on; the other modes in the
// geometry table keep their own size whatever is passed here.
Config config_for(Adapter a, uint16_t w, uint16_t h) {
  Config c;
  c.adapter = a;
  c.mouse = false;
  c.user_width = w;
  c.user_height = h;
  return c;
}

// A fresh machine, installed for the PC interface while the test runs.
struct Pc {
  // The machine is built in the initialiser list, so install() receives a finished object. Calls
  // through the pc:: interface, such as pc::far_ptr in the palette test, depend on this
  // installation; the destructor takes it away again before m is destroyed.
  explicit Pc(Adapter a, uint16_t w = 800, uint16_t h = 600) : m(config_for(a, w, h)) {
    install(&m);
  }
  ~Pc() { install(nullptr); }

  // Calls the machine's interrupt directly and returns the registers as the BIOS left them. A test
  // spots an ignored call by finding its own input values in the result.
  pc::Regs bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                uint16_t es = Machine::kDataSegment) {
    pc::Regs r;
    r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx, r.si = 0x5151, r.di = 0xD1D1;
    pc::SegRegs s;
    s.ds = Machine::kDataSegment;
    s.es = es;
    m.interrupt(0x10, r, s);
    return r;
  }
  void set_mode(uint8_t al) { bios(al); }
  // The row goes in DH and the column in DL, so row 5, column 7 is 0x0507. BH is 0, which makes
  // both cursor helpers work on page 0 only.
  void cursor(int row, int col) { bios(0x0200, 0, 0, static_cast<uint16_t>((row << 8) | col)); }
  std::pair<int, int> cursor() {
    const pc::Regs r = bios(0x0300);
    return {r.dh(), r.dl()};
  }
  void tty(uint8_t c, uint8_t colour = 0x07) { bios(static_cast<uint16_t>(0x0E00 | c), colour); }
  // The library's 6845 probe: register 15 written and read back.
  bool crtc_answers(uint16_t port) {
    // The index goes to the port and the data to the port above it. The old value is put back
    // because register 15 is the low byte of the hardware cursor address, but the index register
    // stays at 15 afterwards.
    m.out(port, 0x0F);
    const uint8_t saved = m.in(static_cast<uint16_t>(port + 1));
    m.out(static_cast<uint16_t>(port + 1), 0x5A);
    const bool ok = m.in(static_cast<uint16_t>(port + 1)) == 0x5A;
    m.out(static_cast<uint16_t>(port + 1), saved);
    return ok;
  }
  // Takes bit 7 of the status port as first read and waits for it to differ. If 0x8000 further
  // reads all agree with the first, the bit counts as fixed and the answer is false.
  bool hercules_retrace_moves() {
    const uint8_t first = m.in(0x3BA) & 0x80;
    for (int i = 0; i < 0x8000; ++i)
      if ((m.in(0x3BA) & 0x80) != first) return true;
    return false;
  }
  // Registers 14 and 15 hold the high and low byte of the cursor address. The result counts
  // character cells, not bytes: row 2, column 6 on 80 columns gives 166.
  uint16_t crtc_cursor(uint16_t port) {
    m.out(port, 0x0E);
    const uint8_t hi = m.in(static_cast<uint16_t>(port + 1));
    m.out(port, 0x0F);
    return static_cast<uint16_t>((hi << 8) | m.in(static_cast<uint16_t>(port + 1)));
  }

  Machine m;
};

// Flags are part of the comparison, so a call that is meant to be ignored must not even touch the
// carry flag.
bool same_regs(const pc::Regs& a, const pc::Regs& b) {
  return a.ax == b.ax && a.bx == b.bx && a.cx == b.cx && a.dx == b.dx && a.si == b.si &&
         a.di == b.di && a.flags == b.flags;
}

// ---- Screen contents, read back as the layouts have them ------------------------------

enum class Kind { text, cga4, cga2, planar };

// Describes one mode for the address arithmetic below. In the planar and two-colour layouts a
// character is one byte wide, in the four-colour layout two, and only cell_bytes accounts for
// that.
struct Layout {
  Kind kind;
  int columns;  // character columns (bytes per scan line in planar modes)
  int rows;
  int ch;  // glyph height in graphics modes
};

uint16_t cga_line(int y) { return static_cast<uint16_t>((y & 1) * 0x2000 + (y >> 1) * 80); }

// The bytes scan line y of a glyph puts in its cell: one per plane in planar modes, the
// CPU bytes in the CGA layouts.
std::vector<uint8_t> glyph_bytes(Kind k, uint8_t bits, uint8_t colour) {
  // In planar modes each set colour bit puts the glyph row in its plane and each clear bit puts
  // zero there: colour 5 fills planes 0 and 2. The result assumes a background of colour 0.
  switch (k) {
    case Kind::planar: {
      std::vector<uint8_t> v;
      for (int p = 0; p < 4; ++p) v.push_back((colour >> p) & 1 ? bits : 0);
      return v;
    }
    case Kind::cga4: {
      uint16_t w = 0;
      // Each glyph dot widens to a two-bit pixel, leftmost in the top bits. Bits 0x80 in colour 2
      // give the word 0x8000, returned as 0x80, 0x00: high byte first, the order in which
      // cell_bytes reads memory.
      for (int i = 0; i < 8; ++i)
        if (bits & (0x80 >> i)) w = static_cast<uint16_t>(w | ((colour & 3) << (14 - 2 * i)));
      return {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
    }
    default: return {static_cast<uint8_t>(colour & 1 ? bits : 0)};
  }
}

// Reads what memory holds for one scan line of a cell, in the same shape as glyph_bytes so that
// the two vectors compare directly. Planes are read straight from the adapter, so the result does
// not depend on which plane the CPU window would select. Text cells give an empty vector.
std::vector<uint8_t> cell_bytes(Pc& pc, const Layout& l, int row, int col, int y) {
  Machine& m = pc.m;
  switch (l.kind) {
    case Kind::planar: {
      const uint32_t off = static_cast<uint32_t>((row * l.ch + y) * l.columns + col);
      return {m.ega.plane(0, off), m.ega.plane(1, off), m.ega.plane(2, off), m.ega.plane(3, off)};
    }
    case Kind::cga4: {
      const auto off = static_cast<uint16_t>(cga_line(row * l.ch + y) + 2 * col);
      return {m.read(0xB800, off), m.read(0xB800, static_cast<uint16_t>(off + 1))};
    }
    case Kind::cga2: return {m.read(0xB800, static_cast<uint16_t>(cga_line(row * l.ch + y) + col))};
    default: return {};
  }
}

// True when cell (row, col) shows character c (in colour `colour` in graphics modes).
bool cell_shows(Pc& pc, const Layout& l, int row, int col, uint8_t c, uint8_t colour,
                uint16_t text_seg = 0xB800) {
  // In text modes only the character byte is compared; the colour argument is ignored, so tests
  // that care about the attribute read it themselves.
  if (l.kind == Kind::text)
    return pc.m.read(text_seg, static_cast<uint16_t>(2 * (row * l.columns + col))) == c;
  const uint8_t* g = pc.m.fonts.glyph(l.ch, c);
  for (int y = 0; y < l.ch; ++y)
    if (cell_bytes(pc, l, row, col, y) != glyph_bytes(l.kind, g[y], colour)) return false;
  // Reaching this point means every scan line matched exactly, background dots included. A glyph
  // drawn over leftovers of another one does not count as shown.
  return true;
}

// ---- Detection --------------------------------------------------------------------

TEST(VideoBios, DetectionAnswersPerAdapter) {
  // A value of -1 stands for an adapter whose BIOS lacks the call, where the registers must come
  // back as they went in. The other columns hold what the port probes and the start-up mode should
  // give.
  struct Case {
    Adapter a;
    int dcc_bl;  // AX=1A00h: BL with AL=1Ah, or -1 for registers unchanged
    int ega_bh;  // AH=12h BL=10h: BH (with BL 3, CH 0), or -1 for unchanged
    int ega_cl;
    bool crtc_3d4, crtc_3b4, hercules;
    uint8_t boot_mode;
  } cases[] = {
      {Adapter::none, -1, -1, 0, false, false, false, 0x00},
      {Adapter::mda, -1, -1, 0, false, true, false, 0x07},
      {Adapter::cga, -1, -1, 0, true, false, false, 0x03},
      {Adapter::hercules, -1, -1, 0, false, true, true, 0x07},
      {Adapter::ega, -1, 0, 0x07, true, false, false, 0x03},
      {Adapter::ega_enhanced, -1, 0, 0x09, true, false, false, 0x03},
      {Adapter::ega_mono, -1, 1, 0x0B, false, true, false, 0x07},
      {Adapter::ega_mono_hercules, -1, 1, 0x0B, false, true, true, 0x07},
      {Adapter::vga, 0x08, 0, 0x09, true, false, false, 0x03},
      {Adapter::vga_mono, 0x07, 1, 0x0B, false, true, false, 0x07},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(adapter_name(k.a));
    Pc pc(k.a);
    // The inputs are values that no real answer uses, so an untouched register can be told from a
    // filled one.
    pc::Regs r = pc.bios(0x1A00, 0x1234, 0x5678, 0x9ABC);
    if (k.dcc_bl < 0) {
      EXPECT_EQ(r.ax, 0x1A00);
      EXPECT_EQ(r.bx, 0x1234);
    } else {
      EXPECT_EQ(r.al(), 0x1A);
      EXPECT_EQ(r.bl(), k.dcc_bl);
      EXPECT_EQ(r.bh(), 0x00);
    }
    EXPECT_EQ(r.cx, 0x5678);
    // BL=10h selects the query. BH=FFh and CL=0Fh match none of the answers in the table, so a
    // reply that happened to equal the input cannot hide a call that did nothing.
    r = pc.bios(0x1200, 0xFF10, 0x000F);
    if (k.ega_bh < 0) {
      EXPECT_EQ(r.bx, 0xFF10);
      EXPECT_EQ(r.cx, 0x000F);
    } else {
      EXPECT_EQ(r.bh(), k.ega_bh);
      EXPECT_EQ(r.bl(), 3);
      EXPECT_EQ(r.ch(), 0);
      EXPECT_EQ(r.cl(), k.ega_cl);
    }
    EXPECT_EQ(pc.m.bda(bda::ega_info) & bda::ega_info_bits::inactive, 0);
    EXPECT_EQ(pc.crtc_answers(0x3D4), k.crtc_3d4);
    EXPECT_EQ(pc.crtc_answers(0x3B4), k.crtc_3b4);
    EXPECT_EQ(pc.hercules_retrace_moves(), k.hercules);
    // Power-on leaves the start-up text mode, cleared.
    EXPECT_EQ(pc.m.bda(bda::video_mode), k.boot_mode);
    // Mode 0 is the machine without an adapter, which has no screen to look at. Otherwise byte 0
    // is the first character and byte 3999 the attribute of the last of 2000 cells.
    if (k.boot_mode != 0) {
      const uint16_t seg = k.boot_mode == 7 ? 0xB000 : 0xB800;
      EXPECT_EQ(pc.m.read(seg, 0), 0x20);
      EXPECT_EQ(pc.m.read(seg, 3999), 0x07);
    }
  }
}

// ---- Mode set -----------------------------------------------------------------------

TEST(VideoBios, ModeSetClearsMemoryUnlessBit7) {
  // Several offsets sit at the very end of the shown memory, to catch a clear that stops short:
  // 0x3F3F ends the odd bank in mode 4, 27999 is 80 * 350 - 1, and 59999 is 100 * 600 - 1. In text
  // modes an even offset is cleared to a space and an odd one to attribute 07.
  struct Case {
    Adapter a;
    uint8_t mode;
    uint16_t seg, off;  // a byte the mode shows
    uint8_t cleared;
  } cases[] = {
      {Adapter::vga, 0x03, 0xB800, 3998, 0x20},     {Adapter::cga, 0x03, 0xB800, 3999, 0x07},
      {Adapter::mda, 0x07, 0xB000, 3998, 0x20},     {Adapter::hercules, 0x07, 0xB000, 1, 0x07},
      {Adapter::cga, 0x04, 0xB800, 0x3F3F, 0x00},   {Adapter::vga, 0x06, 0xB800, 0x2000, 0x00},
      {Adapter::ega, 0x10, 0xA000, 27999, 0x00},    {Adapter::vga, 0x12, 0xA000, 38399, 0x00},
      {Adapter::ega_mono, 0x0F, 0xA000, 100, 0x00}, {Adapter::vga, 0x32, 0xA000, 59999, 0x00},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << adapter_name(k.a) << " mode " << int(k.mode));
    Pc pc(k.a);
    const bool planar = k.seg == 0xA000;
    const bool ega = pc.m.ega.present();
    // In planar modes the mark is written to each plane directly, so the adapter's write mode and
    // map mask have no say in where it lands.
    auto mark = [&] {
      if (planar)
        for (int p = 0; p < 4; ++p) pc.m.ega.set_plane(p, k.off, 0x5A);
      else
        pc.m.write(k.seg, k.off, 0x5A);
    };
    // All four planes must still hold the mark; one cleared plane is enough to make this false.
    auto marked = [&] {
      if (!planar) return pc.m.read(k.seg, k.off) == 0x5A;
      for (int p = 0; p < 4; ++p)
        if (pc.m.ega.plane(p, k.off) != 0x5A) return false;
      return true;
    };
    pc.set_mode(k.mode);
    mark();
    // Shows that the mark can be read back at all. Without this, memory that ignores writes could
    // pass the clearing check below.
    ASSERT_TRUE(marked());
    pc.set_mode(k.mode);
    if (planar) {
      for (int p = 0; p < 4; ++p) EXPECT_EQ(pc.m.ega.plane(p, k.off), 0) << p;
    } else {
      EXPECT_EQ(pc.m.read(k.seg, k.off), k.cleared);
    }
    mark();
    // Bit 7 asks the BIOS to keep memory. The data area must store the mode without that bit on
    // every adapter.
    pc.set_mode(static_cast<uint8_t>(k.mode | 0x80));
    EXPECT_TRUE(marked());
    EXPECT_EQ(pc.m.bda(bda::video_mode), k.mode);
    // An EGA or VGA remembers the request in its information byte, and function 0Fh adds it back
    // to the mode it reports. The plain mode set that follows must clear it, or the bit would
    // stick.
    if (ega) {
      EXPECT_NE(pc.m.bda(bda::ega_info) & bda::ega_info_bits::no_clear, 0);
      EXPECT_EQ(pc.bios(0x0F00).al(), k.mode | 0x80);
      pc.set_mode(k.mode);
      EXPECT_EQ(pc.m.bda(bda::ega_info) & bda::ega_info_bits::no_clear, 0);
      EXPECT_EQ(pc.bios(0x0F00).al(), k.mode);
    }
  }
}

TEST(VideoBios, DataAreaAndReadModeAfterModeSet) {
  // Expected data area contents after a mode set. Rows follow from the height in modes that use
  // the configured size: 600 lines of 16-line characters give 37 whole rows, stored as 36, and 800
  // dots give 100 columns.
  struct Case {
    Adapter a;
    uint8_t mode;
    uint16_t user_w, user_h;
    uint16_t columns, page_size, crtc;
    uint8_t rows_minus_one, char_height;
    uint16_t equipment_video, cursor_type;
    uint8_t mode_control, palette;
  } cases[] = {
      {Adapter::cga, 0x03, 800, 600, 80, 0x1000, 0x3D4, 24, 8, 0x20, 0x0607, 0x29, 0x30},
      {Adapter::cga, 0x01, 800, 600, 40, 0x0800, 0x3D4, 24, 8, 0x10, 0x0607, 0x28, 0x30},
      {Adapter::cga, 0x04, 800, 600, 40, 0x4000, 0x3D4, 24, 8, 0x20, 0x0607, 0x2A, 0x30},
      {Adapter::cga, 0x06, 800, 600, 80, 0x4000, 0x3D4, 24, 8, 0x20, 0x0607, 0x1E, 0x3F},
      {Adapter::mda, 0x07, 800, 600, 80, 0x1000, 0x3B4, 24, 14, 0x30, 0x0B0C, 0x29, 0x30},
      {Adapter::hercules, 0x07, 800, 600, 80, 0x1000, 0x3B4, 24, 14, 0x30, 0x0B0C, 0x29, 0x30},
      {Adapter::ega, 0x03, 800, 600, 80, 0x1000, 0x3D4, 24, 8, 0x20, 0x0607, 0x29, 0x30},
      {Adapter::ega, 0x0D, 800, 600, 40, 0x2000, 0x3D4, 24, 8, 0x20, 0x0607, 0x2A, 0x30},
      {Adapter::ega_enhanced, 0x03, 800, 600, 80, 0x1000, 0x3D4, 24, 14, 0x20, 0x0607, 0x29, 0x30},
      {Adapter::ega_enhanced, 0x10, 800, 600, 80, 0x8000, 0x3D4, 24, 14, 0x20, 0x0607, 0x1E, 0x30},
      {Adapter::ega_mono, 0x0F, 800, 600, 80, 0x8000, 0x3B4, 24, 14, 0x30, 0x0607, 0x1E, 0x30},
      {Adapter::vga, 0x03, 800, 600, 80, 0x1000, 0x3D4, 24, 16, 0x20, 0x0607, 0x29, 0x30},
      {Adapter::vga, 0x12, 800, 600, 80, 0xA000, 0x3D4, 29, 16, 0x20, 0x0607, 0x1E, 0x30},
      {Adapter::vga_mono, 0x11, 800, 600, 80, 0xA000, 0x3B4, 29, 16, 0x30, 0x0607, 0x1E, 0x30},
      {Adapter::vga, 0x32, 800, 600, 100, 0xFFFF, 0x3D4, 36, 16, 0x20, 0x0607, 0x1E, 0x30},
      {Adapter::vga, 0x31, 640, 400, 80, 0x8000, 0x3D4, 24, 16, 0x20, 0x0607, 0x1E, 0x30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << adapter_name(k.a) << " mode " << int(k.mode));
    Pc pc(k.a, k.user_w, k.user_h);
    // The cursor and the active page are moved off zero first; otherwise the zero checks below
    // would hold even if the mode set never reset them.
    pc.cursor(5, 7);
    pc.m.set_bda(bda::active_page, 3);
    pc.set_mode(k.mode);
    Machine& m = pc.m;
    EXPECT_EQ(m.bda(bda::video_mode), k.mode);
    EXPECT_EQ(m.bda_word(bda::columns), k.columns);
    EXPECT_EQ(m.bda_word(bda::page_size), k.page_size);
    EXPECT_EQ(m.bda_word(bda::page_start), 0);
    EXPECT_EQ(m.bda_word(bda::cursor_position), 0);
    EXPECT_EQ(m.bda_word(bda::cursor_type), k.cursor_type);
    EXPECT_EQ(m.bda(bda::active_page), 0);
    EXPECT_EQ(m.bda_word(bda::crtc_base), k.crtc);
    EXPECT_EQ(m.bda(bda::mode_control), k.mode_control);
    EXPECT_EQ(m.bda(bda::cga_palette), k.palette);
    EXPECT_EQ(m.bda(bda::rows_minus_one), k.rows_minus_one);
    EXPECT_EQ(m.bda_word(bda::char_height), k.char_height);
    EXPECT_EQ(m.bda_word(bda::equipment) & bda::equipment_video::mask, k.equipment_video);
    // Only adapters with an EGA or VGA BIOS fill the information byte. Bit 1 marks a monochrome
    // display, which the case shows by its 0x3B4 register base.
    if (m.ega.present()) {
      const bool mono = k.crtc == 0x3B4;
      EXPECT_EQ(m.bda(bda::ega_info), 0x60 | (mono ? 0x02 : 0x00));
    } else {
      EXPECT_EQ(m.bda(bda::ega_info), 0);
    }
    // BL goes in as 0x34 and must survive, while BH is overwritten with the active page. AH
    // carries only the low byte of the column count.
    const pc::Regs r = pc.bios(0x0F00, 0x1234);
    EXPECT_EQ(r.al(), k.mode);
    EXPECT_EQ(r.ah(), k.columns & 0xFF);
    EXPECT_EQ(r.bh(), 0);
    EXPECT_EQ(r.bl(), 0x34);
  }
}

TEST(VideoBios, ModesTheAdapterLacksAreIgnored) {
  struct Case {
    Adapter a;
    uint8_t mode;
  } cases[] = {
      {Adapter::mda, 0x03},      {Adapter::mda, 0x04},      {Adapter::hercules, 0x06},
      {Adapter::cga, 0x07},      {Adapter::cga, 0x0D},      {Adapter::ega, 0x07},
      {Adapter::ega, 0x0F},      {Adapter::ega, 0x12},      {Adapter::ega_enhanced, 0x11},
      {Adapter::ega_mono, 0x03}, {Adapter::ega_mono, 0x10}, {Adapter::ega_mono, 0x32},
      {Adapter::vga, 0x07},      {Adapter::vga, 0x0F},      {Adapter::vga, 0x13},
      {Adapter::vga_mono, 0x03}, {Adapter::vga_mono, 0x12}, {Adapter::vga_mono, 0x32},
      {Adapter::none, 0x03},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << adapter_name(k.a) << " mode " << int(k.mode));
    Pc pc(k.a);
    // The start-up mode tells where the text screen lies. A character and a cursor position are
    // planted there, since a mode set that went ahead would wipe both.
    const uint8_t before = pc.m.bda(bda::video_mode);
    const uint16_t seg = before == 7 ? 0xB000 : 0xB800;
    pc.m.write(seg, 10, 'K');
    pc.cursor(3, 4);
    pc::Regs r;
    // The registers are filled by hand, not through Pc::bios, because the test needs the exact
    // input, flags included, to compare with the result.
    r.ax = k.mode, r.bx = 0x1234, r.cx = 0x5678, r.dx = 0x9ABC;
    const pc::Regs in = r;
    pc::SegRegs s;
    pc.m.interrupt(0x10, r, s);
    EXPECT_TRUE(same_regs(r, in));
    EXPECT_EQ(pc.m.bda(bda::video_mode), before);
    // The machine without an adapter starts in mode 0 and is judged by its registers and mode
    // alone.
    if (before != 0) {
      EXPECT_EQ(pc.m.read(seg, 10), 'K');
      EXPECT_EQ(pc.cursor(), std::make_pair(3, 4));
    }
  }
}

// ---- Teletype and character output ----------------------------------------------------

struct GraphicsCase {
  // Despite the name the table below also holds text modes, so tests using it must check the
  // layout kind before they look at dots or colours.
  Adapter a;
  uint8_t mode;
  Layout layout;
  uint8_t colour;
};

// The layouts are written out by hand as the expected answer. Mode 0x32 has 100 columns and 37
// rows because Pc defaults to 800 by 600. Each colour fits its mode: at most 3 with two bits per
// pixel, 1 with one.
const GraphicsCase kScreens[] = {
    {Adapter::vga, 0x03, {Kind::text, 80, 25, 16}, 0x07},
    {Adapter::cga, 0x03, {Kind::text, 80, 25, 8}, 0x07},
    {Adapter::cga, 0x04, {Kind::cga4, 40, 25, 8}, 0x02},
    {Adapter::cga, 0x06, {Kind::cga2, 80, 25, 8}, 0x01},
    {Adapter::vga, 0x04, {Kind::cga4, 40, 25, 8}, 0x03},
    {Adapter::ega, 0x0D, {Kind::planar, 40, 25, 8}, 0x0E},
    {Adapter::ega_enhanced, 0x10, {Kind::planar, 80, 25, 14}, 0x0B},
    {Adapter::ega_mono, 0x0F, {Kind::planar, 80, 25, 14}, 0x01},
    {Adapter::vga, 0x12, {Kind::planar, 80, 30, 16}, 0x0F},
    {Adapter::vga, 0x32, {Kind::planar, 100, 37, 16}, 0x05},
};

TEST(VideoBios, TeletypePutsTheGlyphAtTheCursorAndAdvances) {
  for (const GraphicsCase& k : kScreens) {
    SCOPED_TRACE(::testing::Message() << adapter_name(k.a) << " mode " << int(k.mode));
    Pc pc(k.a);
    pc.set_mode(k.mode);
    pc.cursor(2, 5);
    // In text modes the colour passed to teletype has no effect: the cell keeps the attribute that
    // was there, which the mode set left as 07.
    pc.tty('A', k.colour);
    EXPECT_TRUE(cell_shows(pc, k.layout, 2, 5, 'A', k.colour));
    EXPECT_EQ(pc.cursor(), std::make_pair(2, 6));
    if (k.layout.kind == Kind::text) {
      EXPECT_EQ(pc.m.read(0xB800, 2 * (2 * 80 + 5) + 1), 0x07);  // attribute kept
      EXPECT_EQ(pc.crtc_cursor(0x3D4), 2 * 80 + 6);
    } else {
      EXPECT_FALSE(cell_shows(pc, k.layout, 2, 6, 'A', k.colour));
    }
    // Exclusive-or draws the glyph's dots over what is there; twice restores it.
    std::vector<std::vector<uint8_t>> before;
    if (k.layout.kind != Kind::text) {
      for (int y = 0; y < k.layout.ch; ++y) before.push_back(cell_bytes(pc, k.layout, 2, 5, y));
      // Teletype has moved the cursor to column 6, so it goes back before function 09h, which
      // draws at the cursor. Bit 7 in BL selects exclusive-or in these modes.
      pc.cursor(2, 5);
      pc.bios(0x0900 | 'B', 0x80 | k.colour, 1);
      // The cell now holds A combined with B, so it matches neither; drawing B a second time
      // cancels it and must bring back each saved scan line.
      EXPECT_FALSE(cell_shows(pc, k.layout, 2, 5, 'A', k.colour));
      pc.bios(0x0900 | 'B', 0x80 | k.colour, 1);
      for (int y = 0; y < k.layout.ch; ++y)
        EXPECT_EQ(cell_bytes(pc, k.layout, 2, 5, y), before[y]) << y;
      EXPECT_EQ(pc.cursor(), std::make_pair(2, 5));  // 09h does not move it
    }
    if (k.layout.kind == Kind::planar) {
      // The graphics controller is back as a mode set leaves it.
      EXPECT_EQ(pc.m.ega.gc(GcIndex::mode), 0x00);
      EXPECT_EQ(pc.m.ega.gc(GcIndex::data_rotate), 0x00);
      EXPECT_EQ(pc.m.ega.gc(GcIndex::enable_set_reset), 0x00);
      EXPECT_EQ(pc.m.ega.gc(GcIndex::bit_mask), 0xFF);
      EXPECT_EQ(pc.m.ega.seq(SeqIndex::map_mask), 0x0F);
    }
  }
}

TEST(VideoBios, TeletypeControlsWrapAndScroll) {
  for (const GraphicsCase& k : kScreens) {
    SCOPED_TRACE(::testing::Message() << adapter_name(k.a) << " mode " << int(k.mode));
    Pc pc(k.a);
    pc.set_mode(k.mode);
    const Layout& l = k.layout;
    const int last_row = l.rows - 1, last_col = l.columns - 1;
    pc.cursor(4, 3);
    // The bell is a counter on the BIOS object, so the test compares it with the value before the
    // call instead of assuming it starts at zero.
    const uint32_t bells = pc.m.video_bios.bells();
    pc.tty(0x07);
    EXPECT_EQ(pc.m.video_bios.bells(), bells + 1);
    EXPECT_EQ(pc.cursor(), std::make_pair(4, 3));
    pc.tty('\b');
    EXPECT_EQ(pc.cursor(), std::make_pair(4, 2));
    pc.tty('\r');
    EXPECT_EQ(pc.cursor(), std::make_pair(4, 0));
    // A backspace in column 0 stays put; it does not climb to the end of the row above.
    pc.tty('\b');
    EXPECT_EQ(pc.cursor(), std::make_pair(4, 0));
    pc.tty('\n');
    EXPECT_EQ(pc.cursor(), std::make_pair(5, 0));
    EXPECT_FALSE(cell_shows(pc, l, 4, 0, 0x07, k.colour));  // the bell drew nothing
    // Past the last column the cursor wraps to the next line.
    pc.cursor(1, last_col);
    // The T at the end of row 1 doubles as a marker: after the single scroll below it must be
    // found at the end of row 0.
    pc.tty('T', k.colour);
    EXPECT_EQ(pc.cursor(), std::make_pair(2, 0));
    // Past the bottom line the screen scrolls up one line.
    pc.cursor(last_row, last_col);
    // Writing in the bottom right cell wraps and scrolls within the same call, so the Z itself
    // ends up one row higher and the cursor rests on the fresh bottom row.
    pc.tty('Z', k.colour);
    EXPECT_EQ(pc.cursor(), std::make_pair(last_row, 0));
    EXPECT_TRUE(cell_shows(pc, l, 0, last_col, 'T', k.colour));
    EXPECT_TRUE(cell_shows(pc, l, last_row - 1, last_col, 'Z', k.colour));
    // A blank cell is a space in text modes. In graphics modes colour 0 turns each glyph into zero
    // bytes, so the character code 0 passed here does not matter.
    EXPECT_TRUE(cell_shows(pc, l, last_row, last_col, l.kind == Kind::text ? ' ' : 0, 0));
    // A line feed on the bottom row scrolls again, taking the Z to the second row above the last.
    pc.tty('\n');
    EXPECT_EQ(pc.cursor(), std::make_pair(last_row, 0));
    EXPECT_TRUE(cell_shows(pc, l, last_row - 2, last_col, 'Z', k.colour));
  }
}

TEST(VideoBios, WriteCharacterInTextModes) {
  Pc pc(Adapter::vga);
  pc.set_mode(0x03);
  // Two cells are left on the page from here, so a count of 5 has to be cut. Offset 4000 is the
  // first byte after the 25 rows and must keep its cleared value.
  pc.cursor(24, 78);
  pc.bios(0x0900 | 'x', 0x001E, 5);  // 09h: char and attribute, stops at the page end
  EXPECT_EQ(pc.m.read(0xB800, 2 * (24 * 80 + 78)), 'x');
  EXPECT_EQ(pc.m.read(0xB800, 2 * (24 * 80 + 79) + 1), 0x1E);
  EXPECT_EQ(pc.m.read(0xB800, 4000), 0x20);
  EXPECT_EQ(pc.cursor(), std::make_pair(24, 78));
  pc.cursor(0, 79);
  // Starting in the last column of row 0, the second character goes to offset 160, the first cell
  // of row 1. The attribute there stays 07 because 0Ah ignores BL in text modes.
  pc.bios(0x0A00 | 'y', 0x004F, 2);  // 0Ah: char only, runs on into the next row
  EXPECT_EQ(pc.m.read(0xB800, 2 * 79), 'y');
  EXPECT_EQ(pc.m.read(0xB800, 2 * 79 + 1), 0x07);
  EXPECT_EQ(pc.m.read(0xB800, 2 * 80), 'y');
  // Another page: its own cursor, its own memory, the hardware cursor untouched.
  pc.bios(0x0200, 0x0100, 0, 0x0102);
  pc.bios(0x0900 | 'p', 0x0170, 1);
  EXPECT_EQ(pc.m.read(0xB800, 0x1000 + 2 * (80 + 2)), 'p');
  EXPECT_EQ(pc.m.read(0xB800, 0x1000 + 2 * (80 + 2) + 1), 0x70);
  EXPECT_EQ(pc.bios(0x0300, 0x0100).dx, 0x0102);
  // Still 79, the cell of page 0's cursor at row 0, column 79: setting the cursor of page 1 must
  // not move the one on display.
  EXPECT_EQ(pc.crtc_cursor(0x3D4), 79);
}

// ---- Scroll ---------------------------------------------------------------------------

TEST(VideoBios, ScrollUpMovesTheWindowAndBlanksWithBh) {
  for (Adapter a : {Adapter::cga, Adapter::mda, Adapter::vga}) {
    SCOPED_TRACE(adapter_name(a));
    Pc pc(a);
    const uint16_t seg = pc.m.bda(bda::video_mode) == 7 ? 0xB000 : 0xB800;
    auto cell = [&](int row, int col) { return static_cast<uint16_t>(2 * (row * 80 + col)); };
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        // The character tells the row a cell came from and the attribute its column, so any cell
        // can be traced after the move. Rows 10 and 11 appear as ':' and ';', the characters after
        // '9'.
        pc.m.write(seg, cell(row, col), static_cast<uint8_t>('0' + row));
        pc.m.write(seg, cell(row, col) + 1, static_cast<uint8_t>(col));
      }
    // AL=2 in rows 5-10, columns 10-20: two rows move up, two go blank with BH.
    pc.bios(0x0602, 0x1E00, 0x050A, 0x0A14);
    EXPECT_EQ(pc.m.read(seg, cell(5, 10)), '7');
    // Row 8 now holds what was in row 10, and its attribute of 20 shows that the colour byte moved
    // with the character.
    EXPECT_EQ(pc.m.read(seg, cell(8, 20)), ':');
    EXPECT_EQ(pc.m.read(seg, cell(8, 20) + 1), 20);
    EXPECT_EQ(pc.m.read(seg, cell(9, 15)), ' ');
    EXPECT_EQ(pc.m.read(seg, cell(10, 10) + 1), 0x1E);
    EXPECT_EQ(pc.m.read(seg, cell(5, 9)), '5');    // left of the window
    EXPECT_EQ(pc.m.read(seg, cell(5, 21)), '5');   // right of it
    EXPECT_EQ(pc.m.read(seg, cell(11, 15)), ';');  // below it
    // AL=0 blanks the whole window; a corner past the screen is clipped to it.
    pc.bios(0x0600, 0x7100, 0x0000, 0x30FF);
    // Corner 0x30FF means row 48, column 255. Clipped to the screen it covers 25 * 80 = 2000
    // cells, each now a space with the attribute from BH.
    for (int i = 0; i < 2000; ++i) {
      ASSERT_EQ(pc.m.read(seg, static_cast<uint16_t>(2 * i)), ' ') << i;
      ASSERT_EQ(pc.m.read(seg, static_cast<uint16_t>(2 * i + 1)), 0x71) << i;
    }
    EXPECT_EQ(pc.m.read(seg, 4000), 0x20);  // past the screen: untouched (cleared to 0720)
    EXPECT_EQ(pc.m.read(seg, 4001), 0x07);
  }
}

TEST(VideoBios, ScrollUpInGraphicsModes) {
  // In planar modes BH is a colour, so 0x04 fills plane 2 with ones and 0x09 fills planes 0 and 3.
  // In the CGA layouts BH is the byte stored as it is, whatever pixels it makes.
  struct Case {
    Adapter a;
    uint8_t mode;
    Layout layout;
    uint8_t fill;                // BH
    std::vector<uint8_t> blank;  // what a blank glyph row holds
  } cases[] = {
      {Adapter::vga, 0x12, {Kind::planar, 80, 30, 16}, 0x04, {0x00, 0x00, 0xFF, 0x00}},
      {Adapter::ega, 0x0E, {Kind::planar, 80, 25, 8}, 0x09, {0xFF, 0x00, 0x00, 0xFF}},
      {Adapter::cga, 0x04, {Kind::cga4, 40, 25, 8}, 0x55, {0x55, 0x55}},
      {Adapter::cga, 0x06, {Kind::cga2, 80, 25, 8}, 0xF0, {0xF0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << adapter_name(k.a) << " mode " << int(k.mode));
    Pc pc(k.a);
    pc.set_mode(k.mode);
    const Layout& l = k.layout;
    // Letters a to d go into rows 0 to 3 of column 3. The window starts at row 1, so the scroll
    // drops the b, lifts c and d, and leaves the a alone.
    for (int row = 0; row < 4; ++row) {
      pc.cursor(row, 3);
      pc.bios(static_cast<uint16_t>(0x0900 | ('a' + row)), 0x0001, 1);
    }
    // Rows 1-3, columns 2-5, one line up.
    pc.bios(0x0601, static_cast<uint16_t>(k.fill << 8), 0x0102, 0x0305);
    EXPECT_TRUE(cell_shows(pc, l, 0, 3, 'a', 1));
    EXPECT_TRUE(cell_shows(pc, l, 1, 3, 'c', 1));
    EXPECT_TRUE(cell_shows(pc, l, 2, 3, 'd', 1));
    for (int y = 0; y < l.ch; ++y) {
      EXPECT_EQ(cell_bytes(pc, l, 3, 3, y), k.blank) << y;
      EXPECT_EQ(cell_bytes(pc, l, 3, 6, y), glyph_bytes(l.kind, 0, 0)) << y;  // outside
    }
    // Filling with a colour may use the set/reset registers or another write mode; either left
    // switched on would change what later CPU writes do.
    if (l.kind == Kind::planar) {
      EXPECT_EQ(pc.m.ega.gc(GcIndex::mode), 0x00);
      EXPECT_EQ(pc.m.ega.gc(GcIndex::enable_set_reset), 0x00);
    }
  }
}

// ---- Palette, information, unknown functions --------------------------------------------

TEST(VideoBios, PaletteLoadThroughTheAttributeController) {
  for (Adapter a : {Adapter::ega, Adapter::vga}) {
    SCOPED_TRACE(adapter_name(a));
    Pc pc(a);
    pc.set_mode(0x10);
    // Sixteen palette registers followed by the overscan colour. The values run against the
    // register numbers, so a load in the wrong order or off by one shows up.
    static const uint8_t table[17] = {0x3F, 0x3E, 0x3D, 0x3C, 0x3B, 0x3A, 0x39, 0x38, 0x07,
                                      0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x2A};
    // The size goes along with the address so that the machine knows how many bytes lie behind the
    // pointer. That is what lets it turn down the four-byte table below.
    const pc::FarPtr p = pc::far_ptr(table, sizeof table);
    const pc::Regs r = pc.bios(0x1002, 0x1111, 0x2222, p.off, p.seg);
    EXPECT_EQ(r.ax, 0x1002);
    EXPECT_EQ(r.bx, 0x1111);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pc.m.ega.palette(i), table[i]) << i;
    EXPECT_EQ(pc.m.ega.attr(AttrIndex::overscan), 0x2A);
    EXPECT_NE(pc.m.ega.attr_index() & attr_address::palette_source, 0);  // display back on
    // A pointer to nothing, or to too few bytes, is ignored.
    static const uint8_t short_table[4] = {1, 2, 3, 4};
    const pc::FarPtr q = pc::far_ptr(short_table, sizeof short_table);
    pc.bios(0x1002, 0, 0, q.off, q.seg);
    pc.bios(0x1002, 0, 0, 0x0000, 0x7000);
    // Register 0 would read 1 had the short table been loaded even in part, so the old value shows
    // that the call was dropped before its first write.
    EXPECT_EQ(pc.m.ega.palette(0), 0x3F);
    EXPECT_EQ(pc.m.ega.attr(AttrIndex::overscan), 0x2A);
  }
}

TEST(VideoBios, UnknownFunctionsLeaveTheRegisters) {
  // The same call can be known on one adapter and unknown on another: 1A00h is answered by a VGA
  // but must pass untouched through an EGA, a CGA or a Hercules.
  struct Case {
    Adapter a;
    uint16_t ax, bx;
  } cases[] = {
      {Adapter::vga, 0x0100, 0x0000},  {Adapter::vga, 0x0501, 0x0000},
      {Adapter::vga, 0x0700, 0x0000},  {Adapter::vga, 0x1003, 0x0000},
      {Adapter::vga, 0x1130, 0x0000},  {Adapter::vga, 0x1200, 0xFF20},
      {Adapter::vga, 0x1A01, 0x0000},  {Adapter::vga, 0x4F00, 0x0000},
      {Adapter::vga, 0xFF00, 0x0000},  {Adapter::ega, 0x1A00, 0x0000},
      {Adapter::cga, 0x1200, 0xFF10},  {Adapter::cga, 0x1002, 0x0000},
      {Adapter::cga, 0x1A00, 0x0000},  {Adapter::mda, 0x1200, 0xFF10},
      {Adapter::hercules, 0x1A00, 0},  {Adapter::none, 0x0F00, 0x0000},
      {Adapter::none, 0x0300, 0x0000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << adapter_name(k.a) << " AX=" << std::hex << k.ax);
    Pc pc(k.a);
    pc::Regs in;
    in.ax = k.ax, in.bx = k.bx, in.cx = 0x000F, in.dx = 0x1234, in.si = 0x5678, in.di = 0x9ABC;
    // A definite flags value goes in as well, since same_regs compares it and a call that reports
    // an error through carry would fail here.
    in.flags = 0x0202;
    pc::Regs r = in;
    pc::SegRegs s;
    pc.m.interrupt(0x10, r, s);
    EXPECT_TRUE(same_regs(r, in));
  }
}

// ---- What the monitor shows -------------------------------------------------------------

TEST(VideoBios, RenderedGeometryPerMode) {
  // Text sizes follow from the cell: 80 columns of 9 dots by 25 rows of 14 lines give 720 by 350,
  // and 16 lines on a VGA give 400. Modes 0x31 and 0x32 must take the configured size.
  struct Case {
    Adapter a;
    uint8_t mode;
    uint16_t user_w, user_h;
    int width, height;
  } cases[] = {
      {Adapter::mda, 0x07, 800, 600, 720, 350},
      {Adapter::hercules, 0x07, 800, 600, 720, 350},
      {Adapter::cga, 0x03, 800, 600, 640, 200},
      {Adapter::cga, 0x01, 800, 600, 320, 200},
      {Adapter::cga, 0x04, 800, 600, 320, 200},
      {Adapter::cga, 0x06, 800, 600, 640, 200},
      {Adapter::ega, 0x03, 800, 600, 640, 200},
      {Adapter::ega, 0x04, 800, 600, 320, 200},
      {Adapter::ega, 0x0D, 800, 600, 320, 200},
      {Adapter::ega, 0x0E, 800, 600, 640, 200},
      {Adapter::ega, 0x10, 800, 600, 640, 350},
      {Adapter::ega_enhanced, 0x03, 800, 600, 640, 350},
      {Adapter::ega_enhanced, 0x01, 800, 600, 320, 350},
      {Adapter::ega_enhanced, 0x32, 800, 600, 800, 600},
      {Adapter::ega_enhanced, 0x31, 640, 400, 640, 400},
      {Adapter::ega_mono, 0x07, 800, 600, 720, 350},
      {Adapter::ega_mono, 0x0F, 800, 600, 640, 350},
      {Adapter::vga, 0x03, 800, 600, 720, 400},
      {Adapter::vga, 0x01, 800, 600, 360, 400},
      {Adapter::vga, 0x04, 800, 600, 320, 200},
      {Adapter::vga, 0x06, 800, 600, 640, 200},
      {Adapter::vga, 0x0D, 800, 600, 320, 200},
      {Adapter::vga, 0x0E, 800, 600, 640, 200},
      {Adapter::vga, 0x10, 800, 600, 640, 350},
      {Adapter::vga, 0x11, 800, 600, 640, 480},
      {Adapter::vga, 0x12, 800, 600, 640, 480},
      {Adapter::vga, 0x31, 1024, 512, 1024, 512},
      {Adapter::vga, 0x32, 800, 600, 800, 600},
      {Adapter::vga_mono, 0x07, 800, 600, 720, 400},
      {Adapter::vga_mono, 0x0F, 800, 600, 640, 350},
      {Adapter::vga_mono, 0x11, 800, 600, 640, 480},
      {Adapter::vga_mono, 0x31, 800, 600, 800, 600},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << adapter_name(k.a) << " mode " << int(k.mode));
    Pc pc(k.a, k.user_w, k.user_h);
    pc.set_mode(k.mode);
    // The frame starts out empty and render_screen sets its size; this test checks the dimensions
    // and leaves the pixels to the next one.
    Frame f;
    render_screen(pc.m, f);
    EXPECT_EQ(f.width, k.width);
    EXPECT_EQ(f.height, k.height);
  }
}

// A glyph the BIOS draws shows on the monitor where its cell is: a full block at row
// 1, column 2 fills exactly that cell with the foreground colour.
TEST(VideoBios, TeletypeGlyphShowsOnScreen) {
  struct Case {
    Adapter a;
    uint8_t mode;
    uint16_t user_w, user_h;
    int cell_w, cell_h;  // on the screen
    uint8_t colour;
    uint32_t rgb;
  } cases[] = {
      {Adapter::vga, 0x12, 800, 600, 8, 16, 0x0C, rgb(0xFF, 0x55, 0x55)},
      {Adapter::vga, 0x32, 1024, 480, 8, 16, 0x09, rgb(0x55, 0x55, 0xFF)},
      {Adapter::vga, 0x31, 800, 600, 8, 16, 0x01, rgb(0xFF, 0xFF, 0xFF)},
      {Adapter::ega_enhanced, 0x32, 800, 600, 8, 16, 0x0E, rgb(0xFF, 0xFF, 0x55)},
      {Adapter::ega, 0x0D, 800, 600, 8, 8, 0x02, rgb(0x00, 0xAA, 0x00)},
      {Adapter::cga, 0x04, 800, 600, 8, 8, 0x03, rgb(0xFF, 0xFF, 0xFF)},
      {Adapter::vga, 0x06, 800, 600, 8, 8, 0x01, rgb(0xFF, 0xFF, 0xFF)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << adapter_name(k.a) << " mode " << int(k.mode));
    Pc pc(k.a, k.user_w, k.user_h);
    pc.set_mode(k.mode);
    pc.cursor(1, 2);
    // Character 0xDB has all its dots set, so a correct picture is a solid rectangle and a shift
    // by a single pixel is visible at its edge.
    pc.tty(0xDB, k.colour);
    Frame f;
    render_screen(pc.m, f);
    // Cell 0,0 has nothing drawn in it, so its corner gives the background. It must differ from
    // the expected colour, or the loop below could not tell the block from its surroundings.
    const uint32_t background = f.at(0, 0);
    EXPECT_NE(background, k.rgb);
    // Covers three rows and four columns of cells, so the neighbours on each side of the block are
    // checked too. With 8 by 16 cells the block is x 16 to 23 and y 16 to 31.
    for (int y = 0; y < 3 * k.cell_h; ++y)
      for (int x = 0; x < 4 * k.cell_w; ++x) {
        const bool inside = y / k.cell_h == 1 && x / k.cell_w == 2;
        ASSERT_EQ(f.at(x, y), inside ? k.rgb : background) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace pcv
