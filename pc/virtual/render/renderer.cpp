// The screen the monitor shows: the displayed adapter's picture. With an EGA or VGA
// present it is the one displayed (on an EGA beside a Hercules card too); otherwise
// the monochrome card, otherwise the CGA.
#include "pc/virtual/machine/machine.h"

namespace pcv {

RowSpan render_screen(const Machine& m, Frame& out, RowSpan rows) {
  return render_screen_at(m, out, m.frame_count(), rows);
}

RowSpan render_screen_at(const Machine& m, Frame& out, uint32_t frames, RowSpan rows) {
  RowSpan drawn;
  if (m.with_displayed_card([&](const auto& card) { drawn = card.render(out, m.fonts, frames, rows); }))
    return drawn;
  // No adapter, no signal: a small dark screen.
  out.resize_for_monitor(320, 200);
  return {0, out.height};
}

}  // namespace pcv
