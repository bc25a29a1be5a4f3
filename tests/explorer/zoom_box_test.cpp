// The zoom box while it is sized and how it takes its input, and the click points of the
// plotting loop, on a map of the test's own: the rubber band's pixels and XOR colours
// after every move (the previous box erased), which buttons count, a move and a press in
// one poll, keys left for the plotting loop, and world points bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "explorer/mouse.h"
#include "explorer/plot.h"
#include "explorer_fixture.h"
#include "gfx/gfx.h"
#include "zoom_model.h"

namespace {

using explorertest::Box;
using explorertest::ExplorerFixture;
using explorertest::FloatView;
using explorertest::GraphicsScreen;
using explorertest::Scale;
using explorertest::View;

uint64_t bits(double v) { return __builtin_bit_cast(uint64_t, v); }

const View kView{-6.0, 11.0, -7.0, 12.0};

// The test's map: walks the row y = 0 to the right, wrapping at the view's right edge,
// so the plot holds a line the box's edges cross; notes every point it is given.
std::vector<std::pair<double, double>> g_points;
void sweep(double* x, double* y) {
  g_points.emplace_back(*x, *y);
  *x += 1.0 / 64;
  if (*x > kView.xmax) *x = kView.xmin;
}

int plot_sweep() {
  g_points.clear();
  explorer::resetmouse();
  explorer::setupmouse();
  gfx::screen(4);
  gfx::screen(0);
  explorer::xmin = kView.xmin, explorer::xmax = kView.xmax;
  explorer::ymin = kView.ymin, explorer::ymax = kView.ymax;
  explorer::iterate(sweep);
  return 0;
}

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

void expect_view(const View& v) {
  EXPECT_EQ(bits(explorer::xmin), bits(v.xmin)) << explorer::xmin << " " << v.xmin;
  EXPECT_EQ(bits(explorer::xmax), bits(v.xmax)) << explorer::xmax << " " << v.xmax;
  EXPECT_EQ(bits(explorer::ymin), bits(v.ymin)) << explorer::ymin << " " << v.ymin;
  EXPECT_EQ(bits(explorer::ymax), bits(v.ymax)) << explorer::ymax << " " << v.ymax;
}

struct Screen {
  pcv::Adapter adapter;
  int width, height;
  int xor7;  // colour index 7 in the mode's colour map
};
void PrintTo(const Screen& s, std::ostream* os) { *os << pcv::adapter_name(s.adapter); }

class RubberBand : public ExplorerFixture, public ::testing::WithParamInterface<Screen> {};

// The outline `line` draws for the box with device corners (x1, ya) and (x2, yb), as the
// pixels it changes: both vertical edges whole, then top and bottom strictly between
// them when they are two or more columns apart. A pixel drawn twice by exclusive or is
// unchanged, so it is left out.
std::map<std::pair<int, int>, int> outline(int x1, int ya, int x2, int yb) {
  std::map<std::pair<int, int>, int> n;
  const int l = std::min(x1, x2), r = std::max(x1, x2);
  const int t = std::min(ya, yb), b = std::max(ya, yb);
  for (int x : {x1, x2})
    for (int y = t; y <= b; ++y) ++n[{x, y}];
  if (r - l >= 2)
    for (int y : {ya, yb})
      for (int x = l + 1; x <= r - 1; ++x) ++n[{x, y}];
  std::map<std::pair<int, int>, int> odd;
  for (const auto& [p, k] : n)
    if (k % 2) odd[p] = 1;
  return odd;
}

TEST_P(RubberBand, OutlineOnEveryMoveAndThePreviousOneErased) {
  const Screen& sc = GetParam();
  boot(sc.adapter);
  const FloatView fv(kView, sc.width, sc.height);
  const Scale scale(kView, sc.width, sc.height);
  // The centre on the plotted row y = 0, right of the origin.
  const int cx = fv.org_x + 30, cy = fv.org_y;
  const std::vector<std::pair<int, int>> moves = {
      {cx + 40, cy + 30},  // grows
      {cx + 10, cy - 25},  // shrinks, the corner above the centre
      {cx - 50, cy + 5},   // across the centre
      {cx, cy + 20},       // no width: the two edges cancel out
      {cx + 30, cy},       // no height: only the two end pixels stay
      {cx + 1, cy + 9},    // one column each side: no top or bottom edge
  };
  const std::string base = temp_file("base.vram");
  std::string script = "key Space\nwait 3000\nkey z\nwait 10\nclick " + at(cx, cy) +
                       "\nwait 20\nvram " + base + "\n";
  for (size_t i = 0; i < moves.size(); ++i)
    script += "mouse " + at(moves[i].first, moves[i].second) + "\nwait 4\nvram " +
              temp_file("move" + std::to_string(i) + ".vram") + "\n";
  script += "click " + at(moves.back().first, moves.back().second) + "\nwait 20\nkey Esc\n";
  ASSERT_EQ(run(script, plot_sweep), 0);

  const GraphicsScreen before = screen_from(base);
  int crossed = 0;  // outline pixels over a plotted one
  for (size_t i = 0; i < moves.size(); ++i) {
    SCOPED_TRACE("move " + std::to_string(i));
    const Box box(scale, cx, cy, moves[i].first, moves[i].second);
    const auto changed =
        outline(fv.x(box.left), fv.y(box.top), fv.x(box.right), fv.y(box.bottom));
    const GraphicsScreen now = screen_from(temp_file("move" + std::to_string(i) + ".vram"));
    std::vector<char> flip(static_cast<size_t>(sc.width) * sc.height, 0);
    for (const auto& [p, k] : changed) flip[static_cast<size_t>(p.second) * sc.width + p.first] = 1;
    int wrong = 0;
    for (int y = 0; y < sc.height; ++y)
      for (int x = 0; x < sc.width; ++x) {
        const bool flipped = flip[static_cast<size_t>(y) * sc.width + x];
        const int was = before.pixel(x, y), is = now.pixel(x, y);
        const int want = flipped ? was ^ sc.xor7 : was;
        if (is != want && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << is << ", not " << want;
        if (flipped && was != 0) ++crossed;
      }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_GT(crossed, 0);
  // Taken where the mouse was last.
  expect_view(Box(scale, cx, cy, moves.back().first, moves.back().second).zoom_in());
}

INSTANTIATE_TEST_SUITE_P(Explorer, RubberBand,
                         ::testing::Values(Screen{pcv::Adapter::vga, 640, 480, 7},
                                           Screen{pcv::Adapter::cga, 320, 200, 1},
                                           Screen{pcv::Adapter::hercules, 720, 348, 1}),
                         [](const auto& p) { return std::string(pcv::adapter_name(p.param.adapter)); });

class ZoomInput : public ExplorerFixture {
 protected:
  void SetUp() override {
    ExplorerFixture::SetUp();
    boot(pcv::Adapter::vga);
  }
  const Scale scale{kView, 640, 480};
};

TEST_F(ZoomInput, OnlyTheLeftButtonSetsTheCentreAnyButtonEndsTheSizing) {
  for (const char* button : {"right", "middle", "left"}) {
    SCOPED_TRACE(button);
    boot(pcv::Adapter::vga);
    const std::string b = button;
    const std::string script =
        "key Space\nwait 200\nkey z\nwait 10\n"
        // Neither of the other buttons gives the centre.
        "mouse 100 100\npress right\nwait 4\nrelease right\nwait 4\n"
        "mouse 120 110\npress middle\nwait 4\nrelease middle\nwait 4\n"
        "click 300 200\nwait 20\nmouse 350 260\nwait 10\n"
        "press " + b + "\nwait 4\nrelease " + b + "\nwait 20\nkey Esc\n";
    EXPECT_EQ(run(script, plot_sweep), 0);
    expect_view(Box(scale, 300, 200, 350, 260).zoom_in());
  }
}

// A move and a press seen by the same poll: the box goes to the new place, then is taken.
TEST_F(ZoomInput, AMoveAndAPressInOnePoll) {
  const std::string script =
      "key Space\nwait 200\nkey o\nwait 10\nclick 300 200\nwait 20\nmouse 340 230\nwait 10\n"
      "click 260 150\nwait 20\nkey Esc\n";
  EXPECT_EQ(run(script, plot_sweep), 0);
  expect_view(Box(scale, 300, 200, 260, 150).zoom_out(kView));
}

// Keys typed while the box waits stay queued for the plotting loop: here ESC, typed while
// the box waits for its centre, ends the loop right after the zoom.
TEST_F(ZoomInput, KeysWaitForThePlottingLoop) {
  size_t queued_while_sizing = 0;
  const auto probe = [&](pcv::Machine& mach) {
    if (mach.console.transcript().find("Now size the box") != std::string::npos)
      queued_while_sizing = std::max(queued_while_sizing, static_cast<size_t>(mach.keyboard.size()));
  };
  const std::string script =
      "key Space\nwait 200\nkey z\nwait 10\nkey Esc\nwait 10\nclick 300 200\nwait 20\n"
      "mouse 330 220\nwait 10\nclick 330 220\n";
  // Nothing follows in the script: the run ends only if the loop takes the ESC.
  EXPECT_EQ(run(script, plot_sweep, probe), 0);
  EXPECT_EQ(queued_while_sizing, 1u);
  expect_view(Box(scale, 300, 200, 330, 220).zoom_in());
  // At most the one point of the cycle after the zoom: the ESC came at its key test.
  EXPECT_LE(screen_now().lit().size(), 1u);
}

// Clicks while plotting: the new starting point is the click's world point, bit for bit,
// also for positions beyond the screen's last row and column.
TEST_F(ZoomInput, ClickPointsBitForBit) {
  const std::vector<std::pair<int, int>> clicks = {{0, 0}, {1, 1}, {319, 241}, {639, 479}, {17, 400}};
  std::string script = "key Space\nwait 100\n";
  for (const auto& [x, y] : clicks) script += "click " + at(x, y) + "\nwait 40\n";
  script += "key Esc\n";
  EXPECT_EQ(run(script, plot_sweep), 0);
  for (const auto& [x, y] : clicks) {
    SCOPED_TRACE(at(x, y));
    const double wx = scale.wx(x), wy = scale.wy(y);
    bool found = false;
    for (const auto& p : g_points) found = found || (bits(p.first) == bits(wx) && bits(p.second) == bits(wy));
    EXPECT_TRUE(found) << wx << ", " << wy;
  }
}

}  // namespace
