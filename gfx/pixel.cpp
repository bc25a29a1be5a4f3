/*
 * Gives out-of-line bodies to the pixel helpers that the header defines inline, and holds the
 * pointer to the active address routine. A plotted point passes through that pointer to get its
 * offset and layout, then is stored as that layout requires. On EGA/VGA modes the store also
 * relies on graphics-controller state set beforehand and reset afterwards.
 */
#include "gfx/pixel.h"

#ifdef MAPX_CHECKED
#include <cstdio>
#include <cstdlib>
#endif

#include "gfx/gfx.h"
#include "gfx/float_view.h"
#include "gfx/gfx_state.h"
#include "pc/pc.h"

namespace gfx {

XyToRam $$xy_to_ram = $clip_xy_to_ram;

RamAddr $xy_to_ram(int16_t x, int16_t y) { return detail::ram_address(x, y); }

RamAddr $clip_xy_to_ram(int16_t x, int16_t y) { return detail::clip_ram_address(x, y); }

// Only the low byte of `on` counts, so 0x100 turns clipping off. Returns 0 when nothing changes, 1
// when clipping goes off and -1 when it comes on.
int clip_gfx(int on) {
  const XyToRam wanted = (on & 0xFF) ? $clip_xy_to_ram : $xy_to_ram;
  if ($$xy_to_ram == wanted) return 0;
  detail::settings_changed();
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
  // ORing in ~mask keeps the bits outside the mask: d 0xFF, source 0x3C and mask 0x0F give 0xFF &
  // 0xFC = 0xFC.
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

// On the planar layout the caller must already have set write mode 2; only the bit mask is
// programmed here.
int _put_pel(int16_t x, int16_t y, int colour) {
  return detail::plot_pel(x, y, colour, _gfx.xor_mode != 0);
}

// The float reader called directly when installed; the rest inlined.
int _pset_words(const uint16_t* words) {
  const GetPtFcn reader = _gfx.view.get_pt_fcn;
  const int used = reader == _get_flt_pt ? read_flt_pt(words) : reader(words);
  // The reader's result is the index of the colour word, just past the coordinates.
  return detail::plot_at_cursor(words[used]);
}

int _pset_flt_words(double x, double y, uint16_t colour) {
  return _pset_words(detail::pack_words<detail::kPsetWords>(x, y, colour).data());
}

void $ega_mode(uint8_t mode) { detail::ports_ega_mode(mode); }

void _set_w0_ega_mode() { detail::ports_ega_mode(0x00); }
void _set_w1_ega_mode() { detail::ports_ega_mode(0x01); }
void _set_w2_ega_mode() { detail::ports_ega_mode(0x02); }
void _set_rd_cmp_mode() { detail::ports_ega_mode(0x0A); }

void _set_ega_modify_type(uint16_t type) {
  // Must come before the function is written, because setting the mode zeroes the rotate/function
  // register. With bit 3 of `type` set, the current write mode stays.
  if ((type & 8) == 0) _set_w2_ega_mode();
  detail::ports_gc(kGcRotateFunction, static_cast<uint8_t>((type & 3) << 3));
  detail::ports_gc(kGcBitMask, 0xFF);
}

void _clean_up_ega() { detail::ports_clean_up_ega(); }

#ifdef MAPX_CHECKED
void _plotter_outlived_settings() {
  std::fputs("gfx: a plotter plotted after a setter of the library ran; make a new one\n", stderr);
  std::abort();
}
#endif

}  // namespace gfx
