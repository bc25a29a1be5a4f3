#include "explorer/plot.h"

#include <cstdint>
#include <type_traits>

#include "explorer/console.h"
#include "explorer/mouse.h"
#include "explorer/zoom.h"
#include "gfx/gfx.h"
#include "pc/pc.h"

namespace explorer {

double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
double xres = 0.0, yres = 0.0;
double xmult = 0.0, ymult = 0.0;
double xoff = 0.0, yoff = 0.0;

namespace {

MapFn g_plotting = nullptr;
uint64_t g_points = 0;

constexpr int kEsc = 27;
constexpr int kPointColor = 3;

// Calls f with `map` as a callable: for a map of maps.h (the build names them in
// MAPX_MAP_FUNCTIONS) one whose type is the map, so that its inline formula is compiled
// into the loop; the pointer for any other, and in a build for size.
template <MapFn... kKnown, class F>
void with_known_map(MapFn map, F& f) {
  if (!((map == kKnown && (f(std::integral_constant<MapFn, kKnown>{}), true)) || ...)) f(map);
}
template <class F>
void with_map(MapFn map, F&& f) {
#if defined(MAPX_MAP_FUNCTIONS) && !defined(__OPTIMIZE_SIZE__)
  with_known_map<MAPX_MAP_FUNCTIONS>(map, f);
#else
  f(map);
#endif
}

// Where a run of points stopped: the point, the last polled position, the buttons of
// that poll, and whether a key stopped it (before its cycle's mouse poll).
struct Run {
  double x, y;
  int16_t mx, my;
  uint16_t buttons;
  bool key;
};

// Plots points, from `from` on, until a key is waiting or the mouse has moved from
// (last_x, last_y) or a button is held. The state lives in this frame: the loop then
// keeps it in registers and on its own stack. Each kind of loop is a function of its
// own, so that the registers are allocated for it alone, not across iterate's others.
template <class Plot, class Map>
[[gnu::noinline]] Run points(Plot plot, Map map, Run from, int16_t last_x, int16_t last_y) {
  double x = from.x, y = from.y;
  int16_t mx = from.mx, my = from.my;
  for (;;) {
    plot(x, y);
    ++g_points;  // counted as it goes: a run lasts as long as nobody touches anything
    map(&x, &y);
    if (pc::con_kbhit()) return {x, y, mx, my, 0, true};
    const uint16_t buttons = mouse_status(&mx, &my);
    // A button held or the mouse moved, told apart from nothing in one test: the cycle
    // asks once per point, and nearly always finds nothing.
    if ((buttons | static_cast<uint16_t>(mx ^ last_x) | static_cast<uint16_t>(my ^ last_y)) != 0)
      return {x, y, mx, my, buttons, false};
  }
}

}  // namespace

void reset_graphparms() {
  uint16_t width = 0, height = 0;
  gfx::set_get_gfx_status_val(gfx::kStatusRead, gfx::status::pel_width, &width);
  gfx::set_get_gfx_status_val(gfx::kStatusRead, gfx::status::pel_height, &height);
  xres = width;
  yres = height;

  const double dx = xmax - xmin;
  const double dy = ymax - ymin;
  // A NaN extent takes the "else" directions, as a zero one does.
  const int16_t xdir = dx > 0 ? 1 : -1;
  const int16_t ydir = dy > 0 ? -1 : 1;
  gfx::scale_float_view(dx, dy, -xmin, -ymin, xdir, ydir);

  // A zero extent (degenerate zoom) gives an infinite or NaN factor; clicks then land
  // on the offset. Nothing is reported.
  xmult = xres / (xmax - xmin);
  ymult = yres / (ymin - ymax);
  xoff = xmin;
  yoff = ymax;
}

MapFn plotting_map() { return g_plotting; }
uint64_t points_plotted() { return g_points; }

void prepare_iterate() {
  cls();
  curs_pos(1, 5);
  pc::con_puts("While iterating, at any time you may:\n\n");
  pc::con_puts("Click the mouse to set a new initial x,y\n");
  pc::con_puts("Type Z to zoom in, O to zoom out\n");
  pc::con_puts("ESC to return to the main menu\n\n\nPress any key to begin.");
  pc::con_getch();
  gfx::screen(4);  // main has proved that a graphics mode can be had
  reset_graphparms();
}

void iterate(MapFn map) {
  bool done = false;
  bool cursor_shown = false;
  double x = 0.0, y = 0.0;
  prepare_iterate();
  g_plotting = map;
  g_points = 0;

  // mx, my: the last polled position (or the last press taken); last_x, last_y: the
  // last position seen, to notice movement.
  int16_t mx = 0, my = 0;
  mouse_status(&mx, &my);
  int16_t last_x = mx, last_y = my;

  while (!done) {
    // Points until a key or the mouse asks for more: in between only the plotting, the
    // map and the two polls run, so the plotter made here stands for pset throughout.
    Run run{x, y, mx, my, 0, false};
    with_map(map, [&](auto step) {
      gfx::FloatPlotter(kPointColor).visit([&](auto plot) {
        run = points(plot, step, run, last_x, last_y);
      });
    });
    x = run.x;
    y = run.y;
    mx = run.mx;
    my = run.my;
    const bool key = run.key;
    uint16_t buttons = run.buttons;

    if (key) {
      // An extended key comes as 0 and then its scan code, each judged on its own in
      // a cycle of its own, so End (scan code 4Fh) acts as 'O'.
      int direction = 0;
      switch (pc::con_getch()) {
        case 'Z':
        case 'z':
          direction = 1;
          break;
        case 'O':
        case 'o':
          direction = -1;
          break;
        case kEsc:
          done = true;  // the mouse poll below still runs
          break;
        default:
          break;
      }
      if (direction != 0) {
        if (!cursor_shown) showmouse();  // the first click of the box needs it
        zoombox(direction);              // returns with the cursor hidden
        g_points = 0;                    // on a cleared screen
        cursor_shown = false;
        // The last position seen is the one polled before the zoom already: a run
        // stops at a key only while the mouse rests where it was last seen.
      }
      buttons = mouse_status(&mx, &my);
      if ((buttons | static_cast<uint16_t>(mx ^ last_x) | static_cast<uint16_t>(my ^ last_y)) == 0)
        continue;
    }

    if (!cursor_shown) {
      showmouse();
      cursor_shown = true;
    }
    if (mouse_activity(0, &mx, &my) != 0) {
      // The mouse's 16-bit position converts exactly; row 0 is ymax.
      x = mx / xmult + xoff;
      y = my / ymult + yoff;
      if (cursor_shown) {
        hidemouse();
        cursor_shown = false;
      }
      int16_t sx = 0, sy = 0;
      while (mouse_status(&sx, &sy) != 0) {
      }
    }
    last_x = mx;
    last_y = my;
  }
  if (cursor_shown) hidemouse();
  g_plotting = nullptr;
}

}  // namespace explorer
