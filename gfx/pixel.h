// Pixel addressing and plotting: device coordinates to video-memory offsets for each
// memory layout, the viewport test, single-pixel writes, the masked byte operations and
// the EGA/VGA graphics-controller programming that brackets every drawing call.
#pragma once

#include <cstdint>

#include "gfx/float_view.h"
#include "gfx/gfx_state.h"
#include "pc/pc.h"

namespace gfx {

// The memory layout an address belongs to; each drawing routine has one path per layout.
enum class Layout : uint8_t {
  bit2,     // CGA four-colour: 2 bits per pixel, two interleaved banks
  bit1,     // CGA two-colour and Hercules: 1 bit per pixel, interleaved banks
  planar,   // EGA/VGA: linear rows, written through the graphics controller
  outside,  // the point lies outside the viewport: no address
};

// EGA/VGA ports and the registers the library programs.
inline constexpr uint16_t kGcIndex = 0x3CE;
inline constexpr uint16_t kGcData = 0x3CF;
inline constexpr uint16_t kSeqIndex = 0x3C4;
inline constexpr uint16_t kSeqData = 0x3C5;
inline constexpr uint8_t kGcRotateFunction = 3;
inline constexpr uint8_t kGcReadMapSelect = 4;
inline constexpr uint8_t kGcMode = 5;
inline constexpr uint8_t kGcBitMask = 8;
inline constexpr uint8_t kSeqMapMask = 2;

// One row down on the interleaved layouts adds this, then wraps through `bank_wrap`.
inline constexpr uint16_t kBankStep = 0x2000;

// Pixel format flags (the high byte of `ram_type`).
inline constexpr uint8_t kTwoBitsPerPixel = 0x01;
inline constexpr uint8_t kFourPlanes = 0x02;

// The result of an address computation. The bit position within the byte comes from x.
struct RamAddr {
  uint16_t offset;  // from the start of `video_seg`
  uint8_t flags;    // pixel format flags
  Layout layout;
};

using XyToRam = RamAddr (*)(int16_t x, int16_t y);

// Address only: the caller has put the point on the screen.
RamAddr $xy_to_ram(int16_t x, int16_t y);
// Viewport test (inclusive on all four sides), then the address.
RamAddr $clip_xy_to_ram(int16_t x, int16_t y);
// The active address routine; only clip_gfx changes it.
extern XyToRam $$xy_to_ram;

// Masks: the leftmost pixel of a byte is in its most significant bits.
inline constexpr uint8_t $med_res_pel_mask[4] = {0xC0, 0x30, 0x0C, 0x03};
inline constexpr uint8_t $hi_res_pel_mask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
inline constexpr uint8_t $med_res_color_mask[4] = {0x00, 0x55, 0xAA, 0xFF};
inline constexpr uint8_t $hi_res_color_mask[2] = {0x00, 0xFF};

// Colour bits filling a whole byte of the interleaved layouts. The index is reduced to the
// table, so a colour of a sixteen-colour map drawn on a 2-bit screen stays defined.
inline uint8_t med_res_fill(int colour) { return $med_res_color_mask[colour & 3]; }
inline uint8_t hi_res_fill(int colour) { return $hi_res_color_mask[colour & 1]; }

// A byte of the interleaved layouts with the colour bits under mask replaced, or XORed.
inline uint8_t merge_bits(uint8_t b, uint8_t mask, uint8_t bits, bool xor_mode) {
  return static_cast<uint8_t>(xor_mode ? b ^ (bits & mask) : (b & ~mask) | (bits & mask));
}

// Masked byte combining of a source byte with a video byte (mask 1 bits change), numbered
// as the graphics controller numbers its logical functions. Each moves both positions on
// by one byte.
using PartialByteOp = void (*)(uint8_t mask, const uint8_t*& src, uint16_t seg, uint16_t& dst);
void $put_partial_byte(uint8_t mask, const uint8_t*& src, uint16_t seg, uint16_t& dst);
void $and_partial_byte(uint8_t mask, const uint8_t*& src, uint16_t seg, uint16_t& dst);
void $or_partial_byte(uint8_t mask, const uint8_t*& src, uint16_t seg, uint16_t& dst);
void $xor_partial_byte(uint8_t mask, const uint8_t*& src, uint16_t seg, uint16_t& dst);
inline constexpr PartialByteOp $partial_byte_ops[4] = {$put_partial_byte, $and_partial_byte,
                                                       $or_partial_byte, $xor_partial_byte};

// One pixel in a device colour (already translated). Returns 1 when written, 0 outside.
int _put_pel(int16_t x, int16_t y, int colour);

// Graphics controller and sequencer set-up. Every routine leaves the controller's index
// register on the bit mask, so that span and stepper loops write masks to 3CFh alone.
void $ega_mode(uint8_t mode);
void _set_w0_ega_mode();
void _set_w1_ega_mode();
void _set_w2_ega_mode();
void _set_rd_cmp_mode();
void _set_ega_modify_type(uint16_t type);
void _clean_up_ega();

// The bracket of every drawing entry point on the EGA/VGA modes (BIOS modes 0Dh and up):
// write mode 2 with the function that `xor_mode` asks for, and afterwards the state the
// BIOS expects.
inline constexpr uint16_t kFirstEgaMode = 0x0D;
inline void _begin_ega_draw() {
  if (_gfx.video_mode < kFirstEgaMode) return;
  if (_gfx.xor_mode)
    _set_ega_modify_type(3);
  else
    _set_w2_ega_mode();
}
inline void _end_ega_draw() {
  if (_gfx.video_mode >= kFirstEgaMode) _clean_up_ega();
}

// ---- The plotting path, inline ------------------------------------------------------
//
// A plotting loop sets one pixel per cycle, and the call, the argument words and the
// port writes made through calls would cost it more than the pixel does: everything
// one float point takes, from the reader to the clean-up, is inlined into its caller
// here, each port write as the library makes it.

[[gnu::always_inline]] inline void gc_write(uint8_t index, uint8_t value) {
  pc::outp(kGcIndex, index);
  pc::outp(kGcData, value);
}

[[gnu::always_inline]] inline void ega_mode(uint8_t mode) {
  gc_write(kGcRotateFunction, 0x00);
  gc_write(kGcMode, mode);
  gc_write(kGcBitMask, 0xFF);
}

[[gnu::always_inline]] inline void clean_up_ega() {
  pc::outp(kSeqIndex, kSeqMapMask);
  pc::outp(kSeqData, 0xFF);
  ega_mode(0x00);
}

// _begin_ega_draw and _end_ega_draw with their port writes inlined.
[[gnu::always_inline]] inline void begin_ega_draw() {
  if (_gfx.video_mode < kFirstEgaMode) return;
  if (_gfx.xor_mode) {
    ega_mode(0x02);  // _set_ega_modify_type(3)
    gc_write(kGcRotateFunction, 3 << 3);
    gc_write(kGcBitMask, 0xFF);
  } else {
    ega_mode(0x02);
  }
}
[[gnu::always_inline]] inline void end_ega_draw() {
  if (_gfx.video_mode >= kFirstEgaMode) clean_up_ega();
}

// The address methods of $xy_to_ram and $clip_xy_to_ram.
[[gnu::always_inline]] inline RamAddr ram_address(int16_t x, int16_t y) {
  const uint16_t ux = static_cast<uint16_t>(x);
  const uint16_t uy = static_cast<uint16_t>(y);
  const uint8_t flags = static_cast<uint8_t>(_gfx.ram_type >> 8);
  switch (_gfx.ram_type & 0xFF) {
    case 0:
      return {static_cast<uint16_t>(((uy & 1) << 13) + 80 * (uy >> 1) + (ux >> 2)), flags,
              Layout::bit2};
    case 2:
      return {static_cast<uint16_t>(((uy & 1) << 13) + 80 * (uy >> 1) + (ux >> 3)), flags,
              Layout::bit1};
    case 4:
      return {static_cast<uint16_t>(_gfx.bytes_per_row * uy + (ux >> 3)), flags, Layout::planar};
    case 6:
      return {static_cast<uint16_t>(((uy & 3) << 13) + 90 * (uy >> 2) + (ux >> 3)), flags,
              Layout::bit1};
    default:
      // 8 before the first graphics mode; any other value (the field is writable by
      // status number) names no layout and is treated the same way.
      no_init();
  }
}

[[gnu::always_inline]] inline RamAddr clip_ram_address(int16_t x, int16_t y) {
  const ViewBlock& v = _gfx.view;
  if (x > v.view_x2 || x < v.view_x1 || y < v.view_y1 || y > v.view_y2)
    return {0, 0, Layout::outside};
  return ram_address(x, y);
}

// _put_pel's body, with the installed address routine called directly when it is the
// clipping one (as it is unless a program turned clipping off).
[[gnu::always_inline]] inline int put_pel(int16_t x, int16_t y, int colour) {
  const RamAddr a = $$xy_to_ram == $clip_xy_to_ram ? clip_ram_address(x, y) : $$xy_to_ram(x, y);
  const uint16_t seg = _gfx.video_seg;
  uint8_t mask, bits;
  switch (a.layout) {
    case Layout::outside:
      return 0;
    case Layout::planar:
      gc_write(kGcBitMask, $hi_res_pel_mask[x & 7]);
      (void)pc::peekb(seg, a.offset);  // latch load
      pc::pokeb(seg, a.offset, static_cast<uint8_t>(colour));
      return 1;
    case Layout::bit2:
      mask = $med_res_pel_mask[x & 3];
      bits = med_res_fill(colour);
      break;
    case Layout::bit1:
    default:
      mask = $hi_res_pel_mask[x & 7];
      bits = hi_res_fill(colour);
      break;
  }
  pc::pokeb(seg, a.offset, merge_bits(pc::peekb(seg, a.offset), mask, bits, _gfx.xor_mode != 0));
  return 1;
}

// The rest of _pset_words after the reader: the colour word, the set-up, the pixel at
// the graphics cursor and the clean-up.
[[gnu::always_inline]] inline int pset_at_cursor(uint16_t colour_word) {
  const int colour = translate_color(colour_word);
  begin_ega_draw();
  const int written = put_pel(_gfx.view.crsr.crsr_x, _gfx.view.crsr.crsr_y, colour);
  end_ega_draw();
  return written;
}

// pset(x, y, colour) with doubles: what _pset_words does with their words. Taken inline
// when the float reader is installed and x is no marker (an absolute point, read as the
// reader reads it); otherwise the words go to _pset_words. The doubles stay doubles
// all the way: no words are stored, so no wide load reads back narrower stores.
int _pset_flt_words(double x, double y, uint16_t colour);
[[gnu::always_inline]] inline int pset_flt(double x, double y, uint16_t colour) {
  // Both markers lie below -2e5, so a point above that is none: one compare for the
  // orbit's points instead of two of 64-bit patterns.
  const uint64_t xb = __builtin_bit_cast(uint64_t, x);
  if (_gfx.view.get_pt_fcn != _get_flt_pt ||
      (!(x > kFltMarkerBound) && (xb == kFltCurPtBits || xb == kFltRelPtBits)))
    return _pset_flt_words(x, y, colour);
  CursorBlock& c = *gfx_crsr;
  c.crsr_fx = x;
  c.crsr_fy = y;
  const ViewBlock& v = _gfx.view;
  c.crsr_x = add16(v.org_x, _flt_to_int(x * v.x_scale));
  c.crsr_y = add16(v.org_y, _flt_to_int(y * v.y_scale));
  return pset_at_cursor(colour);
}

}  // namespace gfx
