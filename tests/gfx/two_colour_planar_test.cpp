// The two-colour planar modes, BIOS modes 0Fh and 11h: linear rows of 80 bytes written
// through the graphics controller with the two-colour map (index 2 draws 0), and the
// block transfers' single-plane path, a straight copy of the video bytes.
#include <array>

#include "draw_fixture.h"
#include "gfx/box.h"
#include "gfx/hw/blocks.h"

namespace gfxtest {
namespace {

using gfx::_gfx;

const ModeCase kTwoColour[] = {
    {"ega_mono_0f", pcv::Adapter::ega_mono, 3, Mem::planar, 640, 350, 4},
    {"vga_mono_0f", pcv::Adapter::vga_mono, 3, Mem::planar, 640, 350, 4},
    {"vga_mono_11", pcv::Adapter::vga_mono, 4, Mem::planar, 640, 480, 4},
    {"vga_11", pcv::Adapter::vga, 0x8011, Mem::planar, 640, 480, 4},
};

class TwoColourPlanar : public DrawFixture, public ::testing::WithParamInterface<ModeCase> {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    enter(GetParam());
    ASSERT_EQ(_gfx.ram_type, 0x0004);  // linear rows, no four-plane flag
    blank();
  }
  void blank() { restore(std::vector<uint8_t>(snapshot().size(), 0)); }
  // The pixel bit in plane 0.
  int bit(int x, int y) const { return (byte(80u * y + x / 8u) >> (7 - x % 8)) & 1; }
  Points lit0(int x1, int y1, int x2, int y2) const {
    Points out;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (bit(x, y)) out.emplace_back(x, y);
    return out;
  }
  // Colour 1 sets plane 0 only: the other planes stay clear.
  void expect_other_planes_clear() const {
    for (int p = 1; p < 4; ++p)
      for (uint32_t o = 0; o < 0x10000; ++o)
        if (byte(o, p) != 0) {
          ADD_FAILURE() << "plane " << p << " offset " << o;
          return;
        }
  }
};

TEST_P(TwoColourPlanar, PointsLinesAndBoxes) {
  // Colour indexes through the two-colour map: 1 and 3 give 1, 2 gives 0.
  EXPECT_EQ(gfx::pset(5, 3, 1), 1);
  EXPECT_EQ(gfx::pset(7, 3, 3), 1);
  EXPECT_EQ(gfx::pset(9, 3, 3), 1);
  EXPECT_EQ(gfx::pset(9, 3, 2), 1);
  EXPECT_EQ(lit0(0, 0, 20, 6), (Points{{5, 3}, {7, 3}}));
  EXPECT_EQ(byte(3 * 80), 0x05);
  expect_ega_clean("pset");

  blank();
  EXPECT_EQ(gfx::line(0, 0, 4, 2, 1, 0), 1);
  EXPECT_EQ(lit0(0, 0, 20, 6), (Points{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
  expect_ega_clean("line");

  blank();
  gfx::gfx_fillbox(28, 9, 3, 7, 1);
  for (unsigned y = 7; y <= 9; ++y) {
    const std::array<uint8_t, 5> row{byte(80 * y), byte(80 * y + 1), byte(80 * y + 2),
                                     byte(80 * y + 3), byte(80 * y + 4)};
    EXPECT_EQ(row, (std::array<uint8_t, 5>{0x1F, 0xFF, 0xFF, 0xF8, 0x00})) << "row " << y;
  }
  EXPECT_EQ(byte(80 * 6 + 1), 0);
  EXPECT_EQ(byte(80 * 10 + 1), 0);
  expect_ega_clean("box");

  blank();
  EXPECT_EQ(gfx::line(2, 1, 12, 4, 0x2007, 2), 1);  // the zoom box's outline
  Points edge;
  for (int y = 1; y <= 4; ++y)
    for (int x = 2; x <= 12; ++x)
      if (y == 1 || y == 4 || x == 2 || x == 12) edge.emplace_back(x, y);
  EXPECT_EQ(lit0(0, 0, 20, 6), edge);
  expect_other_planes_clear();
  expect_ega_clean("outline");
}

TEST_P(TwoColourPlanar, XorTwiceRestoresAndClearBlanks) {
  scribble();
  const auto before = snapshot();
  for (int pass = 0; pass < 2; ++pass) {
    gfx::pset(100, 10, 0x2001);
    gfx::line(3, 20, 300, 90, 0x2001, 0);
    gfx::line(30, 40, 30, 140, 0x2001, 0);
    gfx::line(5, 150, 200, 170, 0x2003, 1);
  }
  EXPECT_EQ(snapshot(), before);
  _gfx.xor_mode = 0;  // as the explorer's cls does
  gfx::_gfx_cls(_gfx.view, 0);
  EXPECT_TRUE(lit0(0, 0, mode_.width - 1, mode_.height - 1).empty());
  expect_ega_clean("clear");
}

TEST_P(TwoColourPlanar, ScreenLinesAreStraightCopies) {
  const uint32_t row = 3 * 80;
  const uint8_t video[5] = {0xA5, 0x3C, 0x0F, 0xF0, 0x81};
  for (unsigned i = 0; i < 5; ++i) set_byte(row + 2 + i, video[i]);
  uint8_t got[5] = {};
  gfx::_get_screen_line(16, 3, got, 5);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 5), std::vector<uint8_t>(video, video + 5));

  // First byte under 7F, one middle byte, last byte under C0, by each write function.
  const uint8_t src[3] = {0x96, 0x5A, 0x6C};
  const uint8_t old[3] = {0xC3, 0x33, 0xF0};
  struct Want {
    uint16_t fn;
    uint8_t first, middle, last;
  } wants[] = {
      {0, (0xC3 & 0x80) | (0x96 & 0x7F), 0x5A, (0xF0 & 0x3F) | (0x6C & 0xC0)},  // put
      {1, 0xC3 & (0x96 | 0x80), 0x33 & 0x5A, 0xF0 & (0x6C | 0x3F)},           // and
      {2, 0xC3 | (0x96 & 0x7F), 0x33 | 0x5A, 0xF0 | (0x6C & 0xC0)},           // or
      {3, 0xC3 ^ (0x96 & 0x7F), 0x33 ^ 0x5A, 0xF0 ^ (0x6C & 0xC0)},           // xor
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.fn);
    for (unsigned i = 0; i < 3; ++i) set_byte(row + 1 + i, old[i]);
    set_byte(row, 0x11);
    set_byte(row + 4, 0x22);
    gfx::_put_screen_line(9, 3, src, 3, 0, w.fn, 0x7F, 0xC0);
    EXPECT_EQ(byte(row + 1), w.first);
    EXPECT_EQ(byte(row + 2), w.middle);
    EXPECT_EQ(byte(row + 3), w.last);
    EXPECT_EQ(byte(row), 0x11);
    EXPECT_EQ(byte(row + 4), 0x22);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TwoColourPlanar, ::testing::ValuesIn(kTwoColour), mode_name);

}  // namespace
}  // namespace gfxtest
