// PLOTBNCH.COM: times the explorer's plotting cycle on the Henon attractor by the BIOS
// tick count (0040:006C, 1193182 / 65536 ticks a second) and prints the points a
// second. ESC ends the run early. Exit status 1 when the card has no graphics mode.
#include "pc/pc.h"
#include "tests/dos/plot_cycles.h"

namespace {

constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
constexpr uint32_t kTicksPerDay = 0x1800B0;  // the count goes back to 0 at midnight

uint32_t read_ticks() {
  auto once = [] {
    uint32_t t = 0;
    for (int i = 3; i >= 0; --i) t = (t << 8) | pc::peekb(0x40, static_cast<uint16_t>(0x6C + i));
    return t;
  };
  // The timer interrupt may come between the byte reads: two equal reads are whole.
  for (;;) {
    const uint32_t a = once();
    if (once() == a) return a;
  }
}

}  // namespace

extern "C" int dos_main() {
  if (!plotbench::prepare()) {
    pc::con_puts("PLOTBNCH: no graphics mode\n");
    return 1;
  }
  // From the start of a tick, so that the count is off by at most one.
  const uint32_t before = read_ticks();
  uint32_t start = before;
  while (start == before) start = read_ticks();
  double x = 0.0, y = 0.0;
  const uint32_t points = plotbench::run(plotbench::kCycles, &x, &y);
  const uint32_t end = read_ticks();
  plotbench::finish();
  const uint32_t ticks = end >= start ? end - start : end + kTicksPerDay - start;
  const double seconds = (ticks == 0 ? 1 : ticks) / kTicksPerSecond;
  pc::con_printf("PLOTBNCH: %lu points in %lu ticks (%.2f s): %.0f points a second\n",
                 static_cast<unsigned long>(points), static_cast<unsigned long>(ticks), seconds,
                 points / seconds);
  return 0;
}
