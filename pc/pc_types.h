// Register blocks and far pointers of the PC interface (see pc/pc.h).
#pragma once

#include <cstdint>

namespace pc {

// Register block of a software interrupt. Words are AX BX CX DX SI DI; the byte
// halves are reached through the accessors (little-endian, as on the PC).
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  uint16_t flags = 0;  // FLAGS after the interrupt; carry is bit 0

  uint8_t& al() { return lo(ax); }
  uint8_t& ah() { return hi(ax); }
  uint8_t& bl() { return lo(bx); }
  uint8_t& bh() { return hi(bx); }
  uint8_t& cl() { return lo(cx); }
  uint8_t& ch() { return hi(cx); }
  uint8_t& dl() { return lo(dx); }
  uint8_t& dh() { return hi(dx); }
  uint8_t al() const { return static_cast<uint8_t>(ax); }
  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(cx); }
  uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  uint8_t dl() const { return static_cast<uint8_t>(dx); }
  uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }

 private:
  // Reaching a byte of a word through unsigned char is well defined.
  static uint8_t& lo(uint16_t& w) { return reinterpret_cast<uint8_t*>(&w)[0]; }
  static uint8_t& hi(uint16_t& w) { return reinterpret_cast<uint8_t*>(&w)[1]; }
};

// Segment registers for the int86x form.
struct SegRegs {
  uint16_t es = 0, cs = 0, ss = 0, ds = 0;
};

// A segment:offset pair.
struct FarPtr {
  uint16_t off = 0, seg = 0;
};

constexpr uint16_t kCarryFlag = 0x0001;

}  // namespace pc
