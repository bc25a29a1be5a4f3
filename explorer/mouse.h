// Thin wrappers over the INT 33h mouse driver. They share one register block:
// each call fills the inputs it needs, issues the interrupt with the block as input
// and output, and reads its results from the same block.
#pragma once

#include <array>
#include <cstdint>

#include "pc/pc.h"

namespace explorer {

// The graphics cursor as the driver takes it at ES:DX: 16 screen-mask words (all
// ones, so the screen stays visible) and 16 cursor-mask words (an XOR crosshair whose
// arms lie 2 to 6 pixels from the hot spot at (8, 8)), little-endian.
extern const std::array<uint8_t, 64> cursor_shape;

// Resets the driver (which hides its cursor). 0 means no driver is installed.
uint16_t resetmouse();
// Text cursor, graphics cursor with its hot spot, and the ranges 0..639 x 0..479.
void setupmouse();
void showmouse();
void hidemouse();
namespace detail {
inline constexpr uint8_t kMouseInt = 0x33;
// The register block all the wrappers share (see above).
extern pc::Regs mouse_regs;
}  // namespace detail

// Current position into x and y; returns the button bits (bit 0 left, 1 right,
// 2 middle). Inline: the plotting loop polls once per point.
inline uint16_t mouse_status(int16_t* x, int16_t* y) {
  pc::Regs& r = detail::mouse_regs;
  r.ax = 3;
  pc::int86(detail::kMouseInt, r, r);
  // Read out before the stores through x and y, which could alias the block's words.
  const uint16_t buttons = r.bx, cx = r.cx, dx = r.dx;
  *x = static_cast<int16_t>(cx);
  *y = static_cast<int16_t>(dx);
  return buttons;
}
// Presses of `button` (0 = left) since the last query of it; only when there were
// any, the position of the last press goes into x and y.
uint16_t mouse_activity(int button, int16_t* x, int16_t* y);

}  // namespace explorer
