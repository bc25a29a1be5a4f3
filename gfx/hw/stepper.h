// The one pixel-stepping loop: an integer midpoint stepper that carries the byte offset
// and the pixel mask from pixel to pixel. No clipping and no EGA/VGA set-up: callers do
// both (on the planar layout the controller is in write mode 2, index on the bit mask).
#pragma once

#include <cstdint>

namespace gfx {

// Minor direction and major axis codes.
inline constexpr uint16_t kMinorNegative = 0x8000;
inline constexpr uint16_t kAxisX = 0;
inline constexpr uint16_t kAxisY = 4;

// count pixels from (x, y) in a device colour. The decision value takes straight_step
// while negative, diagonal_step (and a minor step) otherwise; style is used from bit 15,
// one bit per pixel. Every pixel reached must lie on the screen.
void _asm_line(int16_t x, int16_t y, int colour, int16_t decision, int16_t straight_step,
               int16_t diagonal_step, uint16_t minor_sign, uint16_t count, uint16_t axis,
               uint16_t style);

}  // namespace gfx
