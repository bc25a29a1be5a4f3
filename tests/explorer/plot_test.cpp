// The view rectangle tied to the screen: the float view that reset_graphparms sets up
// and the factors that turn mouse positions back into world points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "explorer/plot.h"
#include "explorer_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"

namespace {

using explorertest::ExplorerFixture;

class ResetGraphparms : public ExplorerFixture {
 protected:
  void view(pcv::Adapter adapter, double x0, double x1, double y0, double y1) {
    boot(adapter);
    ASSERT_EQ(gfx::screen(4), 1);
    explorer::xmin = x0, explorer::xmax = x1, explorer::ymin = y0, explorer::ymax = y1;
    explorer::reset_graphparms();
  }
  const gfx::ViewBlock& v() const { return gfx::_gfx.view; }
};

TEST_F(ResetGraphparms, UprightViewsOnTheScreen) {
  const struct {
    const char* name;
    pcv::Adapter adapter;
    double x0, x1, y0, y1;
    double xres, yres, xmult, ymult;
    int org_x, org_y;
  } cases[] = {
      {"cga", pcv::Adapter::cga, -2.0, 2.0, -1.5, 1.5, 320, 200, 80.0, -200.0 / 3.0, 160, 99},
      {"hercules", pcv::Adapter::hercules, -1.5, 1.5, -0.7, 0.7, 720, 348, 240.0, 348.0 / -1.4, 360, 173},
      {"vga", pcv::Adapter::vga, -6.0, 11.0, -7.0, 12.0, 640, 480, 640.0 / 17.0, 480.0 / -19.0, 226, 302},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view(c.adapter, c.x0, c.x1, c.y0, c.y1);
    EXPECT_EQ(explorer::xres, c.xres);
    EXPECT_EQ(explorer::yres, c.yres);
    EXPECT_EQ(explorer::xmult, c.xmult);
    EXPECT_EQ(explorer::ymult, c.ymult);
    EXPECT_EQ(explorer::xoff, c.x0);
    EXPECT_EQ(explorer::yoff, c.y1);
    // World x grows to the right from xmin at column 0, world y upward from ymin on
    // the bottom row.
    EXPECT_EQ(v().view_type, 123);
    EXPECT_EQ(v().dir_x, 1);
    EXPECT_EQ(v().dir_y, -1);
    EXPECT_EQ(v().org_x, c.org_x);
    EXPECT_EQ(v().org_y, c.org_y);
  }
}

// A reversed, empty or NaN extent takes the other direction (NaN counts as not
// positive); the factors become infinite or NaN and nothing stops.
TEST_F(ResetGraphparms, ReversedEmptyAndNanExtents) {
  view(pcv::Adapter::cga, 2.0, -2.0, 1.5, -1.5);
  EXPECT_EQ(v().dir_x, -1);
  EXPECT_EQ(v().dir_y, 1);
  EXPECT_EQ(explorer::xmult, -80.0);
  EXPECT_EQ(v().org_x, 159);  // 2 lands one column right of the last, -2 on column 0

  view(pcv::Adapter::cga, 1.0, 1.0, 0.5, 0.5);
  EXPECT_EQ(v().dir_x, -1);
  EXPECT_EQ(v().dir_y, 1);
  EXPECT_EQ(explorer::xmult, HUGE_VAL);
  EXPECT_EQ(explorer::ymult, HUGE_VAL);  // 200 / +0

  view(pcv::Adapter::cga, NAN, 1.0, NAN, 1.0);
  EXPECT_EQ(v().dir_x, -1);
  EXPECT_EQ(v().dir_y, 1);
  EXPECT_TRUE(std::isnan(explorer::xmult));
  EXPECT_TRUE(std::isnan(explorer::ymult));
}

// A pixel taken back to the world and plotted lands in its own column, one row up
// (row 0 stands for ymax, which the float view puts one row above the screen).
TEST_F(ResetGraphparms, ClickedPixelsPlotOneRowAbove) {
  for (const pcv::Adapter a : {pcv::Adapter::vga, pcv::Adapter::cga, pcv::Adapter::hercules}) {
    view(a, -1.5, 1.5, -0.7, 0.7);
    const int w = static_cast<int>(explorer::xres), h = static_cast<int>(explorer::yres);
    int misses = 0;
    for (int r = 1; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        const double x = c / explorer::xmult + explorer::xoff, y = r / explorer::ymult + explorer::yoff;
        gfx::pset(x, y, 3);
        const gfx::CursorBlock& k = *gfx::gfx_crsr;
        if (k.crsr_x != c || k.crsr_y != r - 1) ++misses;
      }
    EXPECT_EQ(misses, 0) << pcv::adapter_name(a);
  }
}

}  // namespace
