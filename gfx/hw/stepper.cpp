/*
 * Plots a run of pixels by integer midpoint stepping, turning coordinates into an address only
 * once. `_asm_line` looks up the start pixel's offset and layout, builds a `Pen` for that layout
 * and hands it to the matching `step` instance. `step` then alternates between plotting under the
 * pen's mask and moving the pen, with the decision value choosing when the minor axis moves too.
 * Interleaved layouts merge bits in memory, while the planar one leaves that to the adapter.
 */
#include "gfx/hw/stepper.h"

#include "gfx/gfx_state.h"
#include "gfx/pixel.h"
#include "pc/pc.h"

namespace gfx {

namespace {

// The byte offset and pixel mask of the current pixel, stepped pixel by pixel.
// Bits is the width of a pixel in the byte (1 or 2; planar rows are 1-bit per plane).
template <int Bits, bool Planar>
struct Pen {
  static constexpr uint8_t kLeftmost = Bits == 2 ? 0xC0 : 0x80;
  static constexpr uint8_t kRightmost = Bits == 2 ? 0x03 : 0x01;

  uint16_t off;
  uint8_t mask;
  uint16_t row_step;  // bytes_per_row on the planar layout
  uint16_t wrap;      // bank_wrap on the interleaved layouts

  void right() {
    // A mask shifted down to zero has left the byte: with 2-bit pixels 0x03 becomes 0, so the pen
    // restarts at 0xC0 one byte on.
    mask = static_cast<uint8_t>(mask >> Bits);
    if (mask == 0) {
      mask = kLeftmost;
      ++off;
    }
  }
  void left() {
    mask = static_cast<uint8_t>(mask << Bits);
    if (mask == 0) {
      mask = kRightmost;
      --off;
    }
  }
  void down() {
    if constexpr (Planar) {
      off = static_cast<uint16_t>(off + row_step);
    } else {
      off = static_cast<uint16_t>(off + kBankStep);
      if (off >= wrap) off = static_cast<uint16_t>(off - wrap);
    }
  }
  void up() {
    if constexpr (Planar) {
      off = static_cast<uint16_t>(off - row_step);
    } else {
      // An offset below `kBankStep` has no bank above it, so `wrap` goes on before the step comes
      // off; this undoes the wrap in `down()`.
      if (off < kBankStep) off = static_cast<uint16_t>(off + wrap);
      off = static_cast<uint16_t>(off - kBankStep);
    }
  }
};

template <int Bits, bool Planar>
void step(Pen<Bits, Planar> pen, uint16_t seg, uint8_t colour_bits, bool xor_mode,
          int16_t decision, int16_t straight_step, int16_t diagonal_step, bool minor_negative,
          uint16_t count, bool y_major, uint16_t style) {
  for (uint16_t i = 0; i < count; ++i) {
    // Bit 15 rotates into bit 0 and is tested there, so the style repeats every 16 pixels.
    style = static_cast<uint16_t>((style << 1) | (style >> 15));
    if (style & 1) {
      if constexpr (Planar) {
        pc::outp(kGcData, pen.mask);
        (void)pc::peekb(seg, pen.off);  // latch load; the adapter does the function
        pc::pokeb(seg, pen.off, colour_bits);
      } else {
        pc::pokeb(seg, pen.off,
                  detail::merge_bits(pc::peekb(seg, pen.off), pen.mask, colour_bits, xor_mode));
      }
    }
    // For 5 across and 2 down, `_drawline` passes -1, 4 and -6: the decision runs -1, 3, -3, 1, -5
    // and the six pixels fall on rows 0, 0, 1, 1, 2, 2.
    if (decision < 0) {
      decision = static_cast<int16_t>(decision + straight_step);
    } else {
      decision = static_cast<int16_t>(decision + diagonal_step);
      if (y_major)
        minor_negative ? pen.left() : pen.right();
      else
        minor_negative ? pen.up() : pen.down();
    }
    // The major step only goes down or right, so callers must start at the upper or left end.
    if (y_major)
      pen.down();
    else
      pen.right();
  }
}

}  // namespace

void _asm_line(int16_t x, int16_t y, int colour, int16_t decision, int16_t straight_step,
               int16_t diagonal_step, uint16_t minor_sign, uint16_t count, uint16_t axis,
               uint16_t style) {
  const RamAddr a = $xy_to_ram(x, y);
  const uint16_t seg = _gfx.video_seg;
  const bool xor_mode = _gfx.xor_mode != 0;
  const bool negative = (minor_sign & kMinorNegative) != 0;
  const bool y_major = (axis & kAxisY) != 0;
  const uint16_t ux = static_cast<uint16_t>(x);
  switch (a.layout) {
    case Layout::bit2:
      // For x = 6 the mask is 0xC0 >> 4 = 0x0C, the third pixel of its byte.
      step(Pen<2, false>{a.offset, static_cast<uint8_t>(0xC0 >> (2 * (ux & 3))), 0,
                         _gfx.bank_wrap},
           seg, detail::med_res_fill(colour), xor_mode, decision, straight_step, diagonal_step,
           negative, count, y_major, style);
      break;
    case Layout::bit1:
      step(Pen<1, false>{a.offset, static_cast<uint8_t>(0x80 >> (ux & 7)), 0, _gfx.bank_wrap},
           seg, detail::hi_res_fill(colour), xor_mode, decision, straight_step, diagonal_step,
           negative, count, y_major, style);
      break;
    case Layout::planar:
      step(Pen<1, true>{a.offset, static_cast<uint8_t>(0x80 >> (ux & 7)), _gfx.bytes_per_row,
                        0},
           seg, static_cast<uint8_t>(colour), xor_mode, decision, straight_step, diagonal_step,
           negative, count, y_major, style);
      break;
    case Layout::outside:
      break;
  }
}

}  // namespace gfx
