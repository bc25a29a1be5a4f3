#include "gfx/pixel.h"

#include "gfx/gfx.h"
#include "gfx/float_view.h"
#include "gfx/gfx_state.h"
#include "pc/pc.h"

namespace gfx {

namespace {

// Inlined: the set-up and clean-up around every pixel are a run of these.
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

// The address methods, inlined into both address routines: the clipping one is the
// plotting loop's per-point path.
inline RamAddr address(int16_t x, int16_t y) {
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

}  // namespace

XyToRam $$xy_to_ram = $clip_xy_to_ram;

RamAddr $xy_to_ram(int16_t x, int16_t y) { return address(x, y); }

inline RamAddr clip_address(int16_t x, int16_t y) {
  const ViewBlock& v = _gfx.view;
  if (x > v.view_x2 || x < v.view_x1 || y < v.view_y1 || y > v.view_y2)
    return {0, 0, Layout::outside};
  return address(x, y);
}

RamAddr $clip_xy_to_ram(int16_t x, int16_t y) { return clip_address(x, y); }

int clip_gfx(int on) {
  const XyToRam wanted = (on & 0xFF) ? $clip_xy_to_ram : $xy_to_ram;
  if ($$xy_to_ram == wanted) return 0;
  $$xy_to_ram = wanted;
  return wanted == $xy_to_ram ? 1 : -1;
}

void $put_partial_byte(uint8_t mask, const uint8_t*& src, uint16_t seg, uint16_t& dst) {
  const uint8_t d = pc::peekb(seg, dst);
  pc::pokeb(seg, dst, static_cast<uint8_t>((d & ~mask) | (*src & mask)));
  ++src;
  ++dst;
}

void $and_partial_byte(uint8_t mask, const uint8_t*& src, uint16_t seg, uint16_t& dst) {
  const uint8_t d = pc::peekb(seg, dst);
  pc::pokeb(seg, dst, static_cast<uint8_t>(d & (*src | ~mask)));
  ++src;
  ++dst;
}

void $or_partial_byte(uint8_t mask, const uint8_t*& src, uint16_t seg, uint16_t& dst) {
  const uint8_t d = pc::peekb(seg, dst);
  pc::pokeb(seg, dst, static_cast<uint8_t>(d | (*src & mask)));
  ++src;
  ++dst;
}

void $xor_partial_byte(uint8_t mask, const uint8_t*& src, uint16_t seg, uint16_t& dst) {
  const uint8_t d = pc::peekb(seg, dst);
  pc::pokeb(seg, dst, static_cast<uint8_t>(d ^ (*src & mask)));
  ++src;
  ++dst;
}

namespace {

// The pixel, inlined into pset, with the installed address routine called directly
// when it is the clipping one (as it is unless a program turned clipping off).
[[gnu::always_inline]] inline int put_pel(int16_t x, int16_t y, int colour) {
  const RamAddr a = $$xy_to_ram == $clip_xy_to_ram ? clip_address(x, y) : $$xy_to_ram(x, y);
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

}  // namespace

int _put_pel(int16_t x, int16_t y, int colour) { return put_pel(x, y, colour); }

// The plotting loop's call: the float reader called directly when installed, the set-up,
// the pixel and the clean-up inlined (flattened), each port write as the library makes it.
[[gnu::flatten]] int _pset_words(const uint16_t* words) {
  const GetPtFcn reader = _gfx.view.get_pt_fcn;
  const int used = reader == _get_flt_pt ? read_flt_pt(words) : reader(words);
  const int colour = translate_color(words[used]);
  _begin_ega_draw();
  const int written = put_pel(_gfx.view.crsr.crsr_x, _gfx.view.crsr.crsr_y, colour);
  _end_ega_draw();
  return written;
}

void $ega_mode(uint8_t mode) { ega_mode(mode); }

void _set_w0_ega_mode() { ega_mode(0x00); }
void _set_w1_ega_mode() { ega_mode(0x01); }
void _set_w2_ega_mode() { ega_mode(0x02); }
void _set_rd_cmp_mode() { ega_mode(0x0A); }

void _set_ega_modify_type(uint16_t type) {
  if ((type & 8) == 0) _set_w2_ega_mode();
  gc_write(kGcRotateFunction, static_cast<uint8_t>((type & 3) << 3));
  gc_write(kGcBitMask, 0xFF);
}

void _clean_up_ega() { clean_up_ega(); }

}  // namespace gfx
