// Screen-block transfer: screen rows out to buffers and back with a write function, text
// cells, and the bitmap shifters and helpers.
#include <array>
#include <cstring>

#include "draw_fixture.h"
#include "gfx/hw/blocks.h"

namespace gfxtest {
namespace {

using gfx::_gfx;

class ScreenLineTest : public DrawFixture, public ::testing::WithParamInterface<ModeCase> {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    enter(GetParam());
  }
  // Four-plane rows are count / 4 bytes of each plane.
  uint16_t count_for(uint16_t bytes) const { return planar() ? 4 * bytes : bytes; }
  // The caller's part on the EGA/VGA: write mode 0 with the function, and the clean-up.
  // Plane p's source is at buf + p * stride (stride -1: one plane's bytes, back to back).
  void put(int16_t x, int16_t y, const uint8_t* buf, uint16_t bytes, uint16_t fn, uint8_t first,
           uint8_t last, int stride = -1) {
    if (planar()) {
      gfx::_set_w0_ega_mode();
      gfx::_set_ega_modify_type(static_cast<uint16_t>(8 | fn));
    }
    gfx::_put_screen_line(x, y, buf, count_for(bytes),
                          static_cast<uint16_t>(stride < 0 ? bytes : stride), fn, first, last);
    if (planar()) gfx::_clean_up_ega();
  }
  // Row y's bytes from the byte holding x, plane after plane.
  std::vector<uint8_t> row(int x, int y, int bytes) const {
    std::vector<uint8_t> out;
    for (int p = 0; p < (planar() ? 4 : 1); ++p)
      for (int i = 0; i < bytes; ++i) out.push_back(byte(offset_of(x, y) + i, p));
    return out;
  }
};

TEST_P(ScreenLineTest, RowsRoundTripAndXorTwiceRestores) {
  scribble();
  const auto before = snapshot();
  const uint16_t n = 9;
  std::vector<uint8_t> buf(4 * n);
  gfx::_get_screen_line(16, 7, buf.data(), count_for(n));
  EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + count_for(n)), row(16, 7, n));
  expect_ega_clean("_get_screen_line");

  const std::vector<uint8_t> zeros(4 * n, 0);
  put(16, 7, zeros.data(), n, 0, 0xFF, 0xFF);
  EXPECT_EQ(row(16, 7, n), std::vector<uint8_t>(count_for(n), 0));
  put(16, 7, buf.data(), n, 0, 0xFF, 0xFF);
  EXPECT_EQ(snapshot(), before);

  const std::vector<uint8_t> ones(4 * n, 0xA5);
  put(16, 7, ones.data(), n, 3, 0xFF, 0xFF);
  EXPECT_NE(snapshot(), before);
  put(16, 7, ones.data(), n, 3, 0xFF, 0xFF);
  EXPECT_EQ(snapshot(), before);
}

// First and last bytes change only under their masks; one byte takes the first mask
// alone, two bytes have no middle.
TEST_P(ScreenLineTest, EdgeMasksAndShortRows) {
  struct Case {
    uint16_t bytes, fn;
    uint8_t first, last;
    std::array<uint8_t, 4> result;  // row bytes after writing A5 C3 3C 5A over 0F
  };
  static const Case kCases[] = {
      {1, 0, 0xF0, 0xFF, {0xAF, 0x0F, 0x0F, 0x0F}},
      {2, 0, 0xF0, 0x0F, {0xAF, 0x03, 0x0F, 0x0F}},
      {4, 0, 0x0F, 0xF0, {0x05, 0xC3, 0x3C, 0x5F}},
      {4, 1, 0xFF, 0x0F, {0x05, 0x03, 0x0C, 0x0A}},
      {4, 2, 0x0F, 0xFF, {0x0F, 0xCF, 0x3F, 0x5F}},
      {3, 3, 0xFF, 0xF0, {0xAA, 0xCC, 0x3F, 0x0F}},
      {3, 7, 0xFF, 0xF0, {0xAA, 0xCC, 0x3F, 0x0F}},  // the function is taken modulo 4
  };
  const uint8_t src[4] = {0xA5, 0xC3, 0x3C, 0x5A};  // every plane reads it (stride 0)
  for (const Case& c : kCases) {
    for (int p = 0; p < (planar() ? 4 : 1); ++p)
      for (int i = 0; i < 6; ++i) set_byte(offset_of(24, 3) + i, 0x0F, p);
    put(24, 3, src, c.bytes, c.fn, c.first, c.last, 0);
    for (int p = 0; p < (planar() ? 4 : 1); ++p) {
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(byte(offset_of(24, 3) + i, p), c.result[i])
            << "bytes " << c.bytes << " fn " << c.fn << " plane " << p << " byte " << i;
      EXPECT_EQ(byte(offset_of(24, 3) + 5, p), 0x0F);
    }
  }
}

// A row start outside the viewport copies and writes nothing.
TEST_P(ScreenLineTest, OutsideTheViewportMovesNothing) {
  scribble();
  const auto before = snapshot();
  _gfx.view.view_y2 = 10;
  std::array<uint8_t, 16> buf{};
  gfx::_get_screen_line(0, 11, buf.data(), count_for(4));
  EXPECT_EQ(buf, (std::array<uint8_t, 16>{}));
  const std::array<uint8_t, 16> ones = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  put(0, 11, ones.data(), 4, 0, 0xFF, 0xFF);
  EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScreenLineTest, ::testing::ValuesIn(kModes), mode_name);

class TextCellTest : public DrawFixture {};

TEST_F(TextCellTest, CellsRoundTripOnTheColourAdapter) {
  boot(pcv::Adapter::cga);
  ASSERT_EQ(gfx::screen(0), 1);
  uint8_t cells[6] = {'a', 0x1F, 'b', 0x2E, 'c', 0x4D};
  EXPECT_EQ(gfx::_rw_screen_text(2, 3, cells, 3, 1), 3);
  const uint32_t at = (2 - 1) * 2 + (3 - 1) * 2 * 80;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m().cga.vram[at + i], cells[i]);
  uint8_t back[6] = {};
  EXPECT_EQ(gfx::_rw_screen_text(2, 3, back, 3, 0), 3);
  EXPECT_EQ(std::memcmp(back, cells, 6), 0);
  const auto vram = m().cga.vram;
  EXPECT_EQ(gfx::_rw_screen_text(1, 1, back, 0, 1), 0);
  EXPECT_EQ(m().cga.vram, vram);
}

// With the colour adapter's segment but no status port answering (a monochrome card
// after text mode), the retrace wait gives up instead of hanging.
TEST_F(TextCellTest, RetraceWaitEndsWithoutAColourAdapter) {
  boot(pcv::Adapter::hercules);
  ASSERT_EQ(gfx::screen(0), 1);
  ASSERT_EQ(_gfx.video_seg, 0xB800);
  uint8_t cells[4] = {'x', 7, 'y', 7};
  EXPECT_EQ(gfx::_rw_screen_text(1, 1, cells, 2, 1), 2);
}

TEST(BitmapHelpers, Shifters) {
  struct Case {
    bool right;
    uint16_t row_bytes, rows, shift;
    std::vector<uint8_t> in, out;
  };
  const Case kCases[] = {
      {true, 2, 1, 1, {0x81, 0x01}, {0x40, 0x80}},
      {false, 2, 1, 1, {0x81, 0x01}, {0x02, 0x02}},
      {true, 3, 1, 8, {0x12, 0x34, 0x56}, {0x00, 0x12, 0x34}},
      {false, 3, 1, 4, {0x12, 0x34, 0x56}, {0x23, 0x45, 0x60}},
      {true, 3, 1, 4, {0x12, 0x34, 0x56}, {0x01, 0x23, 0x45}},
      {true, 2, 2, 1, {0x80, 0x01, 0xFF, 0x00}, {0x40, 0x00, 0x7F, 0x80}},  // rows apart
      {false, 2, 2, 3, {0x80, 0x01, 0x01, 0xFF}, {0x00, 0x08, 0x0F, 0xF8}},
      {true, 2, 1, 0, {0xAB, 0xCD}, {0xAB, 0xCD}},
      {true, 2, 1, 12, {0xAB, 0xCD}, {0x00, 0x0A}},
      {false, 2, 1, 20, {0xAB, 0xCD}, {0x00, 0x00}},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> buf = c.in;
    (c.right ? gfx::_shr_block : gfx::_shl_block)(buf.data(), c.row_bytes, c.rows, c.shift);
    EXPECT_EQ(buf, c.out) << (c.right ? "right " : "left ") << c.shift;
  }
}

TEST(BitmapHelpers, ReverseAndNormalize) {
  uint8_t b[3] = {0x00, 0xFF, 0x0F};
  gfx::gfx_reverse_block(b, 3);
  EXPECT_EQ((std::array<uint8_t, 3>{b[0], b[1], b[2]}), (std::array<uint8_t, 3>{0xFF, 0x00, 0xF0}));
  struct Case {
    uint16_t off, seg, want_off, want_seg;
  };
  static const Case kCases[] = {{0x1234, 0x2000, 0x0004, 0x2123},
                                {0x000F, 0xB800, 0x000F, 0xB800},
                                {0xFFFF, 0xFFFF, 0x000F, 0x0FFE}};
  for (const Case& c : kCases) {
    const pc::FarPtr p = gfx::normalize_far_ptr(c.off, c.seg);
    EXPECT_EQ(p.off, c.want_off);
    EXPECT_EQ(p.seg, c.want_seg);
  }
}

}  // namespace
}  // namespace gfxtest
