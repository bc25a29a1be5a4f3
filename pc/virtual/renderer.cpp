// The screen the monitor shows: the displayed adapter's picture. With an EGA or VGA
// present it is the one displayed (on an EGA beside a Hercules card too); otherwise
// the monochrome card, otherwise the CGA.
#include "pc/virtual/machine.h"

namespace pcv {

void render_screen(const Machine& m, Frame& out) {
  const uint32_t frames = m.frame_count();
  if (m.ega.present()) {
    m.ega.render(out, m.fonts, frames);
  } else if (m.mono.present()) {
    m.mono.render(out, m.fonts, frames);
  } else if (m.cga.present()) {
    m.cga.render(out, m.fonts, frames);
  } else {
    // No adapter, no signal: a small dark screen.
    out.resize_for_monitor(320, 200);
  }
}

}  // namespace pcv
