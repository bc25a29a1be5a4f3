// Horizontal and vertical spans, the patterned span and the pattern helpers, checked in
// video memory.
#include "draw_fixture.h"
#include "gfx/hw/span.h"

namespace gfxtest {
namespace {

class SpanTest : public DrawFixture {
 protected:
  void hline(int16_t x, int16_t y, int16_t width, int16_t rows, int colour) {
    gfx::detail::begin_draw_if_ega();
    gfx::gfx_fast_hline(x, y, width, rows, colour);
    gfx::detail::end_draw_if_ega();
  }
};

// Edge bytes are masked, whole bytes stored, and nothing beyond the run is touched.
TEST_F(SpanTest, EdgeMasksAndWholeBytes) {
  struct Case {
    int mode;
    int16_t x, width;
    uint8_t bytes[4];  // the row's bytes from offset 0 (plane 0 on the EGA/VGA)
  };
  static const Case kCases[] = {
      {1, 5, 8, {0x07, 0xF8, 0x00, 0x00}},   // 1-bit: 3 + 5 pixels, no whole byte
      {1, 16, 16, {0x00, 0x00, 0xFF, 0xFF}},  // starts on a byte: full first byte
      {1, 3, 21, {0x1F, 0xFF, 0xFF, 0x00}},   // ends on a byte boundary
      {0, 1, 8, {0x3F, 0xFF, 0xC0, 0x00}},   // 2-bit: pixels 1-3, one byte, one pixel
      {0, 0, 16, {0xFF, 0xFF, 0xFF, 0xFF}},  // full edge byte, three whole bytes
      {0, 2, 10, {0x0F, 0xFF, 0xFF, 0x00}},
      {5, 5, 8, {0x07, 0xF8, 0x00, 0x00}},   // planar, starting inside a byte
      {5, 5, 27, {0x07, 0xFF, 0xFF, 0xFF}},  // edge byte, full-mask byte, whole bytes
      {5, 8, 16, {0x00, 0xFF, 0xFF, 0x00}},  // starting on a byte boundary
      {2, 7, 9, {0x01, 0xFF, 0x00, 0x00}},   // Hercules
  };
  for (const Case& c : kCases) {
    enter(kModes[c.mode]);
    hline(c.x, 0, c.width, 1, ink());
    for (int i = 0; i < 4; ++i)
      for (int p = 0; p < (planar() ? 4 : 1); ++p)
        EXPECT_EQ(byte(static_cast<uint32_t>(i), p), c.bytes[i])
            << kModes[c.mode].name << " x " << c.x << " width " << c.width << " byte " << i;
    EXPECT_EQ(lit(0, 1, 40, 1).size(), 0u);
    expect_ega_clean("span");
  }
}

// Multi-row fills step through the banks: each row of a fill from an odd row (CGA) or
// from bank 3 (Hercules) lands on its own screen row.
TEST_F(SpanTest, MultiRowFillsCrossInterleavedBanks) {
  struct Case {
    int mode;
    int16_t x, y, width, rows;
  };
  static const Case kCases[] = {
      {0, 3, 1, 9, 3},  {0, 4, 7, 6, 3}, {1, 9, 195, 20, 5},
      {2, 2, 3, 30, 6}, {2, 0, 341, 7, 7}, {4, 13, 10, 40, 3},
  };
  for (const Case& c : kCases) {
    enter(kModes[c.mode]);
    hline(c.x, c.y, c.width, c.rows, 1);
    Points want;
    for (int y = c.y; y < c.y + c.rows; ++y)
      for (int x = c.x; x < c.x + c.width; ++x) want.emplace_back(x, y);
    const int bottom = std::min(c.y + c.rows + 1, kModes[c.mode].height - 1);
    EXPECT_EQ(lit(0, std::max(c.y - 2, 0), 80, bottom), want)
        << kModes[c.mode].name << " y " << c.y;
  }
}

// Widths below a byte go through the stepper and give the same pixels as the byte fill
// restricted to them.
TEST_F(SpanTest, NarrowRunsSetExactlyTheirPixels) {
  for (const int mode : {0, 1, 2, 5}) {
    enter(kModes[mode]);
    hline(6, 2, 7, 3, 1);
    Points want;
    for (int y = 2; y < 5; ++y)
      for (int x = 6; x < 13; ++x) want.emplace_back(x, y);
    EXPECT_EQ(lit(0, 0, 30, 8), want) << kModes[mode].name;
    hline(20, 0, 0, 3, 1);  // nothing for an empty run
    hline(20, 0, 3, 0, 1);
    EXPECT_EQ(lit(0, 0, 30, 8), want) << kModes[mode].name;
  }
}

TEST_F(SpanTest, XorSpansRestoreAndColourZeroChangesNothing) {
  for (const ModeCase& mode : kModes) {
    enter(mode);
    scribble();
    const auto before = snapshot();
    gfx::_gfx.xor_mode = 1;
    hline(3, 5, 61, 4, 0);
    EXPECT_EQ(snapshot(), before) << mode.name;
    hline(3, 5, 61, 4, ink());
    EXPECT_NE(snapshot(), before) << mode.name;
    hline(3, 5, 61, 4, ink());
    EXPECT_EQ(snapshot(), before) << mode.name;
  }
}

// A column on every layout, across banks; interrupts are on again afterwards.
TEST_F(SpanTest, VerticalRuns) {
  for (const ModeCase& mode : kModes) {
    enter(mode);
    gfx::detail::begin_draw_if_ega();
    gfx::_asm_vline(13, 3, 6, ink());
    gfx::detail::end_draw_if_ega();
    Points want;
    for (int y = 3; y < 9; ++y) want.emplace_back(13, y);
    EXPECT_EQ(lit(0, 0, 20, 12), want) << mode.name;
    EXPECT_TRUE(m().interrupts_enabled());
    expect_ega_clean("vline");
  }
}

// The patterned span in each layout's sense of pattern, colour byte and masks.
TEST_F(SpanTest, PatternedRow) {
  const uint8_t kOneBit[3] = {0xF0, 0x3C, 0xAA};
  uint8_t two_bit[6];
  gfx::gfx_dbl_pattern(kOneBit, two_bit, 3);
  struct Case {
    int mode;
    int16_t x, span, start;
    uint8_t colour, first, last;
    uint8_t bytes[5];
  };
  static const Case kCases[] = {
      // 1-bit: paint masks; pattern bytes from index 1, wrapping after the third.
      {1, 0, 3, 1, 1, 0x0F, 0xF0, {0x0C, 0xAA, 0xF0, 0x30, 0x00}},
      {1, 0, 3, 7, 1, 0x0F, 0xF0, {0x0C, 0xAA, 0xF0, 0x30, 0x00}},  // start 7 is start 1
      {1, 8, 0, 2, 1, 0x3C, 0xFF, {0x00, 0x28, 0x00, 0x00, 0x00}},
      // 2-bit: keep masks; pattern row 6 bytes, colour 2 fill byte 0xAA.
      {0, 0, 2, 0, 0xAA, 0x0F, 0x3F, {0xA0, 0x00, 0x00, 0x00, 0x00}},
      {0, 4, 2, 4, 0xFF, 0xC0, 0x00, {0x00, 0x0C, 0xCC, 0xFF, 0x00}},
      // planar: paint masks, colour number 5 (planes 0 and 2)
      {5, 0, 2, 0, 5, 0xFF, 0x0F, {0xF0, 0x3C, 0x0A, 0x00, 0x00}},
  };
  for (const Case& c : kCases) {
    enter(kModes[c.mode]);
    const bool two = kModes[c.mode].bits == 2;
    gfx::detail::begin_draw_if_ega();
    gfx::_asm_pat_hline(c.x, 0, c.colour, c.span, two ? two_bit : kOneBit, 3, c.start, c.last,
                        c.first);
    gfx::detail::end_draw_if_ega();
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(byte(static_cast<uint32_t>(i)), c.bytes[i])
          << kModes[c.mode].name << " case x " << c.x << " byte " << i;
      if (planar()) {
        EXPECT_EQ(byte(static_cast<uint32_t>(i), 1), 0);
        EXPECT_EQ(byte(static_cast<uint32_t>(i), 2), c.bytes[i]);
      }
    }
  }
}

TEST(PatternHelpers, DoublePattern) {
  struct Case {
    uint8_t src, hi, lo;
  };
  static const Case kCases[] = {
      {0x80, 0x3F, 0xFF}, {0x01, 0xFF, 0xFC}, {0xAA, 0x33, 0x33},
      {0x00, 0xFF, 0xFF}, {0x81, 0x3F, 0xFC}, {0xFF, 0x00, 0x00},
  };
  for (const Case& c : kCases) {
    uint8_t out[2];
    gfx::gfx_dbl_pattern(&c.src, out, 1);
    EXPECT_EQ(out[0], c.hi) << int{c.src};
    EXPECT_EQ(out[1], c.lo) << int{c.src};
  }
}

TEST(PatternHelpers, Rotate) {
  struct Case {
    uint16_t value;
    int16_t count;
    uint16_t result;
  };
  static const Case kCases[] = {
      {0x8001, 1, 0x0003}, {0x1234, 16, 0x1234}, {0x1234, 4, 0x2341},
      {0x1234, 0, 0x1234}, {0x1234, 20, 0x2341}, {0x0001, 15, 0x8000},
  };
  for (const Case& c : kCases) EXPECT_EQ(gfx::gfx_rol(c.value, c.count), c.result) << c.count;
}

}  // namespace
}  // namespace gfxtest
