/*
 * Moves the cursor through the video BIOS and clears through the graphics library's shared state.
 */
#include "explorer/console.h"

#include <cstdint>

#include "gfx/box.h"
#include "gfx/gfx_state.h"
#include "pc/pc.h"

namespace explorer {

void curs_pos(int column, int row) {
  pc::Regs r;
  r.ah() = 2;  // set cursor position
  r.bh() = 0;  // display page
  // The BIOS counts from 0: row 3 goes out as 2.
  r.dh() = static_cast<uint8_t>(row - 1);
  r.dl() = static_cast<uint8_t>(column - 1);
  pc::int86(0x10, r, r);
}

void cls() {
  // Stays 0 after the call; the earlier mode is not restored.
  gfx::_gfx.xor_mode = 0;
  gfx::_gfx_cls(gfx::_gfx.view, gfx::_gfx.view.bg_color);
}

}  // namespace explorer
