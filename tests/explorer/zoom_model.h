// The explorer's arithmetic between mouse positions and the world, written out on its
// own from the published formulas, so that tests can expect exact doubles: the scale
// factors, a click's world point, the zoom box's corners, the new views, and where the
// library's float view puts a world point.
#pragma once

#include <cmath>
#include <cstdint>

namespace explorertest {

struct View {
  double xmin, xmax, ymin, ymax;
};

struct Scale {
  double xmult, ymult, xoff, yoff;
  Scale(const View& v, int width, int height)
      : xmult(width / (v.xmax - v.xmin)),
        ymult(height / (v.ymin - v.ymax)),
        xoff(v.xmin),
        yoff(v.ymax) {}
  // The world point a mouse position stands for.
  double wx(double c) const { return c / xmult + xoff; }
  double wy(double r) const { return r / ymult + yoff; }
};

// The box centred on (cx, cy) with a corner at the mouse position (mx, my).
struct Box {
  double left, right, bottom, top;
  Box(const Scale& s, double cx, double cy, double mx, double my) {
    const double hx = std::fabs(cx - mx), hy = std::fabs(cy - my);
    left = (cx - hx) / s.xmult + s.xoff;
    right = (cx + hx) / s.xmult + s.xoff;
    bottom = (cy + hy) / s.ymult + s.yoff;
    top = (cy - hy) / s.ymult + s.yoff;
  }
  View zoom_in() const { return {left, right, bottom, top}; }
  View zoom_out(const View& v) const {
    const double kx = (v.xmax - v.xmin) / (right - left);
    const double ky = (v.ymax - v.ymin) / (top - bottom);
    return {v.xmin - kx * (left - v.xmin), v.xmax + kx * (v.xmax - right),
            v.ymin - ky * (bottom - v.ymin), v.ymax + ky * (v.ymax - top)};
  }
};

// World to device through the float view the explorer sets up on a whole-screen
// viewport: x from column 0 to the right, y upward from the bottom row.
struct FloatView {
  double xs, ys;
  int16_t org_x, org_y;
  static int16_t flt_to_int(double v) {
    const double t = std::trunc(v > 0 ? v + 0.5 : v - 0.5);
    return static_cast<int16_t>(t > 32767 ? 32767 : t < -32768 ? -32768 : t);
  }
  FloatView(const View& v, int width, int height)
      : xs(width / (v.xmax - v.xmin)), ys(-(height / (v.ymax - v.ymin))) {
    org_x = static_cast<int16_t>(0 + flt_to_int(-v.xmin * xs));
    org_y = static_cast<int16_t>(height - 1 + flt_to_int(-v.ymin * ys));
  }
  int x(double wx) const { return static_cast<int16_t>(org_x + flt_to_int(wx * xs)); }
  int y(double wy) const { return static_cast<int16_t>(org_y + flt_to_int(wy * ys)); }
};

}  // namespace explorertest
