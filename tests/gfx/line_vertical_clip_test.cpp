// Segments clipped at both the top and the bottom of the viewport, solid and styled: the
// clipped ends by the rounding rule, the pixels stepped from the upper (or left) clipped
// end, and a style that starts afresh with bit 15 at the first pixel inside the viewport.
#include "draw_fixture.h"

namespace gfxtest {
namespace {

using gfx::_gfx;

struct ClipCase {
  const char* what;
  int16_t x1, y1, x2, y2;  // as given to line
  int16_t vy1, vy2;        // viewport rows (columns 0..319)
  // The clipped segment as the stepper walks it: start, the far end along the major
  // axis, and whether y is the major axis; the minor step's sign follows from the ends.
  int sx, sy, ex, ey;
  bool y_major;
};

// Worked by hand from the clipping rule, R(P, d) = floor((2P + d) / 2d):
const ClipCase kCases[] = {
    // dx 20, ady 240: bottom x2 = 30 - R(20*21, 240) = 28; top x1 = 10 + R(20*20, 240) = 12.
    {"steep, down to the right", 10, -20, 30, 220, 0, 199, 12, 0, 28, 199, true},
    // Given the other way round: the same clipped segment, the same start.
    {"steep, given bottom first", 30, 220, 10, -20, 0, 199, 12, 0, 28, 199, true},
    // dx 30, ady 260, endpoint 1 lower: x1 = 10 + R(30*31, 260) = 14 at row 199;
    // x2 = 40 - R(30*30, 260) = 37 at row 0; drawn from (37, 0) down to the left.
    {"steep, up to the right", 10, 230, 40, -30, 0, 199, 37, 0, 14, 199, true},
    // dx 100, ady 30, rows 50..60: x2 = 100 - R(100*10, 30) = 67; x1 = 0 + R(100*10, 30) = 33.
    {"shallow, through a band", 0, 40, 100, 70, 50, 60, 33, 50, 67, 60, false},
    // dx 100, ady 30 rising: x1 = 0 + R(100*10, 30) = 33 at row 60; x2 = 100 - R(100*10,
    // 30) = 67 at row 50; x major from the left end (33, 60), stepping up.
    {"shallow, rising through a band", 0, 70, 100, 40, 50, 60, 33, 60, 67, 50, false},
};

// Pixel k of the walk lies k steps along the major axis and round(k * minor / major),
// halves up, along the minor one.
Points walk(const ClipCase& c) {
  const int major = c.y_major ? c.ey - c.sy : c.ex - c.sx;
  const int dminor = c.y_major ? c.ex - c.sx : c.ey - c.sy;
  const int minor = dminor < 0 ? -dminor : dminor;
  const int sign = dminor < 0 ? -1 : 1;
  Points out;
  for (int k = 0; k <= major; ++k) {
    const int m = sign * ((2 * k * minor + major) / (2 * major));
    out.emplace_back(c.y_major ? c.sx + m : c.sx + k, c.y_major ? c.sy + k : c.sy + m);
  }
  return out;
}

class VerticalClip : public DrawFixture, public ::testing::WithParamInterface<ModeCase> {
 protected:
  // Every byte of columns 0..319, rows 0..199 to 0, in every plane.
  void clear_window() {
    const int per_byte = mode_.bits == 2 ? 4 : 8;
    for (int p = 0; p < (planar() ? 4 : 1); ++p)
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; x += per_byte) set_byte(offset_of(x, y), 0, p);
  }
};

TEST_P(VerticalClip, BothEndsClippedSolidAndStyled) {
  enter(GetParam());
  for (const ClipCase& c : kCases) {
    for (const uint16_t style : {uint16_t{0xFFFF}, uint16_t{0xE6B2}, uint16_t{0x8000}}) {
      SCOPED_TRACE(std::string(c.what) + " style " + std::to_string(style));
      clear_window();
      _gfx.view.view_x1 = 0;
      _gfx.view.view_x2 = 319;
      _gfx.view.view_y1 = c.vy1;
      _gfx.view.view_y2 = c.vy2;
      ASSERT_EQ(gfx::line(c.x1, c.y1, c.x2, c.y2, ink() | 0x0400, 0, style), 1);
      const Points all = walk(c);
      Points want;
      for (size_t k = 0; k < all.size(); ++k)
        if (style & (0x8000 >> (k % 16))) want.push_back(all[k]);
      EXPECT_EQ(lit(0, 0, 319, 199), sorted(want));
      expect_ega_clean(c.what);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, VerticalClip, ::testing::ValuesIn(kModes), mode_name);

}  // namespace
}  // namespace gfxtest
