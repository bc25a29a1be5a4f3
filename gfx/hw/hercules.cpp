// Hercules mode programming by the card's ports.
#include "gfx/hw/hercules.h"

#include "gfx/gfx_state.h"
#include "pc/pc.h"

namespace gfx {

namespace {
constexpr uint16_t kModeControl = 0x3B8;
constexpr uint16_t kCrtcIndex = 0x3B4;
constexpr uint16_t kCrtcData = 0x3B5;
constexpr uint16_t kConfig = 0x3BF;
constexpr uint8_t kVideoEnable = 0x08;
constexpr uint16_t kMonoSeg = kProtectedMode ? 0x00B0 : 0xB000;
}  // namespace

void _set_hercules_mode(uint8_t mode_control, const uint8_t* crtc, uint16_t fill,
                        uint16_t count) {
  pc::outp(kModeControl, mode_control);
  // The display is still off here, so the half-programmed timing and the fill that follows are not
  // shown.
  for (uint8_t r = 0; r < 12; ++r) {
    pc::outp(kCrtcIndex, r);
    pc::outp(kCrtcData, crtc[r]);
  }
  // The low byte goes to the even address: 0720h stores the character 20h, then its attribute 07h.
  const uint8_t lo = static_cast<uint8_t>(fill);
  const uint8_t hi = static_cast<uint8_t>(fill >> 8);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t off = static_cast<uint16_t>(2 * i);
    pc::pokeb(kMonoSeg, off, lo);
    pc::pokeb(kMonoSeg, static_cast<uint16_t>(off + 1), hi);
  }
  // The sum works as setting a bit only while mode_control has bit 3 clear, as both callers
  // ensure: 03h becomes 0Bh and 21h becomes 29h.
  pc::outp(kModeControl, static_cast<uint8_t>(mode_control + kVideoEnable));
}

void _set_herc_gfx_mode() {
  pc::outp(kConfig, 0x03);  // graphics allowed, second page enabled
  _set_hercules_mode(0x03, herc_gfx_crtc, 0x0000, 0x4000);
  pc::pokeb(0x40, 0x49, 6);  // the BIOS's current video mode
}

void _set_herc_text_mode() {
  pc::outp(kConfig, 0x00);
  pc::outp(0x3C0, 0x00);
  BiosRegs r;
  r.ax = 0x0007;
  // The BIOS mode set must come first, since it loads the 6845 with its own values and would
  // overwrite the table written next.
  call_bios(0x10, &r, &r);
  _set_hercules_mode(0x21, herc_text_crtc, 0x0720, 2000);  // high-res text, blinking
}

}  // namespace gfx
