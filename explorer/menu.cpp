#include "explorer/menu.h"

#include <cstdint>

#include "explorer/console.h"
#include "explorer/maps.h"
#include "explorer/mouse.h"
#include "explorer/number.h"
#include "explorer/plot.h"
#include "gfx/gfx.h"
#include "pc/pc.h"

namespace explorer {

namespace {

constexpr int kEsc = 27;
constexpr int kGraphics = 4;
constexpr int kText = 0;

constexpr double from_bits(uint64_t b) { return __builtin_bit_cast(double, b); }

// The default view of each map, by menu key. K is the initial angle's own double; the
// view does not follow a typed angle.
struct MapEntry {
  MapFn map;
  double xmin, xmax, ymin, ymax;
};
constexpr double kK = from_bits(0x3FF4CCCCCCCCCCCC);
constexpr double kMinusK = from_bits(0xBFF4CCCCCCCCCCCC);
constexpr MapEntry kMaps[3] = {
    {gingerbreadman, -6.0, 11.0, -7.0, 12.0},
    {KAMtorus, kMinusK, kK, kMinusK, kK},
    {henonstrange, -1.5, 1.5, from_bits(0xBFE6666666666666), from_bits(0x3FE6666666666666)},
};

// A line of up to 511 characters and its NUL; the console refuses keys past that.
constexpr int kLineSize = 512;

// Shows the prompt with the current value; a typed number other than zero replaces
// it. An empty answer, end of input, text without a number, 0 and -0 keep it.
void ask(const char* prompt, double* parameter, char (&line)[kLineSize]) {
  pc::con_printf(prompt, *parameter);
  if (pc::con_getline(line, kLineSize) < 0) line[0] = '\0';
  const double value = text_to_double(line);
  if (value != 0.0) *parameter = value;
}

void run(const MapEntry& entry) {
  xmin = entry.xmin;
  xmax = entry.xmax;
  ymin = entry.ymin;
  ymax = entry.ymax;
  iterate(entry.map);
}

}  // namespace

void mainmenu() {
  char line[kLineSize];
  for (;;) {
    gfx::screen(kText);
    cls();
    curs_pos(1, 3);
    pc::con_puts("MENU\n\n 1. Gingerbreadman\n 2. KAM torus\n 3. Henon's strange attractor\n");
    pc::con_puts("\n\nSelect 1,2,3 or ESC to exit.\n\n");
    // An extended key arrives as 0 (which redraws the menu) and then its scan code,
    // judged like a character: Alt+N (31h) chooses map 1, Alt+M (32h) map 2.
    switch (pc::con_getch()) {
      case '1':
        run(kMaps[0]);
        break;
      case '2':
        ask("Enter angle parameter for KAM torus (currently %g)\n", &kamangle, line);
        run(kMaps[1]);
        break;
      case '3':
        ask("Enter parameter \"a\" for Henon attractor (currently %g)\n", &henon_a, line);
        ask("Enter parameter \"b\" (currently %g)\n", &henon_b, line);
        run(kMaps[2]);
        break;
      case kEsc:
        return;
      default:
        break;
    }
  }
}

int main() {
  if (resetmouse() == 0) {
    pc::con_puts("Mouse driver not installed.");
    pc::exit_process(0);
  }
  setupmouse();
  if (gfx::screen(kGraphics) == 0) {
    pc::con_puts("I can't get a graphics mode -- sorry!");
    pc::exit_process(0);
  }
  mainmenu();
  gfx::screen(kText);
  resetmouse();  // also hides the driver's cursor
  return 0;
}

}  // namespace explorer
