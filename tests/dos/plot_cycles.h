// The explorer's plotting cycle (plot, map, key test, mouse poll) on the Henon
// attractor, for a fixed number of points: PLOTBNCH.COM times it on DOS by the BIOS
// tick count, the test suite on the virtual PC by the host's clock.
#pragma once

#include <cstdint>

namespace plotbench {

// Cycles a run makes: a few seconds in DOSBox.
constexpr uint32_t kCycles = 100000;

// The mouse driver reset and set up, the best graphics mode (12h on a VGA) and the
// Henon map's view, as the explorer's menu leaves them. False without a graphics mode.
bool prepare();

// Up to `n` cycles from (0, 0), fewer when ESC is typed; returns the number made and
// leaves the last point in x and y.
uint32_t run(uint32_t n, double* x, double* y);

// Text mode again, the mouse driver reset.
void finish();

}  // namespace plotbench
