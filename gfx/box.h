// Filled boxes and clearing. gfx_fillbox (the clipped entry) is declared in gfx/gfx.h.
#pragma once

#include <cstdint>

#include "gfx/gfx_state.h"

namespace gfx {

// Fills the ordered rectangle (x1 <= x2, y1 <= y2, all on the screen) in a device
// colour, with the EGA/VGA set-up and clean-up around the span fill.
void _gfx_color_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour);

// Clears the view's viewport to the colour and centres the view's caller cursor in a
// graphics mode; blanks the whole text screen with `text_attr` in text mode.
void _gfx_cls(ViewBlock& view, int colour);

}  // namespace gfx
