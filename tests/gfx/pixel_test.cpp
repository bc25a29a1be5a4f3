// Pixel addressing and plotting, checked in the virtual adapters' video memory.
#include <string>

#include "draw_fixture.h"
#include "gfx/float_view.h"

namespace gfxtest {
namespace {

using gfx::_gfx;

class PixelTest : public DrawFixture, public ::testing::WithParamInterface<ModeCase> {};

// Offset and mask of a pixel in every layout; the pixel is plotted on a clear screen and
// must land in exactly that byte (of each plane its colour has).
TEST_P(PixelTest, OffsetsAndMasks) {
  struct Case {
    const char* mode;
    int16_t x, y;
    int colour;
    uint16_t offset;
    uint8_t mask, bits;  // bits: what lands in the byte (each set plane on the EGA/VGA)
  };
  static const Case kCases[] = {
      {"cga4", 5, 3, 2, 0x2051, 0x30, 0x20},     {"cga4", 319, 199, 3, 0x3F3F, 0x03, 0x03},
      {"cga4", 0, 0, 1, 0x0000, 0xC0, 0x40},     {"cga6", 9, 2, 1, 0x0051, 0x40, 0x40},
      {"cga6", 639, 199, 1, 0x3F3F, 0x01, 0x01}, {"herc", 17, 6, 1, 0x405C, 0x40, 0x40},
      {"herc", 719, 347, 1, 0x7E95, 0x01, 0x01}, {"ega10", 100, 10, 5, 0x032C, 0x08, 0x08},
      {"ega0d", 319, 199, 9, 0x1F3F, 0x01, 0x01}, {"vga12", 639, 479, 15, 0x95FF, 0x01, 0x01},
      {"vga12", 8, 1, 6, 0x0051, 0x80, 0x80},
  };
  enter(GetParam());
  int seen = 0;
  for (const Case& c : kCases) {
    if (std::string(c.mode) != GetParam().name) continue;
    ++seen;
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    const gfx::RamAddr a = gfx::$xy_to_ram(c.x, c.y);
    EXPECT_EQ(a.offset, c.offset);
    EXPECT_EQ(a.flags, _gfx.ram_type >> 8);
    const auto before = snapshot();
    ASSERT_EQ(gfx::pset(c.x, c.y, c.colour), 1);
    const int planes = planar() ? 4 : 1;
    for (int p = 0; p < planes; ++p) {
      const bool lit = !planar() || ((c.colour >> p) & 1);
      EXPECT_EQ(byte(c.offset, p), lit ? c.bits : 0) << "plane " << p;
      EXPECT_EQ(byte(c.offset, p) & ~c.mask, 0);
    }
    auto after = snapshot();
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_EQ(changed, planar() ? __builtin_popcount(c.colour) : 1);
    EXPECT_EQ(pixel(c.x, c.y), c.colour);
    restore(before);
    expect_ega_clean("pset");
  }
  EXPECT_GT(seen, 0);
}

// A pixel on each edge of the viewport is written; one step further out is not.
TEST_P(PixelTest, ClipsAtEachViewportEdge) {
  enter(GetParam());
  _gfx.view.view_x1 = 10;
  _gfx.view.view_y1 = 20;
  _gfx.view.view_x2 = 30;
  _gfx.view.view_y2 = 40;
  struct Case {
    int16_t x, y;
    int written;
  };
  static const Case kCases[] = {
      {10, 25, 1}, {9, 25, 0}, {30, 25, 1}, {31, 25, 0}, {15, 20, 1},
      {15, 19, 0}, {15, 40, 1}, {15, 41, 0}, {10, 20, 1}, {30, 40, 1},
  };
  for (const Case& c : kCases) {
    const auto before = snapshot();
    EXPECT_EQ(gfx::pset(c.x, c.y, 1), c.written) << c.x << "," << c.y;
    EXPECT_EQ(pixel(c.x, c.y), c.written);
    if (!c.written) {
      EXPECT_EQ(snapshot(), before);
    }
    expect_ega_clean("clipped pset");
  }
}

// Exclusive-or plotting twice restores memory, whatever the background.
TEST_P(PixelTest, XorTwiceRestores) {
  enter(GetParam());
  scribble();
  const auto before = snapshot();
  const int16_t points[][2] = {{0, 0}, {3, 7}, {static_cast<int16_t>(GetParam().width - 1), 1}};
  for (const auto& p : points) {
    const int old = pixel(p[0], p[1]);
    EXPECT_EQ(gfx::pset(p[0], p[1], 0x2003), 1);
    EXPECT_EQ(pixel(p[0], p[1]), old ^ (colours() == 2 ? 1 : 3));
  }
  for (const auto& p : points) gfx::pset(p[0], p[1], 0x2003);
  EXPECT_EQ(snapshot(), before);
  expect_ega_clean("xor pset");
}

INSTANTIATE_TEST_SUITE_P(Layouts, PixelTest, ::testing::ValuesIn(kModes), mode_name);

class PixelPlainTest : public DrawFixture {};

// On the EGA/VGA the controller function follows each point's own colour.
TEST_F(PixelPlainTest, EgaFunctionFollowsEachColour) {
  enter(kModes[5]);
  gfx::pset(50, 60, 5);
  gfx::pset(50, 60, 0x2003);
  EXPECT_EQ(pixel(50, 60), 5 ^ 3);
  gfx::pset(50, 60, 1);
  EXPECT_EQ(pixel(50, 60), 1);
  expect_ega_clean("pset");
}

TEST_F(PixelPlainTest, ClipGfxReportsChangesAndUnclippedPointsAreWritten) {
  enter(kModes[0]);
  _gfx.view.view_x2 = 100;
  EXPECT_EQ(gfx::pset(200, 10, 1), 0);
  EXPECT_EQ(gfx::clip_gfx(1), 0);
  EXPECT_GT(gfx::clip_gfx(0), 0);
  EXPECT_EQ(gfx::clip_gfx(0x100), 0);  // only the low byte counts
  EXPECT_EQ(gfx::pset(200, 10, 1), 1);
  EXPECT_EQ(pixel(200, 10), 1);
  EXPECT_LT(gfx::clip_gfx(1), 0);
  EXPECT_EQ(gfx::pset(201, 10, 1), 0);
}

// A world point goes through the float view's reader to its device pixel.
TEST_F(PixelPlainTest, WorldPointsPlotThroughTheFloatView) {
  enter(kModes[0]);
  gfx::VIRTUAL_FLOAT_VIEW(0.0, 0.0, 32.0, 20.0);  // 10 pixels per unit
  EXPECT_EQ(gfx::pset(1.5, 2.0, 3), 1);
  EXPECT_EQ(_gfx.view.crsr.crsr_x, 15);
  EXPECT_EQ(_gfx.view.crsr.crsr_y, 20);
  EXPECT_EQ(pixel(15, 20), 3);
}

// Before any graphics mode the viewport is (0, 0)-(0, 0): the one point inside it asks
// for an address and ends the program; any other is outside.
TEST_F(PixelPlainTest, BeforeAnyModeOnlyTheOriginEndsTheProgram) {
  boot(pcv::Adapter::vga);
  EXPECT_EQ(gfx::pset(5, 0, 1), 0);
  const ChildOutcome out = run_in_child([] { gfx::pset(0, 0, 1); });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.console, "Sorry, you must set graphics mode with SCREEN()\n");
  // An address method that names no layout (the field is writable) is treated alike.
  _gfx.ram_type = 0x0003;
  _gfx.view.view_x2 = 10;
  EXPECT_EQ(run_in_child([] { gfx::pset(5, 0, 1); }).status, 1);
}

// Drawing after text mode is not refused: the 2-bit mapping with the last graphics
// mode's colour map. A sixteen-colour value stays inside the 2-bit tables.
TEST_F(PixelPlainTest, SixteenColourValueOnTheTwoBitLayoutStaysInTheTables) {
  boot(pcv::Adapter::cga);
  _gfx.ram_type = 0x0100;
  _gfx.video_seg = 0xB800;
  _gfx.view.view_x2 = 319;
  _gfx.view.view_y2 = 199;
  EXPECT_EQ(gfx::_put_pel(1, 0, 14), 1);  // 14 & 3 = 2
  EXPECT_EQ(m().cga.vram[0], 0x20);
}

TEST_F(PixelPlainTest, PartialByteOperations) {
  struct Case {
    int fn;
    uint8_t dst, src, mask, result;
  };
  static const Case kCases[] = {
      {0, 0xF0, 0x3C, 0x0F, 0xFC}, {1, 0xF0, 0x3C, 0xF0, 0x30}, {1, 0xFF, 0x00, 0x0F, 0xF0},
      {2, 0x01, 0xFF, 0x30, 0x31}, {3, 0xFF, 0xF0, 0x3C, 0xCF}, {0, 0xAA, 0x55, 0x00, 0xAA},
  };
  boot(pcv::Adapter::cga);
  for (const Case& c : kCases) {
    m().cga.vram[0x10] = c.dst;
    m().cga.vram[0x11] = 0x77;
    const uint8_t src[2] = {c.src, 0};
    const uint8_t* s = src;
    uint16_t d = 0x10;
    gfx::$partial_byte_ops[c.fn](c.mask, s, 0xB800, d);
    EXPECT_EQ(m().cga.vram[0x10], c.result) << "function " << c.fn;
    EXPECT_EQ(m().cga.vram[0x11], 0x77);
    EXPECT_EQ(s, src + 1);
    EXPECT_EQ(d, 0x11);
  }
}

// Each controller routine's register writes, ending with the bit mask selected.
TEST_F(PixelPlainTest, GraphicsControllerRoutines) {
  struct Case {
    const char* name;
    void (*run)();
    uint8_t mode, rotate, map_mask;
  };
  static const Case kCases[] = {
      {"w0", gfx::_set_w0_ega_mode, 0x00, 0x00, 0x03},
      {"w1", gfx::_set_w1_ega_mode, 0x01, 0x00, 0x03},
      {"w2", gfx::_set_w2_ega_mode, 0x02, 0x00, 0x03},
      {"rd_cmp", gfx::_set_rd_cmp_mode, 0x0A, 0x00, 0x03},
      {"modify 3", [] { gfx::_set_ega_modify_type(3); }, 0x02, 0x18, 0x03},
      {"modify 1", [] { gfx::_set_ega_modify_type(1); }, 0x02, 0x08, 0x03},
      {"modify 8+2", [] { gfx::_set_ega_modify_type(0x0A); }, 0x03, 0x10, 0x03},
      {"clean up", gfx::_clean_up_ega, 0x00, 0x00, 0x0F},
  };
  enter(kModes[5]);
  for (const Case& c : kCases) {
    pc::outp(0x3C4, 2);
    pc::outp(0x3C5, 0x03);
    pc::outp(0x3CE, 5);
    pc::outp(0x3CF, 0x03);
    pc::outp(0x3CE, 3);
    pc::outp(0x3CF, 0x1F);
    pc::outp(0x3CE, 8);
    pc::outp(0x3CF, 0x11);
    pc::outp(0x3CE, 0);
    c.run();
    const pcv::EgaVga& e = m().ega;
    EXPECT_EQ(e.gc(pcv::GcIndex::mode), c.mode) << c.name;
    EXPECT_EQ(e.gc(pcv::GcIndex::data_rotate), c.rotate) << c.name;
    EXPECT_EQ(e.gc(pcv::GcIndex::bit_mask), 0xFF) << c.name;
    EXPECT_EQ(e.seq(pcv::SeqIndex::map_mask) & 0x0F, c.map_mask) << c.name;
    EXPECT_EQ(e.gc_index(), 8) << c.name;
  }
}

}  // namespace
}  // namespace gfxtest
