// The cycle is the explorer's own (explorer/plot.cpp) without its reactions to clicks
// and zoom keys, which a timed run never meets.
#include "tests/dos/plot_cycles.h"

#include "explorer/maps.h"
#include "explorer/mouse.h"
#include "explorer/plot.h"
#include "gfx/gfx.h"
#include "pc/pc.h"

namespace plotbench {

namespace {
constexpr int kEsc = 27;
constexpr int kPointColor = 3;
}  // namespace

bool prepare() {
  explorer::resetmouse();
  explorer::setupmouse();
  if (gfx::screen(4) != 1) return false;
  explorer::xmin = -1.5, explorer::xmax = 1.5, explorer::ymin = -0.7, explorer::ymax = 0.7;
  explorer::reset_graphparms();
  return true;
}

uint32_t run(uint32_t n, double* x, double* y) {
  double px = 0.0, py = 0.0;
  int16_t mx = 0, my = 0;
  uint32_t i = 0;
  for (; i < n; ++i) {
    gfx::pset(px, py, kPointColor);
    explorer::henonstrange(&px, &py);
    if (pc::con_kbhit() && pc::con_getch() == kEsc) {
      ++i;
      break;
    }
    explorer::mouse_status(&mx, &my);
  }
  *x = px;
  *y = py;
  return i;
}

void finish() {
  gfx::screen(0);
  explorer::resetmouse();
}

}  // namespace plotbench
