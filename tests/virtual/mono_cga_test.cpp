// The MDA, Hercules and CGA cards through the machine's ports and memory: the answers
// the library's detection depends on, memory decoding, and what the renderer shows
// for bytes at given offsets.
#include <gtest/gtest.h>

#include <vector>

#include "pc/virtual/machine/machine.h"

namespace pcv {
namespace {

// Drives emulated MDA, Hercules and CGA cards by writing ports and memory, then compares what
// reads back and what is drawn with expected values. Where a test runs a table of cases, each case
// builds a fresh Pc, so no register or memory contents carry over from the case before. The
// picture tests prepare registers and video memory, then call render, which fills the frame held
// in the Pc. The pixel and cursor tests pass that frame to lit, which reduces it to a list of
// coordinates.
constexpr uint16_t kMonoCrtc = 0x3B4;
constexpr uint16_t kColourCrtc = 0x3D4;

// Each test builds its own machine and installs it for the time it runs.
struct Pc {
  // The configuration is the default one with just the adapter replaced. One Pc should exist at a
  // time, because the destructor clears the installed machine whichever object installed it.
  explicit Pc(Adapter a) : m(make(a)) { install(&m); }
  // The body runs before the member m is destroyed, so the installed pointer is cleared while the
  // machine still exists.
  ~Pc() { install(nullptr); }
  static Config make(Adapter a) {
    Config c;
    c.adapter = a;
    return c;
  }
  // The 6845 is reached through an index and data port pair: the register number has to go out
  // first, because the data write lands in whichever register was selected last.
  void crtc(uint16_t index_port, CrtcIndex r, uint8_t v) {
    m.out(index_port, static_cast<uint8_t>(r));
    m.out(static_cast<uint16_t>(index_port + 1), v);
  }
  // Loads registers 0 to 11 and then zeroes the start address, so that the picture begins at
  // offset 0 of video memory. The array reference makes a table of any other length a compile
  // error.
  void crtc_table(uint16_t index_port, const uint8_t (&regs)[12]) {
    for (int r = 0; r < 12; ++r) crtc(index_port, static_cast<CrtcIndex>(r), regs[r]);
    crtc(index_port, CrtcIndex::start_address_high, 0);
    crtc(index_port, CrtcIndex::start_address_low, 0);
  }
  // Addresses are physical and the counter is 32 bits wide, so a fill of 0x10000 bytes from B000
  // runs on through B800 instead of wrapping at the end of a segment. The bytes pass through the
  // card's decoding, so the ranges it answers must be enabled beforehand.
  void fill(uint16_t seg, uint32_t bytes, uint8_t v) {
    for (uint32_t i = 0; i < bytes; ++i) m.write_phys(Machine::phys(seg, 0) + i, v);
  }
  // The reference returned is to the member frame: it lasts as long as the Pc, and the next call
  // overwrites the picture behind it.
  const Frame& render() {
    render_screen(m, frame);
    return frame;
  }
  Machine m;
  Frame frame;
};

// The register values the library programs for the Hercules modes.
constexpr uint8_t kHercGraphicsCrtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                           0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
// Registers 1, 6 and 9 hold columns, rows and the last scan line of a row. Here 80 columns of 9
// dots give 720, and 25 rows of 13 + 1 lines give 350. In the graphics table, 45 columns of 16
// dots give 720, and 87 rows of 3 + 1 lines give 348.
constexpr uint8_t kHercTextCrtc[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                       0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

// 3BFh gets both permissions, graphics in bit 0 and the second page in bit 1. The first write to
// 3B8h selects graphics with video enable, bit 3, still clear; the last one sets it once the 6845
// is loaded. Pass 0x80 as page to display the second page. On return the memory of both pages is
// open to the program.
void hercules_graphics(Pc& pc, uint8_t page = 0) {
  pc.m.out(0x3BF, 0x03);
  pc.m.out(0x3B8, 0x03);
  pc.crtc_table(kMonoCrtc, kHercGraphicsCrtc);
  pc.m.out(0x3B8, static_cast<uint8_t>(0x0B | page));
}

// The library's cursor-register probe.
bool crtc_answers(Machine& m, uint16_t port) {
  // Register 0Fh, the low byte of the cursor address, can be read back on a 6845. With no card at
  // the port the read gives FFh, which differs from 5Ah, so the probe fails. The old value is put
  // back, but the index is left at 0Fh.
  m.out(port, 0x0F);
  const uint8_t saved = m.in(static_cast<uint16_t>(port + 1));
  m.out(static_cast<uint16_t>(port + 1), 0x5A);
  const bool ok = m.in(static_cast<uint16_t>(port + 1)) == 0x5A;
  m.out(static_cast<uint16_t>(port + 1), saved);
  return ok;
}

// Whether `mask` of `port` changes within `reads` reads.
bool bit_moves(Machine& m, uint16_t port, uint8_t mask, int reads) {
  // This first read is the reference and is not counted in `reads`. Nothing but the reads
  // themselves happens in between, so the status bits have to advance as the port is read.
  const uint8_t first = m.in(port) & mask;
  for (int i = 0; i < reads; ++i)
    if ((m.in(port) & mask) != first) return true;
  return false;
}

// The last row has an EGA beside a Hercules, so the mono ports must answer while the colour ones
// stay silent.
TEST(MonoCga, DetectionAnswers) {
  struct Case {
    Adapter adapter;
    bool colour_crtc, mono_crtc, herc_retrace, cga_status;
  } cases[] = {
      {Adapter::none, false, false, false, false},
      {Adapter::mda, false, true, false, false},
      {Adapter::hercules, false, true, true, false},
      {Adapter::cga, true, false, false, true},
      {Adapter::ega_mono_hercules, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(adapter_name(c.adapter));
    Pc pc(c.adapter);
    EXPECT_EQ(crtc_answers(pc.m, kColourCrtc), c.colour_crtc);
    EXPECT_EQ(crtc_answers(pc.m, kMonoCrtc), c.mono_crtc);
    // Hercules: vertical retrace within the library's 32768 reads. The MDA's bit 7
    // holds still however long one looks.
    EXPECT_EQ(bit_moves(pc.m, 0x3BA, 0x80, c.herc_retrace ? 32768 : 200000), c.herc_retrace);
    // Bit 0 follows the scan lines and bit 3 the vertical retrace, so the second needs a far
    // larger budget of reads. On adapters without the CGA status port neither bit may move.
    EXPECT_EQ(bit_moves(pc.m, 0x3DA, 0x01, 16), c.cga_status);
    EXPECT_EQ(bit_moves(pc.m, 0x3DA, 0x08, 2000), c.cga_status);
  }
}

// Covers two kinds of port: those of a card that is not fitted, and write-only registers of a card
// that is, such as 3B8h on the MDA or 3D8h on the CGA. Neither may give back a value written
// earlier.
TEST(MonoCga, UndecodedPortsReadFF) {
  struct Case {
    Adapter adapter;
    uint16_t port;
  } cases[] = {
      {Adapter::none, 0x3B5},     {Adapter::none, 0x3BA},     {Adapter::none, 0x3D5},
      {Adapter::none, 0x3DA},     {Adapter::mda, 0x3D5},      {Adapter::mda, 0x3DA},
      {Adapter::mda, 0x3B8},      {Adapter::mda, 0x3BF},      {Adapter::hercules, 0x3B8},
      {Adapter::hercules, 0x3BF}, {Adapter::hercules, 0x3B4}, {Adapter::cga, 0x3BA},
      {Adapter::cga, 0x3B5},      {Adapter::cga, 0x3D8},      {Adapter::cga, 0x3D9},
      {Adapter::cga, 0x3DC},
  };
  for (const Case& c : cases) {
    Pc pc(c.adapter);
    EXPECT_EQ(pc.m.in(c.port), 0xFF) << adapter_name(c.adapter) << " " << std::hex << c.port;
  }
}

// Only the lowest address bit separates index from data within the mirrored range. The last case
// selects through 3D0h and writes through 3D7h, so the two accesses need not be neighbours.
TEST(MonoCga, CrtcMirroredOverEvenOddPorts) {
  struct Case {
    Adapter adapter;
    uint16_t index_port, data_port;
  } cases[] = {{Adapter::mda, 0x3B0, 0x3B1}, {Adapter::hercules, 0x3B6, 0x3B7},
               {Adapter::cga, 0x3D2, 0x3D3}, {Adapter::cga, 0x3D0, 0x3D7}};
  for (const Case& c : cases) {
    Pc pc(c.adapter);
    pc.m.out(c.index_port, 0x0E);
    pc.m.out(c.data_port, 0x12);
    // The register is also inspected inside the card, so a port that merely echoed the last byte
    // written would not pass.
    Crtc6845& crtc = c.adapter == Adapter::cga ? pc.m.cga.crtc : pc.m.mono.crtc;
    EXPECT_EQ(crtc.reg(CrtcIndex::cursor_address_high), 0x12) << std::hex << c.index_port;
    EXPECT_EQ(pc.m.in(c.data_port), 0x12);
  }
}

// In the repeated cases the offset is reduced modulo the memory size: B7FFFh is offset 7FFFh,
// which in 4 KB becomes FFFh, the same byte as B0FFFh. On the Hercules bit 1 of 3BFh opens B8000h,
// so configuration 1 leaves it closed and 2 opens it.
TEST(MonoCga, MemoryDecoding) {
  enum Relation { same_byte, distinct, b_undecoded };
  struct Case {
    Adapter adapter;
    uint8_t herc_config;
    uint32_t a, b;  // physical addresses
    Relation rel;
  } cases[] = {
      {Adapter::mda, 0, 0xB0000, 0xB1000, same_byte},  // 4 KB repeated
      {Adapter::mda, 0, 0xB0FFF, 0xB7FFF, same_byte},
      {Adapter::mda, 0, 0xB0000, 0xB0800, distinct},
      {Adapter::mda, 0, 0xB0000, 0xB8000, b_undecoded},
      {Adapter::hercules, 0, 0xB0000, 0xB1000, distinct},  // 64 KB linear
      {Adapter::hercules, 0, 0xB0000, 0xB7FFF, distinct},
      {Adapter::hercules, 0, 0xB0000, 0xB8000, b_undecoded},  // second page off
      {Adapter::hercules, 1, 0xB0000, 0xB8000, b_undecoded},
      {Adapter::hercules, 2, 0xB0000, 0xB8000, distinct},
      {Adapter::hercules, 3, 0xB7FFF, 0xBFFFF, distinct},
      {Adapter::cga, 0, 0xB8000, 0xBC000, same_byte},  // 16 KB repeated
      {Adapter::cga, 0, 0xBBFFF, 0xBFFFF, same_byte},
      {Adapter::cga, 0, 0xB8000, 0xBA000, distinct},
      {Adapter::cga, 0, 0xB8000, 0xB0000, b_undecoded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << adapter_name(c.adapter) << " " << std::hex << c.a << " "
                                    << c.b << " cfg " << int{c.herc_config});
    Pc pc(c.adapter);
    pc.m.out(0x3BF, c.herc_config);
    // The order matters: a gets 11h first and b gets 22h second. If both name one byte, the second
    // write shows at a as well; if b is not decoded, its write must vanish without disturbing a.
    pc.m.write_phys(c.a, 0x11);
    pc.m.write_phys(c.b, 0x22);
    switch (c.rel) {
      case same_byte:
        EXPECT_EQ(pc.m.read_phys(c.a), 0x22);
        EXPECT_EQ(pc.m.read_phys(c.b), 0x22);
        break;
      case distinct:
        EXPECT_EQ(pc.m.read_phys(c.a), 0x11);
        EXPECT_EQ(pc.m.read_phys(c.b), 0x22);
        break;
      case b_undecoded:
        EXPECT_EQ(pc.m.read_phys(c.a), 0x11);
        EXPECT_EQ(pc.m.read_phys(c.b), 0xFF);
        break;
    }
  }
}

// B800:0123 is physical B8123h, which lies 8123h above the start of the card's memory at B0000h.
// Looking at vram directly shows where the byte landed, which a read through the same decoding
// could not.
TEST(MonoCga, HerculesSecondPageLandsInUpperHalf) {
  Pc pc(Adapter::hercules);
  pc.m.out(0x3BF, 0x02);
  pc.m.write(0xB800, 0x0123, 0x5A);
  EXPECT_EQ(pc.m.mono.vram[0x8123], 0x5A);
  // Switching the page off hides it again without losing it.
  pc.m.out(0x3BF, 0x00);
  EXPECT_EQ(pc.m.read(0xB800, 0x0123), 0xFF);
  pc.m.out(0x3BF, 0x02);
  EXPECT_EQ(pc.m.read(0xB800, 0x0123), 0x5A);
}

// Lit pixels of a frame, as (x, y) pairs.
std::vector<std::pair<int, int>> lit(const Frame& f, uint32_t off_colour) {
  std::vector<std::pair<int, int>> out;
  // Pixels come out row by row, left to right. TextCursorFromCrtc compares the whole list in
  // order, so its expected list is built the same way.
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (f.at(x, y) != off_colour) out.emplace_back(x, y);
  return out;
}

// On the CGA, bit 0 of 3D8h chooses 80 columns, bit 1 graphics and bit 4 the 640-dot mode: 28h is
// 40-column text, 0Ah is 320 dots and 1Ah is 640.
TEST(MonoCga, DisplayedGeometry) {
  struct Case {
    const char* what;
    Adapter adapter;
    void (*setup)(Pc&);
    int width, height;
  } cases[] = {
      {"mda text", Adapter::mda, [](Pc& p) { p.m.out(0x3B8, 0x29); }, 720, 350},
      {"mda refuses graphics", Adapter::mda, [](Pc& p) { p.m.out(0x3B8, 0x0B); }, 720, 350},
      {"hercules text", Adapter::hercules,
       [](Pc& p) {
         p.crtc_table(kMonoCrtc, kHercTextCrtc);
         p.m.out(0x3B8, 0x29);
       },
       720, 350},
      {"hercules graphics", Adapter::hercules, [](Pc& p) { hercules_graphics(p); }, 720, 348},
      {"hercules graphics not allowed", Adapter::hercules,
       [](Pc& p) {
         // With permission withheld the graphics bit has no effect and the text size is expected,
         // even though the 6845 holds the graphics table. Its 45 columns would make only 405 dots
         // at 9 dots each, so the text size here does not follow those registers.
         p.m.out(0x3BF, 0x00);
         p.crtc_table(kMonoCrtc, kHercGraphicsCrtc);
         p.m.out(0x3B8, 0x0B);
       },
       720, 350},
      {"hercules graphics allowed afterwards", Adapter::hercules,
       [](Pc& p) {
         p.m.out(0x3BF, 0x00);
         p.crtc_table(kMonoCrtc, kHercGraphicsCrtc);
         p.m.out(0x3B8, 0x0B);
         // Permission arrives after the mode write, and 3B8h is not written again: the card must
         // keep the requested graphics bit and apply it once bit 0 of 3BFh is set.
         p.m.out(0x3BF, 0x01);
       },
       720, 348},
      {"hercules graphics withdrawn", Adapter::hercules,
       [](Pc& p) {
         hercules_graphics(p);
         // Clearing the permission must drop the card back to text at once, with the graphics bit
         // in 3B8h still set.
         p.m.out(0x3BF, 0x00);
       },
       720, 350},
      {"hercules geometry from the 6845", Adapter::hercules,
       [](Pc& p) {
         hercules_graphics(p);
         // 40 columns of 16 dots make 640, and 100 rows of 1 + 1 scan lines make 200.
         p.crtc(kMonoCrtc, CrtcIndex::horizontal_displayed, 40);
         p.crtc(kMonoCrtc, CrtcIndex::vertical_displayed, 100);
         p.crtc(kMonoCrtc, CrtcIndex::max_scan_line, 1);
       },
       640, 200},
      {"cga 80 columns", Adapter::cga, [](Pc& p) { p.m.out(0x3D8, 0x29); }, 640, 200},
      {"cga 40 columns", Adapter::cga, [](Pc& p) { p.m.out(0x3D8, 0x28); }, 320, 200},
      {"cga 320 dots", Adapter::cga, [](Pc& p) { p.m.out(0x3D8, 0x0A); }, 320, 200},
      {"cga 640 dots", Adapter::cga, [](Pc& p) { p.m.out(0x3D8, 0x1A); }, 640, 200},
      {"no adapter", Adapter::none, [](Pc&) {}, 320, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc(c.adapter);
    c.setup(pc);
    const Frame& f = pc.render();
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    // The picture fills a 4:3 screen, so the width of a pixel relative to its height is 4/3
    // divided by width over height. For 640 x 200 that is 1.333 / 3.2, about 0.417.
    EXPECT_DOUBLE_EQ(f.pixel_aspect, (4.0 / 3.0) / (static_cast<double>(c.width) / c.height));
    ASSERT_EQ(f.pixels.size(), static_cast<size_t>(c.width) * c.height);
  }
}

// The byte offset is 2000h * (y % 4) + 90 * (y / 4) + x / 8, and the mask is 80h >> (x % 8). For
// (17, 6) this gives 4000h + 5Ah + 2 = 405Ch and 40h.
TEST(MonoCga, HerculesPixelOffsets) {
  struct Case {
    int x, y;
    uint16_t seg, off;
    uint8_t mask;
    uint8_t page;    // 3B8h bit 7
    uint8_t config;  // 3BFh, written last
  } cases[] = {
      {0, 0, 0xB000, 0x0000, 0x80, 0, 3},     {0, 1, 0xB000, 0x2000, 0x80, 0, 3},
      {17, 6, 0xB000, 0x405C, 0x40, 0, 3},    {8, 3, 0xB000, 0x6001, 0x80, 0, 3},
      {0, 4, 0xB000, 0x005A, 0x80, 0, 3},     {719, 347, 0xB000, 0x7E95, 0x01, 0, 3},
      {17, 6, 0xB800, 0x405C, 0x40, 0x80, 3},  // the second page, displayed
      {17, 6, 0xB000, 0x405C, 0x40, 0x80, 1},  // page bit without the second page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " page " << int{c.page} << " cfg "
                                    << int{c.config});
    Pc pc(Adapter::hercules);
    hercules_graphics(pc, c.page);
    // Clears both 32 KB pages, which works because hercules_graphics has just opened the second
    // one.
    pc.fill(0xB000, 0x10000, 0x00);
    pc.m.write(c.seg, c.off, c.mask);
    // Written after the memory is prepared, since a value without bit 1 closes B800. In the last
    // case this also makes the card show the first page although the page bit in 3B8h is set.
    pc.m.out(0x3BF, c.config);
    const auto on = lit(pc.render(), kMonoBlack);
    // Stops the test when the list is empty or too long, so that on[0] below exists and a stray
    // second pixel is caught.
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0], std::make_pair(c.x, c.y));
    EXPECT_EQ(pc.frame.at(c.x, c.y), kMonoNormal);
  }
}

// The offset is 2000h * (y % 2) + 80 * (y / 2), plus x / 4 for 320 dots or x / 8 for 640. For (5,
// 3) at 320 dots that is 2000h + 50h + 1 = 2051h; the pixel is the second of four in its byte, so
// 20h gives it the value 2.
TEST(MonoCga, CgaPixelOffsets) {
  struct Case {
    uint8_t mode;
    int x, y;
    uint16_t off;
    uint8_t bits;
  } cases[] = {
      {0x0A, 0, 0, 0x0000, 0xC0},   {0x0A, 5, 3, 0x2051, 0x20},  {0x0A, 319, 199, 0x3F3F, 0x03},
      {0x0A, 4, 2, 0x0051, 0xC0},   {0x1A, 9, 2, 0x0051, 0x40},  {0x1A, 639, 199, 0x3F3F, 0x01},
      {0x1A, 0, 1, 0x2000, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.mode} << std::dec << " " << c.x << ","
                                    << c.y);
    Pc pc(Adapter::cga);
    pc.crtc(kColourCrtc, CrtcIndex::start_address_high, 0);
    pc.crtc(kColourCrtc, CrtcIndex::start_address_low, 0);
    pc.m.out(0x3D9, 0x30);  // 320 dots: palette 1 bright on black; 640 dots: black on black
    // At 640 dots the low four bits are the colour of set pixels. Without this write they would be
    // drawn in black and lit would find none.
    if (c.mode == 0x1A) pc.m.out(0x3D9, 0x0F);
    pc.m.out(0x3D8, c.mode);
    pc.fill(0xB800, 0x4000, 0x00);
    pc.m.write(0xB800, c.off, c.bits);
    const auto on = lit(pc.render(), kIrgbPalette[0]);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0], std::make_pair(c.x, c.y));
  }
}

// At 320 dots the low four bits of 3D9h colour pixel value 0, bit 4 adds 8 to the other three and
// bit 5 turns 2, 4, 6 into 3, 5, 7. So 21h gives 1, 3, 5, 7. Bit 2 of the mode, set in 0Eh, fixes
// the three at 3, 4, 7 whatever bit 5 says, and 38h brightens them to 11, 12, 15.
TEST(MonoCga, CgaPaletteColours) {
  struct Case {
    const char* what;
    uint8_t mode, colour_select;
    uint8_t values[4];     // colours shown for pixel values 0-3 (640 dots: 0-1)
  } cases[] = {
      {"mode 4 palette 1 bright", 0x0A, 0x30, {0, 11, 13, 15}},
      {"mode 4 palette 1 dim on blue", 0x0A, 0x21, {1, 3, 5, 7}},
      {"mode 4 palette 0 dim on black", 0x0A, 0x00, {0, 2, 4, 6}},
      {"mode 4 palette 0 bright on grey", 0x0A, 0x17, {7, 10, 12, 14}},
      {"mode 5", 0x0E, 0x00, {0, 3, 4, 7}},
      {"mode 5 bright, palette bit ignored", 0x0E, 0x38, {8, 11, 12, 15}},
      {"640 dots yellow", 0x1A, 0x0E, {0, 14}},
      {"640 dots white, palette bits ignored", 0x1A, 0x3F, {0, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc(Adapter::cga);
    pc.m.out(0x3D8, c.mode);
    pc.m.out(0x3D9, c.colour_select);
    // Bit 4 of the mode means one bit per pixel instead of two. 1Bh is 00 01 10 11 and 40h starts
    // with 0 1, so in both cases the pixel at x holds the value x, which the loop below relies on.
    const bool hires = c.mode & 0x10;
    // Pixel values 0, 1, 2, 3 in the first byte (640 dots: 0, 1).
    pc.m.write(0xB800, 0, hires ? 0x40 : 0x1B);
    const Frame& f = pc.render();
    for (int v = 0; v < (hires ? 2 : 4); ++v)
      EXPECT_EQ(f.at(v, 0), kIrgbPalette[c.values[v]]) << "pixel value " << v;
  }
}

TEST(MonoCga, CgaBlankedDisplayIsBlack) {
  for (uint8_t mode : {0x02, 0x12, 0x01}) {  // graphics or text with video enable clear
    Pc pc(Adapter::cga);
    // Bright white and memory full of FFh make sure that a picture shown by mistake has lit pixels
    // to find.
    pc.m.out(0x3D9, 0x0F);
    pc.fill(0xB800, 0x4000, 0xFF);
    pc.m.out(0x3D8, mode);
    EXPECT_TRUE(lit(pc.render(), kIrgbPalette[0]).empty()) << int{mode};
  }
}

// A character cell of the MDA as the renderer shows it, against the font's glyph.
TEST(MonoCga, MonoTextAttributes) {
  struct Case {
    // Bit 5 of the mode decides what attribute bit 7 does: blink when set, as in 29h, or a bright
    // background when clear, as in 09h. Reverse video needs 70h or 78h exactly, apart from bit 7;
    // 77h is shown as normal text.
    uint8_t attr, mode;
    uint32_t frames;
    uint32_t fg, bg;
    bool underline;
  } cases[] = {
      {0x07, 0x29, 0, kMonoNormal, kMonoBlack, false},
      {0x0F, 0x29, 0, kMonoIntense, kMonoBlack, false},
      {0x17, 0x29, 0, kMonoNormal, kMonoBlack, false},  // background bits other than 7 unseen
      {0x01, 0x29, 0, kMonoNormal, kMonoBlack, true},
      {0x09, 0x29, 0, kMonoIntense, kMonoBlack, true},
      {0x70, 0x29, 0, kMonoBlack, kMonoNormal, false},   // reverse
      {0x78, 0x29, 0, kMonoBlack, kMonoNormal, false},
      {0x00, 0x29, 0, kMonoBlack, kMonoBlack, false},    // nothing shown
      {0x77, 0x29, 0, kMonoNormal, kMonoBlack, false},
      {0xF0, 0x09, 0, kMonoBlack, kMonoIntense, false},  // blink off: bright background
      {0x87, 0x09, 16, kMonoNormal, kMonoBlack, false},  // blink off: bit 7 does not blink
      {0x87, 0x29, 15, kMonoNormal, kMonoBlack, false},  // blinking, visible phase
      {0x87, 0x29, 16, kMonoBlack, kMonoBlack, false},   // blinking, hidden phase
      {0x81, 0x29, 16, kMonoBlack, kMonoBlack, false},   // the underline blinks too
      {0xF0, 0x29, 16, kMonoNormal, kMonoNormal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "attr " << int{c.attr} << " mode "
                                    << int{c.mode} << std::dec << " frame " << c.frames);
    Pc pc(Adapter::mda);
    pc.crtc(kMonoCrtc, CrtcIndex::start_address_high, 0);
    pc.crtc(kMonoCrtc, CrtcIndex::start_address_low, 0);
    pc.crtc(kMonoCrtc, CrtcIndex::cursor_start, 0x20);  // no cursor
    pc.m.out(0x3B8, c.mode);
    pc.m.write(0xB000, 0, 'A');
    pc.m.write(0xB000, 1, c.attr);
    // The blink phase depends on the frame count: characters are visible in frames 0 to 15 and
    // hidden from 16, so the cases at 15 and 16 stand on either side of the change.
    for (uint32_t i = 0; i < c.frames; ++i) pc.m.advance_frame();
    const Frame& f = pc.render();
    const uint8_t* glyph = pc.m.fonts.glyph(14, 'A');
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < 9; ++x) {
        const bool on = (c.underline && y == 13) || (x < 8 && (glyph[y] & (0x80 >> x)));
        ASSERT_EQ(f.at(x, y), on ? c.fg : c.bg) << x << "," << y;
      }
    }
  }
}

TEST(MonoCga, TextCursorFromCrtc) {
  struct Case {
    Adapter adapter;
    // Bits 6 and 5 of start control the cursor and the low five bits give its first line. With 00
    // it changes phase every 8 frames, with 01, as in 2Bh, it is off, and 6Bh, with 11, is still
    // shown at frame 8 where 0Bh is hidden.
    uint8_t start, end;
    uint32_t frames;
    int first, last;  // lit scan lines of the cursor cell, -1 = none
  } cases[] = {
      {Adapter::mda, 0x0B, 0x0C, 0, 11, 12},   {Adapter::mda, 0x0B, 0x0C, 8, -1, -1},
      {Adapter::mda, 0x0B, 0x0C, 16, 11, 12},  {Adapter::mda, 0x2B, 0x0C, 0, -1, -1},
      {Adapter::mda, 0x6B, 0x0C, 8, 11, 12},   {Adapter::hercules, 0x00, 0x0D, 0, 0, 13},
      {Adapter::cga, 0x06, 0x07, 0, 6, 7},     {Adapter::cga, 0x00, 0x07, 0, 0, 7},
      {Adapter::cga, 0x26, 0x07, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << adapter_name(c.adapter) << std::hex << " "
                                    << int{c.start} << "-" << int{c.end} << std::dec
                                    << " frame " << c.frames);
    Pc pc(c.adapter);
    const bool mono = c.adapter != Adapter::cga;
    const uint16_t port = mono ? kMonoCrtc : kColourCrtc;
    const uint16_t seg = mono ? 0xB000 : 0xB800;
    const int cell_w = mono ? 9 : 8, cell_h = mono ? 14 : 8;
    pc.m.out(mono ? 0x3B8 : 0x3D8, 0x29);  // text, video on, blink
    pc.crtc(port, CrtcIndex::start_address_high, 0);
    pc.crtc(port, CrtcIndex::start_address_low, 0);
    // Fills 80 x 25 cells of two bytes with spaces in attribute 07h. Spaces light no pixels, so
    // whatever lit returns belongs to the cursor, which takes its colour from the attribute.
    for (uint16_t off = 0; off < 4000; off = static_cast<uint16_t>(off + 2)) {
      pc.m.write(seg, off, ' ');
      pc.m.write(seg, static_cast<uint16_t>(off + 1), 0x07);
    }
    pc.crtc(port, CrtcIndex::cursor_start, c.start);
    pc.crtc(port, CrtcIndex::cursor_end, c.end);
    pc.crtc(port, CrtcIndex::cursor_address_high, 0);
    pc.crtc(port, CrtcIndex::cursor_address_low, 81);  // row 1, column 1
    for (uint32_t i = 0; i < c.frames; ++i) pc.m.advance_frame();
    const uint32_t fg = mono ? kMonoNormal : kIrgbPalette[7];
    const auto on = lit(pc.render(), mono ? kMonoBlack : kIrgbPalette[0]);
    std::vector<std::pair<int, int>> want;
    for (int y = c.first; c.first >= 0 && y <= c.last; ++y)
      for (int x = 0; x < cell_w; ++x) want.emplace_back(cell_w + x, cell_h + y);
    EXPECT_EQ(on, want);
    for (const auto& [x, y] : on) EXPECT_EQ(pc.frame.at(x, y), fg);
  }
}

TEST(MonoCga, RenderScreenShowsTheDisplayedAdapter) {
  struct Case {
    Adapter adapter;
    enum { ega, mono, cga } shown;
  } cases[] = {{Adapter::mda, Case::mono},
               {Adapter::hercules, Case::mono},
               {Adapter::cga, Case::cga},
               {Adapter::ega_mono_hercules, Case::ega},
               {Adapter::vga, Case::ega}};
  for (const Case& c : cases) {
    SCOPED_TRACE(adapter_name(c.adapter));
    Pc pc(c.adapter);
    // With the EGA and Hercules pair this gives the card that should not be shown a picture of its
    // own, so choosing the wrong card would show up in the comparison.
    if (pc.m.mono.present()) hercules_graphics(pc);  // differs from any EGA picture
    pc.m.write(0xB000, 0, 0xFF);
    Frame want;
    // The expected picture comes straight from the card that should be on display, leaving
    // render_screen's choice of card as the thing under test.
    switch (c.shown) {
      case Case::ega: pc.m.ega.render(want, pc.m.fonts, 0); break;
      case Case::mono: pc.m.mono.render(want, pc.m.fonts, 0); break;
      case Case::cga: pc.m.cga.render(want, pc.m.fonts, 0); break;
    }
    const Frame& f = pc.render();
    EXPECT_EQ(f.width, want.width);
    EXPECT_EQ(f.height, want.height);
    // Comparing inside EXPECT_TRUE keeps a failure message short; EXPECT_EQ would print elements
    // of both pixel vectors.
    EXPECT_TRUE(f.pixels == want.pixels);
  }
}

}  // namespace
}  // namespace pcv
