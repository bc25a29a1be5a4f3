// The Hercules card driven by its ports: graphics mode set-up and the return to text.
// The video BIOS knows nothing of the graphics mode, so the library programs the 6845
// itself and records the mode as the library's own number 9.
#pragma once

#include <cstdint>

namespace gfx {

// 6845 registers R0 to R11 (horizontal total ... cursor end) for each mode.
inline constexpr uint8_t herc_gfx_crtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                              0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
inline constexpr uint8_t herc_text_crtc[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                               0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

// Display off with mode control `mode_control`, the twelve registers from `crtc`,
// `count` words of `fill` from B000:0000, display on (mode control + 8).
void _set_hercules_mode(uint8_t mode_control, const uint8_t* crtc, uint16_t fill,
                        uint16_t count);

// 720 x 348 graphics on the first page, cleared; BIOS byte 0040:0049 becomes 6.
void _set_herc_gfx_mode();
// Back to 80 x 25 text (BIOS mode 7, then the card's own text registers), blank.
void _set_herc_text_mode();

}  // namespace gfx
