#include "explorer/zoom.h"

#include <cmath>
#include <cstdint>

#include "explorer/console.h"
#include "explorer/mouse.h"
#include "explorer/plot.h"
#include "gfx/gfx.h"
#include "pc/pc.h"

namespace explorer {

namespace {

// Colour 7 drawn by exclusive or, and the outline option: drawing the same box twice
// restores every pixel, which is how the box is erased.
constexpr int kBoxColor = 0x2007;
constexpr int kOutline = 2;

// World corners of the box centred on (cx, cy) with a corner at pixel (mx, my).
struct Box {
  double left, right, bottom, top;
};

Box box_from(double cx, double cy, double mx, double my) {
  const double hx = std::fabs(cx - mx);
  const double hy = std::fabs(cy - my);
  return {(cx - hx) / xmult + xoff, (cx + hx) / xmult + xoff, (cy + hy) / ymult + yoff,
          (cy - hy) / ymult + yoff};
}

// The outline's pixels are the same whichever y comes first.
void draw_top_first(const Box& b) { gfx::line(b.left, b.top, b.right, b.bottom, kBoxColor, kOutline); }
void draw_bottom_first(const Box& b) {
  gfx::line(b.left, b.bottom, b.right, b.top, kBoxColor, kOutline);
}

}  // namespace

void zoombox(int direction) {
  curs_pos(1, 1);
  pc::con_puts(direction > 0 ? "Click where you want the center of the zoom box."
                             : "Click where you want the center of the unzoom box.");
  int16_t px = 0, py = 0;
  while (mouse_activity(0, &px, &py) == 0) {
  }
  const double cx = px, cy = py;
  int16_t mx = 0, my = 0;
  while (mouse_status(&mx, &my) != 0) {
  }

  curs_pos(1, 1);
  pc::con_puts("Now size the box and click the mouse when you are finished.");
  hidemouse();

  int16_t last_x = px, last_y = py;
  Box box = box_from(cx, cy, cx, cy);
  draw_top_first(box);
  for (;;) {
    const uint16_t buttons = mouse_status(&mx, &my);
    if (mx != last_x || my != last_y) {
      draw_bottom_first(box);  // erases it
      box = box_from(cx, cy, mx, my);
      draw_bottom_first(box);
      last_x = mx;
      last_y = my;
    }
    if (buttons != 0) break;
  }

  if (direction > 0) {
    xmin = box.left;
    xmax = box.right;
    ymin = box.bottom;
    ymax = box.top;
  } else {
    // The old view lies in the new one where the box lay in the old one. A box of
    // zero extent divides by zero: infinite or NaN bounds, and plotting goes on.
    const double kx = (xmax - xmin) / (box.right - box.left);
    const double new_xmin = xmin - kx * (box.left - xmin);
    const double new_xmax = xmax + kx * (xmax - box.right);
    const double ky = (ymax - ymin) / (box.top - box.bottom);
    const double new_ymin = ymin - ky * (box.bottom - ymin);
    const double new_ymax = ymax + ky * (ymax - box.top);
    xmin = new_xmin;
    xmax = new_xmax;
    ymin = new_ymin;
    ymax = new_ymax;
  }

  // The second click must not come back as a new starting point.
  while (mouse_activity(0, &px, &py) != 0) {
  }
  reset_graphparms();
  cls();
}

}  // namespace explorer
