// The BIOS and mouse driver calls the test programs make, through the PC interface.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace testsupport {

// INT n with AX to DX as given; the registers it returns.
inline pc::Regs call_interrupt(uint8_t n, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc::int86(n, r, r);
  return r;
}

// INT 33h, the mouse driver.
inline pc::Regs int33(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  return call_interrupt(0x33, ax, bx, cx, dx);
}

// INT 10h, the video BIOS; what it returns in AX.
inline uint16_t int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  return call_interrupt(0x10, ax, bx, cx, dx).ax;
}

}  // namespace testsupport
