// PLOTBNCH.COM's cycles on the virtual PC: the same source, timed by the host's clock.
// The figure is printed for scripts/test-dos.sh to set beside DOSBox's; the test itself
// checks only what the run does (no timing is asserted).
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <memory>

#include "explorer/maps.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "pc/pc.h"
#include "pc/virtual/machine/machine.h"
#include "tests/dos/plot_cycles.h"

namespace {

TEST(PlotBench, VirtualPcRunsTheCyclesOfTheDosBenchmark) {
  gfx::_reset_library_state();
  pcv::Config config;
  config.adapter = pcv::Adapter::vga;
  auto machine = std::make_unique<pcv::Machine>(config);
  pcv::install(machine.get());
  ASSERT_TRUE(plotbench::prepare());
  EXPECT_EQ(pc::peekb(0x40, 0x49), 0x12);  // the explorer's mode on a VGA

  // The best of a few runs: the machine is shared.
  double best = 1e30, x = 0.0, y = 0.0;
  for (int run = 0; run < 5; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(plotbench::run(plotbench::kCycles, &x, &y), plotbench::kCycles);
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  // The orbit is the Henon map's own.
  double hx = 0.0, hy = 0.0;
  for (uint32_t i = 0; i < plotbench::kCycles; ++i) explorer::henonstrange(&hx, &hy);
  EXPECT_EQ(__builtin_bit_cast(uint64_t, x), __builtin_bit_cast(uint64_t, hx));
  EXPECT_EQ(__builtin_bit_cast(uint64_t, y), __builtin_bit_cast(uint64_t, hy));
  // The first point, (0, 0), at the centre of the screen (column 320, row 239: the
  // bottom row is ymin) in colour 3: planes 0 and 1.
  const uint32_t offset = 80 * 239 + 320 / 8;
  for (int p = 0; p < 4; ++p) EXPECT_EQ(machine->ega.plane(p, offset) & 0x80, p < 2 ? 0x80 : 0) << p;

  plotbench::finish();
  EXPECT_EQ(pc::peekb(0x40, 0x49), 0x03);
  pcv::install(nullptr);
  gfx::_reset_library_state();
  std::printf("PLOTBNCH on the virtual PC: %u points in %.4f s: %.0f points a second\n",
              plotbench::kCycles, best, plotbench::kCycles / best);
}

}  // namespace
