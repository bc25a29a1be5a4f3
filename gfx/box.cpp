/*
 * Fills a rectangle as one block of spans: the clipped entry orders the corners and cuts them to
 * the current viewport before the unclipped fill, which the graphics-mode clear also uses, while a
 * text-mode clear goes through the video BIOS.
 */
#include "gfx/box.h"

#include <utility>

#include "gfx/gfx.h"
#include "gfx/hw/bios.h"
#include "gfx/hw/span.h"
#include "gfx/pixel.h"

namespace gfx {

namespace {
constexpr int kVideoBios = 0x10;
constexpr uint8_t kScrollUp = 0x06;
constexpr uint8_t kLastTextRow = 24;
}  // namespace

void gfx_fillbox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const ViewBlock& v = _gfx.view;
  // Must come before the clamping: with a viewport of x 10 to 100, a box from 120 to 130 would end
  // as 120 to 100, a width of -19.
  if (x1 > v.view_x2 || x2 < v.view_x1 || y1 > v.view_y2 || y2 < v.view_y1) return;
  if (x1 < v.view_x1) x1 = v.view_x1;
  if (x2 > v.view_x2) x2 = v.view_x2;
  if (y1 < v.view_y1) y1 = v.view_y1;
  if (y2 > v.view_y2) y2 = v.view_y2;
  _gfx_color_box(x1, y1, x2, y2, colour);
}

void _gfx_color_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour) {
  detail::begin_draw_if_ega();
  // Both corners belong to the box, so x 0 to 319 is 320 wide.
  gfx_fast_hline(x1, y1, static_cast<int16_t>(x2 - x1 + 1), static_cast<int16_t>(y2 - y1 + 1),
                 colour);
  detail::end_draw_if_ega();
}

void _gfx_cls(ViewBlock& view, int colour) {
  if (_gfx.ram_type != 0) {
    _gfx_color_box(view.view_x1, view.view_y1, view.view_x2, view.view_y2, colour);
    // Halves dropped; the difference is taken in 32 bits so that no viewport overflows.
    view.crsr.crsr_vx =
        static_cast<int16_t>(view.view_x1 + (int32_t{view.view_x2} - view.view_x1) / 2);
    // Rows 0 to 199 put the cursor at 99.
    view.crsr.crsr_vy =
        static_cast<int16_t>(view.view_y1 + (int32_t{view.view_y2} - view.view_y1) / 2);
    return;
  }
  BiosRegs r;
  r.ah() = kScrollUp;
  r.al() = 0;  // blank the whole window
  r.bh() = static_cast<uint8_t>(_gfx.text_attr);
  r.ch() = 0;
  r.cl() = 0;
  r.dh() = kLastTextRow;
  // The BIOS counts columns from 0: 80 columns end at 79.
  r.dl() = static_cast<uint8_t>(_gfx.text_columns - 1);
  call_bios(kVideoBios, &r, &r);
}

}  // namespace gfx
