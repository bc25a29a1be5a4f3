// The BIOS and mouse driver calls the test programs make, through the PC interface.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace testsupport {

// INT 33h, the mouse driver, with AX to DX as given; the registers it returns.
inline pc::Regs int33(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc::int86(0x33, r, r);
  return r;
}

// INT 10h, the video BIOS; what it returns in AX.
inline uint16_t int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc::int86(0x10, r, r);
  return r.ax;
}

}  // namespace testsupport
