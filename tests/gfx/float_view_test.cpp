// Float views: rounding, the two set-ups, the float coordinate reader with its markers,
// the default hooks and the numbered field access.
#include <cmath>
#include <cstdint>
#include <limits>

#include "gfx/float_view.h"
#include "gfx/gfx.h"
#include "gfx_fixture.h"

namespace {

using gfx::_gfx;
using gfxtest::GfxFixture;

// Checks how world coordinates become device pixels: a set-up call computes scales and origin in
// `_gfx.view` and installs the hooks, and the reader then adds the rounded product to the origin
// and stores both forms in the cursor. Record and cursor are global, so calls within a test build
// on earlier ones, while the fixture starts each test afresh. Field access by number handles
// doubles only once a float view has installed its hook.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class FloatView : public GfxFixture {
 protected:
  // A 320 x 200 screen with the viewport covering it.
  void SetUp() override {
    GfxFixture::SetUp();
    gfx::init_gfx_struct(4);
  }
  // The explorer's set-up for the world rectangle.
  static void explorer_view(double xmin, double xmax, double ymin, double ymax) {
    // Passes the extents and the negated minima as offsets; y gets direction -1 so that larger
    // world values lie higher on the screen. For -2..2 by -1.5..1.5 the call is (4, 3, 2, 1.5, 1,
    // -1).
    gfx::scale_float_view(xmax - xmin, ymax - ymin, -xmin, -ymin, xmax - xmin > 0 ? 1 : -1,
                          ymax - ymin > 0 ? -1 : 1);
  }
  template <class... A>
  static int read_point(A... args) {
    // Packs the arguments into 16-bit words, as the reader takes them, and returns the count of
    // words it used: 4 for each double, so 8 for a plain point.
    const auto w = gfx::detail::pack_words<gfx::detail::kMaxPointWords>(args...);
    return _gfx.view.get_pt_fcn(w.data());
  }
  static int16_t cx() { return gfx::gfx_crsr->crsr_x; }
  static int16_t cy() { return gfx::gfx_crsr->crsr_y; }
};

// Halves round away from zero, out-of-range values stop at the ends of int16_t, and NaN gives
// -32768. The device points of the degenerate views below follow from these results.
TEST(FltToInt, RoundsAndSaturates) {
  struct Case {
    double v;
    int16_t r;
  } cases[] = {
      {2.5, 3},        {-2.5, -3},         {0.5, 1},          {-0.5, -1},      {0.0, 0},
      {-0.0, 0},       {0.49, 0},          {-0.49, 0},        {1e6, 32767},    {-1e6, -32768},
      {32766.6, 32767}, {32767.5, 32767},  {-32768.4, -32768}, {-32768.5, -32768},
      {kInf, 32767},   {-kInf, -32768},    {kNaN, -32768},    {1e300, 32767},
  };
  for (const Case& c : cases) EXPECT_EQ(gfx::_flt_to_int(c.v), c.r) << c.v;
}

TEST(FltMarkers, BitPatterns) {
  EXPECT_EQ(__builtin_bit_cast(uint64_t, gfx::FLT_KEEP_SCALE), 0xC12617CFD3F7CED9u);
  EXPECT_EQ(__builtin_bit_cast(uint64_t, gfx::FLT_CUR_PT), 0xC110D6613F7CED91u);
  EXPECT_EQ(__builtin_bit_cast(uint64_t, gfx::FLT_REL_PT), 0xC12DF8E80083126Eu);
  // One unit in the last place nearer zero than the literal's double.
  EXPECT_EQ(__builtin_bit_cast(uint64_t, -982132.001), 0xC12DF8E80083126Fu);
}

// With offsets 2 and 1.5, org_x is 2 * 80 = 160, while the reversed y counts from the last row:
// 199 + 1.5 * -66.67 = 99. The point (1, 1) then lands at 160 + 80 and 99 - 67, which is (240,
// 32). The reader does not clip: (2, 1.5) gives (320, -1).
TEST_F(FloatView, ExplorerSetUpMapsTheWorld) {
  explorer_view(-2, 2, -1.5, 1.5);
  const gfx::ViewBlock& v = _gfx.view;
  EXPECT_EQ(v.x_scale, 80.0);
  EXPECT_EQ(v.y_scale, -(200.0 / 3.0));
  EXPECT_EQ(v.org_x, 160);
  EXPECT_EQ(v.org_y, 99);
  EXPECT_EQ(v.dir_x, 1);
  EXPECT_EQ(v.dir_y, -1);
  EXPECT_EQ(v.view_type, 123);
  EXPECT_EQ(v.xlat_on, 1);
  EXPECT_EQ(v.get_pt_fcn, &gfx::_get_flt_pt);
  EXPECT_EQ(gfx::DRAW_flt_fcn, &gfx::_draw_flt_val);
  EXPECT_EQ(gfx::sg_dbl_val, &gfx::_sg_dbl_copy);
  EXPECT_EQ(gfx::rs_flog, &gfx::_rs_flt_crsr);

  struct Case {
    double x, y;
    int16_t dx, dy;
  } cases[] = {{0, 0, 160, 99},   {1, 1, 240, 32},   {0.5, -0.75, 200, 149},
               {-2, -1.5, 0, 199}, {2, 1.5, 320, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(read_point(c.x, c.y), 8);
    EXPECT_EQ(cx(), c.dx) << c.x << "," << c.y;
    EXPECT_EQ(cy(), c.dy) << c.x << "," << c.y;
    EXPECT_EQ(gfx::gfx_crsr->crsr_fx, c.x);
    EXPECT_EQ(gfx::gfx_crsr->crsr_fy, c.y);
  }
}

// Here the corners give signed extents, so y_scale is 200 / -3 with dir_y still 1, and the origin
// is 0 - (1.5 * -66.67) = 100, one row below the explorer's 99.
TEST_F(FloatView, VirtualFloatViewByCorners) {
  gfx::VIRTUAL_FLOAT_VIEW(-2, 1.5, 2, -1.5);
  EXPECT_EQ(_gfx.view.org_x, 160);
  EXPECT_EQ(_gfx.view.org_y, 100);
  EXPECT_EQ(_gfx.view.dir_y, 1);
  EXPECT_LT(_gfx.view.y_scale, 0.0);
  read_point(-2.0, 1.5);
  EXPECT_EQ(cx(), 0);
  EXPECT_EQ(cy(), 0);
  read_point(2.0, -1.5);
  EXPECT_EQ(cx(), 320);
  EXPECT_EQ(cy(), 200);
}

// A kept scale is multiplied by the direction again on each call, so -1 given twice turns 80 into
// -80 and back. Direction -1 also moves the origin to the far edge, 320 - 1 = 319.
TEST_F(FloatView, KeptScaleIsNegatedByEachReversedCall) {
  gfx::scale_float_view(4, 3, 0, 0, 1, 1);
  EXPECT_EQ(_gfx.view.x_scale, 80.0);
  gfx::scale_float_view(gfx::FLT_KEEP_SCALE, 3, 0, 0, -1, 1);
  EXPECT_EQ(_gfx.view.x_scale, -80.0);
  EXPECT_EQ(_gfx.view.org_x, 319);
  gfx::scale_float_view(gfx::FLT_KEEP_SCALE, gfx::FLT_KEEP_SCALE, 0, 0, -1, 1);
  EXPECT_EQ(_gfx.view.x_scale, 80.0);
  EXPECT_EQ(_gfx.view.y_scale, 200.0 / 3.0);
}

TEST_F(FloatView, MarkersRelativeAndCurrentPoints) {
  explorer_view(-2, 2, -1.5, 1.5);
  read_point(1.0, 1.0);  // (240, 32)
  // The marker and two offsets make three doubles, hence 12 words; the new point is (1 - 0.5, 1 -
  // 1.75) = (0.5, -0.75).
  EXPECT_EQ(read_point(gfx::FLT_REL_PT, -0.5, -1.75), 12);
  EXPECT_EQ(gfx::gfx_crsr->crsr_fx, 0.5);
  EXPECT_EQ(gfx::gfx_crsr->crsr_fy, -0.75);
  EXPECT_EQ(cx(), 200);
  EXPECT_EQ(cy(), 149);

  // The current point keeps the device cursor even across a new set-up.
  explorer_view(-1, 1, -1, 1);
  // Just the marker is consumed, so the 99.0 stays unread. The float position is kept as well: the
  // zero offset further down still finds 0.5.
  EXPECT_EQ(read_point(gfx::FLT_CUR_PT, 99.0), 4);
  EXPECT_EQ(cx(), 200);
  EXPECT_EQ(cy(), 149);
  // A marker in x is read as the marker, whatever follows.
  EXPECT_EQ(read_point(gfx::FLT_CUR_PT, gfx::FLT_REL_PT), 4);
  EXPECT_EQ(read_point(gfx::FLT_REL_PT, 0.0, 0.0), 12);
  EXPECT_EQ(gfx::gfx_crsr->crsr_fx, 0.5);
}

TEST_F(FloatView, DegenerateExtentsGiveDefinedDevicePoints) {
  gfx::scale_float_view(0, 3, 0, 0, 1, 1);  // x_scale = +inf, 0 * inf is NaN
  EXPECT_TRUE(std::isinf(_gfx.view.x_scale));
  EXPECT_EQ(_gfx.view.org_x, -32768);
  read_point(1.0, 0.0);
  EXPECT_EQ(cx(), -1);  // -32768 + 32767
  read_point(-1.0, 0.0);
  EXPECT_EQ(cx(), 0);  // -32768 - 32768, taken modulo 2^16
  gfx::VIRTUAL_FLOAT_VIEW(1, 1, 1, 1);  // zero-width corners: infinite scales
  EXPECT_EQ(_gfx.view.org_x, -32767);
  read_point(5.0, 5.0);
  EXPECT_EQ(cx(), 0);
  _gfx.view.pel_width = 0;  // 0 / 0: a NaN scale
  gfx::VIRTUAL_FLOAT_VIEW(1, 1, 1, 1);
  EXPECT_TRUE(std::isnan(_gfx.view.x_scale));
  EXPECT_EQ(_gfx.view.org_x, -32768);  // 0 - (-32768), taken modulo 2^16
  read_point(5.0, 5.0);
  EXPECT_EQ(cx(), 0);
}

TEST_F(FloatView, ModeSetBringsTheIntegerReaderBack) {
  explorer_view(-2, 2, -1.5, 1.5);
  gfx::init_gfx_struct(6);
  const gfx::ViewBlock& v = _gfx.view;
  EXPECT_EQ(v.get_pt_fcn, &gfx::_get_pt);
  EXPECT_EQ(v.org_x, 0);
  EXPECT_EQ(v.org_y, 0);
  EXPECT_EQ(v.view_type, 0);
  EXPECT_EQ(v.x_scale, 80.0);  // kept, like the directions and the hooks
  EXPECT_EQ(v.dir_y, -1);
  EXPECT_EQ(v.xlat_on, 1);
  EXPECT_EQ(gfx::sg_dbl_val, &gfx::_sg_dbl_copy);
}

TEST_F(FloatView, DrawFltValCodes) {
  gfx::scale_float_view(4, 3, 0, 0, 1, 1);  // x_scale 80, y_scale 66.67
  double d = 1.5;
  EXPECT_EQ(gfx::_draw_flt_val(0, &d, 0, 0, 0), 4);
  EXPECT_EQ(gfx::draw_flt_num, 1.5);
  char text[] = "-12.5e3xyz";
  EXPECT_EQ(gfx::_draw_flt_val(1, text, 0, 0, 0), 5);  // the exponent ends the count
  EXPECT_EQ(gfx::draw_flt_num, -12500.0);

  gfx::draw_flt_num = 0.5;
  double place = 0.25;
  // The third argument 4 leaves the sign of draw_flt_num and -4 negates it. With the last two
  // arguments 1, the place is added and receives the sum. The Y call starts from the 0.75 this
  // call leaves in draw_flt_num, so the order of the two matters.
  EXPECT_EQ(gfx::_draw_flt_val('X', &place, 4, 1, 1), 60);  // (0.5 + 0.25) * 80
  EXPECT_EQ(place, 0.75);
  EXPECT_EQ(gfx::_draw_flt_val('Y', &place, -4, 0, 0), -50);  // -0.75 * 66.67
  EXPECT_EQ(place, 0.75);
  EXPECT_EQ(gfx::draw_flt_num, -0.75);
  EXPECT_EQ(gfx::_draw_flt_val(2, &place, 4, 1, 1), 0);  // no such code: nothing changes
  EXPECT_EQ(gfx::_draw_flt_val('X', nullptr, 4, 1, 1), 0);
  EXPECT_EQ(gfx::draw_flt_num, -0.75);
  EXPECT_EQ(place, 0.75);
}

// One sign is taken, then digits and points, however many points there are; an 'e' ends the count.
TEST(ScanFltNum, CountsSignDigitsAndPoints) {
  struct Case {
    const char* text;
    int n;
  } cases[] = {{"", 0}, {"+", 1}, {"-3.25x", 5}, {"12e5", 2}, {"..1.", 4}, {"+-1", 1}, {"a1", 0}};
  for (const Case& c : cases) EXPECT_EQ(gfx::_scan_flt_num(c.text), c.n) << c.text;
}

// The reader had rounded -66.67 to -67, so the inverse gives about 1.005 for y instead of 1; x
// comes back exactly, as 80 / 80.
TEST_F(FloatView, RsFltCrsrInvertsTheReader) {
  explorer_view(-2, 2, -1.5, 1.5);
  gfx::gfx_crsr->crsr_x = 240;
  gfx::gfx_crsr->crsr_y = 32;
  gfx::_rs_flt_crsr();
  EXPECT_EQ(gfx::gfx_crsr->crsr_fx, 1.0);
  EXPECT_EQ(gfx::gfx_crsr->crsr_fy, -67.0 / (-(200.0 / 3.0)));
}

TEST_F(FloatView, StatusAccessor) {
  gfx::init_gfx_struct(0x10);
  int16_t w = 77;
  // A first argument of 1 reads through a pointer, while 0 and 2 write. Words are written by
  // value, doubles through a pointer.
  EXPECT_EQ(gfx::set_get_gfx_status_val(1, 27, &w), 1);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(gfx::set_get_gfx_status_val(1, 26, &w), 1);
  EXPECT_EQ(w, 350);
  // Numbers 0, -1 and 53 name no field; the 77 shows that a refused read leaves its target alone.
  for (int16_t bad : {int16_t{53}, int16_t{0}, int16_t{-1}}) {
    w = 77;
    EXPECT_EQ(gfx::set_get_gfx_status_val(1, bad, &w), 0) << bad;
    EXPECT_EQ(gfx::set_get_gfx_status_val(0, bad, 5), 0) << bad;
    EXPECT_EQ(w, 77);
  }
  EXPECT_EQ(gfx::set_get_gfx_status_val(0, 7, 1), 1);  // word write: the value itself
  EXPECT_EQ(_gfx.err_report, 1);
  EXPECT_EQ(gfx::set_get_gfx_status_val(2, 28, -5), 1);
  EXPECT_EQ(_gfx.view.view_x1, -5);

  // Doubles are skipped (and still answered with 1) until a float view installs the hook.
  double d = 9.0;
  EXPECT_EQ(gfx::set_get_gfx_status_val(1, 46, &d), 1);
  EXPECT_EQ(d, 9.0);
  EXPECT_EQ(gfx::set_get_gfx_status_val(0, 47, &d), 1);
  EXPECT_EQ(_gfx.view.y_scale, 0.0);
  gfx::scale_float_view(4, 3, 0, 0, 1, 1);
  EXPECT_EQ(gfx::set_get_gfx_status_val(1, 46, &d), 1);
  EXPECT_EQ(d, 160.0);
  d = -2.5;
  EXPECT_EQ(gfx::set_get_gfx_status_val(0, 36, &d), 1);
  EXPECT_EQ(gfx::gfx_crsr->crsr_fx, -2.5);

  // A value of the wrong kind for the field changes nothing.
  EXPECT_EQ(gfx::set_get_gfx_status_val(1, 46, &w), 0);
  EXPECT_EQ(gfx::set_get_gfx_status_val(0, 46, 3), 0);
  EXPECT_EQ(gfx::set_get_gfx_status_val(1, 27, &d), 0);
  EXPECT_EQ(gfx::set_get_gfx_status_val(0, 27, &w), 0);
  EXPECT_EQ(gfx::set_get_gfx_status_val(1, 27, static_cast<int16_t*>(nullptr)), 0);
  EXPECT_EQ(gfx::set_get_gfx_status_val(0, 46, static_cast<double*>(nullptr)), 0);
  EXPECT_EQ(_gfx.view.x_scale, 160.0);
  EXPECT_EQ(_gfx.view.pel_width, 640);
}

}  // namespace
