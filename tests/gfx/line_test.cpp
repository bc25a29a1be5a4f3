// `line` and `_drawline`: pixel sets, styles, clipping with its rounding, the box options
// and the error for a bad one, the controller state; `_idiv` and the extended-precision
// helpers.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "gfx/float_view.h"
#include "gfx/line.h"
#include "host/png_writer.h"
#include "pc/virtual/render/frame.h"
#include "support/files.h"

namespace gfxtest {
namespace {

using gfx::_gfx;

// ORed into the colour argument when a call also passes a style word. Solid lines below leave out
// both the bit and the word.
constexpr int kStyle = 0x0400;

// The pixels of a segment by the midpoint rule: x major (from the left end) unless the
// y extent is larger, y major from the upper end; pixel k at round(k * minor / major).
Points midpoint_pixels(int x1, int y1, int x2, int y2) {
  // Putting the left end first makes dx non-negative, so the divisions below only see non-negative
  // numerators.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1, dy = y2 - y1, ady = dy < 0 ? -dy : dy;
  // The sign is applied after the division, so rising and falling segments round the same distance
  // from their start instead of truncating towards zero differently.
  const int sign = dy < 0 ? -1 : 1;
  Points out;
  if (dx >= ady) {
    // Adding half the divisor rounds to nearest, with halves moving away from the start. For
    // (0,0)-(4,2), k = 1 gives (4 + 4) / 8 = 1 and k = 3 gives (12 + 4) / 8 = 2, so the rows are 0
    // 1 1 2 2. A single point has dx = 0, and the max keeps its divisor at 2.
    for (int k = 0; k <= dx; ++k)
      out.emplace_back(x1 + k, y1 + sign * ((2 * k * ady + dx) / (2 * std::max(dx, 1))));
  } else {
    // With dy negative the upper end is the right-hand one, and x then runs back to the left as y
    // grows. For (3,9)-(5,0) the walk starts at (5,0); k = 4 gives (16 + 9) / 18 = 1, so x is 4 in
    // row 4.
    const int sx = dy < 0 ? x2 : x1, sy = dy < 0 ? y2 : y1;
    for (int k = 0; k <= ady; ++k)
      out.emplace_back(sx + sign * ((2 * k * dx + ady) / (2 * ady)), sy + k);
  }
  return out;
}

// Accepts the corners in either order and scans row by row, so the result already has the order of
// lit() and needs no sorting. Each corner appears once, and a box one row high gives just that
// row.
Points perimeter(int x1, int y1, int x2, int y2) {
  Points out;
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
      if (x == x1 || x == x2 || y == y1 || y == y2) out.emplace_back(x, y);
  return out;
}

class LineTest : public DrawFixture, public ::testing::WithParamInterface<ModeCase> {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    enter(GetParam());
  }
  // Zeroes memory through the fixture, not the library's own clear, so neither the viewport nor
  // the cursor plays a part. The snapshot's size covers all four planes on the planar layouts.
  void clear() { restore(std::vector<uint8_t>(snapshot().size(), 0)); }
};

TEST_P(LineTest, PixelSetsAndStyles) {
  struct Case {
    const char* what;
    int16_t x1, y1, x2, y2;
    int style;  // -1: solid, no style word
    Points pixels;
  };
  // A style word is used from its top bit down, one bit per pixel, starting at the left or upper
  // end whichever way the line was given. 0xCCCC begins 11001100, so the vertical from row 8 up to
  // row 1 lights rows 1, 2, 5 and 6.
  const Case kCases[] = {
      {"shallow", 0, 0, 4, 2, -1, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"given right to left", 4, 2, 0, 0, -1, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"diagonal, x major", 0, 0, 3, 3, -1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"steep, style from the top", 3, 9, 5, 0, 0xAAAA, {{5, 0}, {5, 2}, {4, 4}, {4, 6}, {3, 8}}},
      {"steep swapped, style from the top", 5, 9, 3, 0, 0xAAAA,
       {{3, 0}, {3, 2}, {4, 4}, {4, 6}, {5, 8}}},
      {"styled horizontal", 0, 5, 7, 5, 0xAAAA, {{0, 5}, {2, 5}, {4, 5}, {6, 5}}},
      {"styled vertical", 9, 8, 9, 1, 0xCCCC, {{9, 1}, {9, 2}, {9, 5}, {9, 6}}},
      {"solid vertical clipped", 12, -5, 12, 3, -1, {{12, 0}, {12, 1}, {12, 2}, {12, 3}}},
      {"solid horizontal clipped", 2, 7, -3, 7, -1, {{0, 7}, {1, 7}, {2, 7}}},
  };
  for (const Case& c : kCases) {
    clear();
    if (c.style < 0)
      EXPECT_EQ(gfx::line(c.x1, c.y1, c.x2, c.y2, ink(), 0), 1);
    else
      EXPECT_EQ(gfx::line(c.x1, c.y1, c.x2, c.y2, ink() | kStyle, 0, c.style), 1);
    // The window is larger than the expected pixels, so stray ones nearby also fail the
    // comparison.
    EXPECT_EQ(lit(0, 0, 20, 12), sorted(c.pixels)) << c.what;
    // The cursor takes the second point as given, not as clipped: the horizontal ending at x = -3
    // leaves crsr_x at -3.
    EXPECT_EQ(_gfx.view.crsr.crsr_x, c.x2);
    EXPECT_EQ(_gfx.view.crsr.crsr_y, c.y2);
    expect_ega_clean(c.what);
  }
}

// Clipped endpoints by the rounding rule, then the midpoint rule between them; rejected
// segments leave memory and the controller alone.
TEST_P(LineTest, ClippedEndpoints) {
  struct Case {
    const char* what;
    int16_t x1, y1, x2, y2;
    int16_t vx1, vx2;      // viewport columns (rows 0..199)
    bool drawn;
    int16_t cx1, cy1, cx2, cy2;  // the clipped segment
  };
  // An exact half on a side edge goes to the upper row for falling and rising lines alike: "left
  // edge" meets x = 0 at row 2.5 and gets 2, "rising, right edge" meets x = 319 at 140.5 and gets
  // 140. A segment reduced to a single column by a side edge is not drawn, even though one pixel
  // of it lies inside.
  static const Case kCases[] = {
      {"left edge", -10, 0, 10, 5, 0, 319, true, 0, 2, 10, 5},
      {"right edge", 310, 0, 330, 5, 0, 319, true, 310, 0, 319, 2},
      {"bottom edge", 0, 190, 5, 210, 0, 319, true, 0, 190, 2, 199},
      {"top edge", 100, -10, 110, 10, 0, 319, true, 105, 0, 110, 10},
      {"halfway goes to the upper row", -1, 0, 1, 1, 0, 319, true, 0, 0, 1, 1},
      {"both sides, products past 16 bits", -100, -50, 420, 250, 0, 319, true, 0, 8, 319, 192},
      {"extents past 16 bits", -30000, -30000, 30000, 30000, 0, 319, true, 0, 0, 199, 199},
      {"rising, right edge", 300, 150, 340, 130, 0, 319, true, 300, 150, 319, 140},
      {"one-column remnant", -5, 0, 0, 5, 0, 319, false, 0, 0, 0, 0},
      {"one-column viewport", 40, 0, 60, 20, 50, 50, false, 0, 0, 0, 0},
      {"left of the viewport", -20, -20, -1, 30, 0, 319, false, 0, 0, 0, 0},
      {"above the viewport", 0, -30, 40, -1, 0, 319, false, 0, 0, 0, 0},
      {"past the corner", -5, 2, 2, -5, 0, 319, false, 0, 0, 0, 0},
      {"below, vertical", 7, 200, 7, 260, 0, 319, false, 0, 0, 0, 0},
      {"right, horizontal", 320, 5, 400, 5, 0, 319, false, 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    _gfx.view.view_x1 = c.vx1;
    _gfx.view.view_x2 = c.vx2;
    // Every layout is at least 320 by 200, so limiting the rows to 0..199 lets one table serve
    // them all.
    _gfx.view.view_y2 = 199;
    clear();
    // The odd register values serve both outcomes: a rejected segment must leave them as they are,
    // and a drawn one must replace them with the clean state.
    if (planar()) dirty_ega();
    gfx::_drawline(c.x1, c.y1, c.x2, c.y2, ink(), 0xFFFF);
    if (!c.drawn) {
      EXPECT_TRUE(lit(0, 0, 319, 199).empty());
      if (planar()) {
        EXPECT_TRUE(ega_untouched());
      }
      continue;
    }
    // The expected slope is that of the rounded, clipped segment, not of the original line, so the
    // pixels between the ends can differ from those of the unclipped line.
    EXPECT_EQ(lit(0, 0, 319, 199), sorted(midpoint_pixels(c.cx1, c.cy1, c.cx2, c.cy2)));
    expect_ega_clean("clipped line");
  }
}

TEST_P(LineTest, BoxOptions) {
  struct Case {
    int16_t x1, y1, x2, y2;
  };
  // Covers reversed corners, then boxes one column wide, two columns wide and one row high, where
  // opposite edges coincide or touch.
  static const Case kCases[] = {
      {3, 2, 17, 9}, {17, 9, 3, 2}, {17, 2, 3, 9}, {6, 1, 6, 8}, {6, 1, 7, 8}, {2, 5, 15, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    clear();
    EXPECT_EQ(gfx::line(c.x1, c.y1, c.x2, c.y2, ink(), 2), 1);
    EXPECT_EQ(lit(0, 0, 20, 12), perimeter(c.x1, c.y1, c.x2, c.y2));
    expect_ega_clean("outline");
    clear();
    EXPECT_EQ(gfx::line(c.x1, c.y1, c.x2, c.y2, ink(), 1), 1);
    // The filled box is held to gfx_fillbox over the whole of memory, so a write outside the small
    // window would show as well.
    const auto filled = snapshot();
    clear();
    gfx::gfx_fillbox(c.x1, c.y1, c.x2, c.y2, ink());
    EXPECT_EQ(filled, snapshot());
    expect_ega_clean("filled box");
  }
}

// The zoom box's exclusive-or outline, drawn twice, restores the screen; styled edges
// each start their pattern afresh.
TEST_P(LineTest, XorOutlineTwiceRestores) {
  scribble();
  const auto before = snapshot();
  // 0x2000 in the colour argument selects exclusive-or; the 7 is the colour.
  EXPECT_EQ(gfx::line(40, 30, 10, 12, 0x2007, 2), 1);
  EXPECT_NE(snapshot(), before);
  EXPECT_EQ(gfx::line(40, 30, 10, 12, 0x2007, 2), 1);
  EXPECT_EQ(snapshot(), before);
  // The second call must repeat the first one's pattern exactly, so no style position may carry
  // over between calls.
  EXPECT_EQ(gfx::line(40, 30, 10, 12, 0x2007 | kStyle, 2, 0xF0F0), 1);
  EXPECT_EQ(gfx::line(40, 30, 10, 12, 0x2007 | kStyle, 2, 0xF0F0), 1);
  EXPECT_EQ(snapshot(), before);
  expect_ega_clean("xor outline");
}

TEST_P(LineTest, BadBoxOptionIsReported) {
  scribble();
  const auto before = snapshot();
  // Options 0, 1 and 2 are line, filled box and outline; 3 is refused with a zero return. The
  // cursor still moves to the second point although nothing is drawn.
  EXPECT_EQ(gfx::line(1, 2, 30, 40, ink(), 3), 0);
  EXPECT_EQ(_gfx.err_number, gfx::BAD_ARG);
  EXPECT_EQ(_gfx.view.crsr.crsr_x, 30);
  EXPECT_EQ(_gfx.view.crsr.crsr_y, 40);
  EXPECT_EQ(snapshot(), before);
}

// The documentation picture of each layout (docs/pictures/<mode>.png): a fan
// of lines at many slopes clipped to an inner viewport, filled boxes, outlines, a styled
// outline and exclusive-or overlaps.
TEST_P(LineTest, TestPatternPicture) {
  const int w = GetParam().width, h = GetParam().height;
  // Positions are thousandths of the screen size, so one design fits every layout. The product is
  // formed in int because 720 * 960 does not fit 16 bits; the narrowing comes after the division.
  auto X = [w](int permille) { return static_cast<int16_t>(w * permille / 1000); };
  auto Y = [h](int permille) { return static_cast<int16_t>(h * permille / 1000); };
  const int16_t vx1 = X(40), vy1 = Y(60), vx2 = X(480), vy2 = Y(940);
  // This frame lies two pixels outside the inner viewport, so it has to be drawn before the
  // viewport is narrowed.
  EXPECT_EQ(gfx::line(static_cast<int16_t>(vx1 - 2), static_cast<int16_t>(vy1 - 2),
                      static_cast<int16_t>(vx2 + 2), static_cast<int16_t>(vy2 + 2), 15, 2),
            1);
  _gfx.view.view_x1 = vx1;
  _gfx.view.view_y1 = vy1;
  _gfx.view.view_x2 = vx2;
  _gfx.view.view_y2 = vy2;
  const int16_t cx = X(260), cy = Y(500);
  for (int i = 0; i < 48; ++i) {  // endpoints on a square well outside the viewport
    // Twelve steps along each of four sides, clockwise from the top left. e runs from -r up to one
    // step short of r, so each corner belongs to one side only and no endpoint repeats.
    const int t = i % 12, side = i / 12, r = X(400);
    const int e = -r + 2 * r * t / 12;
    const int ex = side == 0 ? e : side == 1 ? r : side == 2 ? -e : -r;
    const int ey = side == 0 ? -r : side == 1 ? e : side == 2 ? r : -e;
    gfx::line(cx, cy, static_cast<int16_t>(cx + ex), static_cast<int16_t>(cy + ey), 1 + i % 15, 0);
  }
  // The remaining shapes lie to the right of the inner viewport and would be clipped away without
  // the full screen restored.
  _gfx.view.view_x1 = 0;
  _gfx.view.view_y1 = 0;
  _gfx.view.view_x2 = static_cast<int16_t>(w - 1);
  _gfx.view.view_y2 = static_cast<int16_t>(h - 1);
  for (int i = 0; i < 6; ++i) {  // filled boxes and their outlines
    const int16_t x1 = X(540 + 70 * i), x2 = X(590 + 70 * i);
    gfx::line(x1, Y(60), x2, Y(220), 1 + i, 1);
    gfx::line(x1, Y(260), x2, Y(420), 9 + i, 2);
  }
  gfx::line(X(540), Y(460), X(960), Y(600), 14 | kStyle, 2, 0xF0F0);
  gfx::line(X(560), Y(640), X(800), Y(900), 0x2000 | 12, 1);  // overlapping XOR boxes
  gfx::line(X(700), Y(700), X(960), Y(950), 0x2000 | 10, 1);
  gfx::line(X(620), Y(680), X(900), Y(930), 0x2000 | 15, 2);

  pcv::Frame frame;
  pcv::render_screen(m(), frame);
  EXPECT_EQ(frame.width, w);
  EXPECT_EQ(frame.height, h);
  // The picture as written, byte for byte the documentation's. MAPX_UPDATE_PICTURES=1
  // writes it there instead, after a change that is meant to show.
  const std::string docs = std::string(MAPX_SOURCE_DIR) + "/docs/pictures/" + GetParam().name + ".png";
  // In update mode the test returns without comparing anything, so a pass then says nothing about
  // the picture.
  if (std::getenv("MAPX_UPDATE_PICTURES") != nullptr) {
    host::write_png(docs, frame);
    return;
  }
  testsupport::TempDir dir;
  const std::string written = dir.file(std::string(GetParam().name) + ".png");
  host::write_png(written, frame);
  const std::vector<uint8_t> expected = testsupport::read_bytes(docs);
  // Stops here on an empty read, so that an absent picture is not reported as a difference.
  ASSERT_FALSE(expected.empty()) << "no picture " << docs;
  EXPECT_TRUE(testsupport::read_bytes(written) == expected)
      << "the picture differs from " << docs << " (MAPX_UPDATE_PICTURES=1 writes it there)";
}

INSTANTIATE_TEST_SUITE_P(Layouts, LineTest, ::testing::ValuesIn(kModes), mode_name);

class LinePlainTest : public DrawFixture {};

TEST_F(LinePlainTest, BadBoxOptionReportNamesTheRoutine) {
  enter(kModes[0]);
  _gfx.err_report = 1;
  // The key is queued before the call, so a report that waits for a key press finds one.
  m().keyboard.push({0x39, ' '});
  // Taken before the call, so the search sees only text that this call wrote.
  const size_t from = m().console.transcript().size();
  EXPECT_EQ(gfx::line(1, 2, 3, 4, 1, 7), 0);
  EXPECT_NE(console_since(from).find("WARNING: LINE -- BAD ARG"), std::string::npos);
}

TEST_F(LinePlainTest, WorldPointsAndTheCurrentPoint) {
  enter(kModes[0]);
  gfx::VIRTUAL_FLOAT_VIEW(0.0, 0.0, 32.0, 20.0);  // 10 pixels per unit
  EXPECT_EQ(gfx::line(1.0, 1.0, 3.0, 2.0, 3, 0), 1);
  EXPECT_EQ(lit(0, 0, 40, 30), sorted(midpoint_pixels(10, 10, 30, 20)));
  // FLT_CUR_PT stands in for the start point, so this depends on the previous call having ended at
  // world (3, 2).
  EXPECT_EQ(gfx::line(gfx::FLT_CUR_PT, 3.0, 0.5, 3, 0), 1);  // from (30, 20) up to (30, 5)
  for (int y = 5; y <= 20; ++y) EXPECT_EQ(pixel(30, y), 3) << y;
}

TEST(LineArithmetic, RoundingDivide) {
  struct Case {
    uint16_t dividend, divisor, result;
  };
  // Halves round up: 7 / 2 gives 4. A zero divisor yields 0xFFFF instead of trapping.
  static const Case kCases[] = {
      {7, 2, 4},         {5, 4, 1},         {6, 4, 2},      {0, 9, 0},
      {65535, 1, 65535}, {65535, 65535, 1}, {9, 0, 0xFFFF},
  };
  for (const Case& c : kCases) EXPECT_EQ(gfx::_idiv(c.dividend, c.divisor), c.result);
}

TEST(LineArithmetic, ExtendedPrecision) {
  using W4 = std::array<uint16_t, 4>;
  auto w4 = [](const uint16_t* v) { return W4{v[0], v[1], v[2], v[3]}; };
  uint16_t r[4];
  gfx::long_mul(3, -2, r);
  EXPECT_EQ(w4(r), (W4{0xFFFA, 0xFFFF, 0xFFFF, 0xFFFF}));
  // The first factor is unsigned and the second signed; read as signed, 0xFFFFFFFF would give -2
  // here. Results are stored low word first.
  gfx::long_mul(0xFFFFFFFFu, 2, r);  // 2^33 - 2
  EXPECT_EQ(w4(r), (W4{0xFFFE, 0xFFFF, 0x0001, 0x0000}));
  gfx::long_mul(0xFFFFFFFFu, INT32_MIN, r);  // -(2^32 - 1) * 2^31
  EXPECT_EQ(w4(r), (W4{0x0000, 0x8000, 0x0000, 0x8000}));

  uint16_t v48[3] = {0xFFFF, 0xFFFF, 0x0001};
  gfx::decsn_var_add(v48, 0x80000001u);  // carries into the top word, unsigned
  EXPECT_EQ((std::array<uint16_t, 3>{v48[0], v48[1], v48[2]}),
            (std::array<uint16_t, 3>{0x0000, 0x8000, 0x0002}));

  uint16_t d[4] = {5, 0, 0, 0};
  gfx::add_l_to_d(d, -6);  // sign-extended: 5 - 6 = -1
  EXPECT_EQ(w4(d), (W4{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
  const uint16_t two[4] = {2, 0, 0, 0};
  // Works on the -1 left by the previous step, so the two additions must stay in this order.
  gfx::add_d_to_d(d, two);  // the carry out of the top word is lost: 1
  EXPECT_EQ(w4(d), (W4{1, 0, 0, 0}));

  uint16_t p[4] = {10, 0, 0, 0}, q[4] = {0xFFFF, 0xFFFF, 0, 0};
  // The increment goes into q first and the new q is then added to p. Adding the old q would leave
  // p at 2^32 + 9.
  gfx::bump_d(p, q, 1);  // q = 2^32, p = 2^32 + 10
  EXPECT_EQ(w4(q), (W4{0, 0, 1, 0}));
  EXPECT_EQ(w4(p), (W4{10, 0, 1, 0}));
}

}  // namespace
}  // namespace gfxtest
