#include "explorer/mouse.h"

#include "pc/pc.h"

namespace explorer {

// Registers a call does not set keep what the previous call left; the driver
// functions used ignore them.
pc::Regs detail::mouse_regs;

namespace {

using detail::kMouseInt;
using detail::mouse_regs;

// The cursor definition call also passes ES:DX.
struct CursorBlock {
  pc::Regs regs;
  pc::SegRegs segs;
};
CursorBlock cursor_block;

constexpr std::array<uint8_t, 64> make_cursor_shape() {
  std::array<uint16_t, 32> words{};
  for (int row = 0; row < 16; ++row) words[row] = 0xFFFF;  // screen mask
  for (int row = 2; row <= 6; ++row) words[16 + row] = 0x0080;
  words[16 + 8] = 0x3E3E;
  for (int row = 10; row <= 14; ++row) words[16 + row] = 0x0080;
  std::array<uint8_t, 64> bytes{};
  for (int i = 0; i < 32; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(words[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
  }
  return bytes;
}

void call_driver() { pc::int86(kMouseInt, mouse_regs, mouse_regs); }

}  // namespace

const std::array<uint8_t, 64> cursor_shape = make_cursor_shape();

uint16_t resetmouse() {
  mouse_regs.ax = 0;
  call_driver();
  return mouse_regs.ax;
}

void setupmouse() {
  mouse_regs.ax = 0x0A;  // text cursor: hardware cursor, scan lines 0 to 15
  mouse_regs.bx = 1;
  mouse_regs.cx = 0;
  mouse_regs.dx = 15;
  call_driver();

  const pc::FarPtr shape = pc::far_ptr(cursor_shape.data(), cursor_shape.size());
  cursor_block.regs.ax = 9;  // graphics cursor, hot spot (8, 8)
  cursor_block.regs.bx = 8;
  cursor_block.regs.cx = 8;
  cursor_block.regs.dx = shape.off;
  cursor_block.segs.ds = pc::data_segment();
  cursor_block.segs.es = shape.seg;
  pc::int86x(kMouseInt, cursor_block.regs, cursor_block.regs, cursor_block.segs);

  mouse_regs.ax = 7;  // horizontal range
  mouse_regs.cx = 0;
  mouse_regs.dx = 639;
  call_driver();
  mouse_regs.ax = 8;  // vertical range
  mouse_regs.cx = 0;
  mouse_regs.dx = 479;
  call_driver();
}

void showmouse() {
  mouse_regs.ax = 1;
  call_driver();
}

void hidemouse() {
  mouse_regs.ax = 2;
  call_driver();
}

uint16_t mouse_activity(int button, int16_t* x, int16_t* y) {
  mouse_regs.ax = 5;
  mouse_regs.bx = static_cast<uint16_t>(button);
  call_driver();
  if (mouse_regs.bx != 0) {
    *x = static_cast<int16_t>(mouse_regs.cx);
    *y = static_cast<int16_t>(mouse_regs.dx);
  }
  return mouse_regs.bx;
}

}  // namespace explorer
