// Pixel addressing and plotting: device coordinates to video-memory offsets for each
// memory layout, the viewport test, single-pixel writes, the masked byte operations and
// the EGA/VGA graphics-controller programming that brackets every drawing call.
#pragma once

#include <cstdint>
#include <type_traits>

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

namespace detail {

// Colour bits filling a whole byte of the interleaved layouts. The index is reduced to the
// table, so a colour of a sixteen-colour map drawn on a 2-bit screen stays defined.
inline uint8_t med_res_fill(int colour) { return $med_res_color_mask[colour & 3]; }
inline uint8_t hi_res_fill(int colour) { return $hi_res_color_mask[colour & 1]; }

// A byte of the interleaved layouts with the colour bits under mask replaced, or XORed.
inline uint8_t merge_bits(uint8_t b, uint8_t mask, uint8_t bits, bool xor_mode) {
  // Replacing: b's bits that differ from bits are flipped where the mask is set.
  return static_cast<uint8_t>(xor_mode ? b ^ (bits & mask) : b ^ ((b ^ bits) & mask));
}

}  // namespace detail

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

// A plotter plotted after a setter ran (checked builds only): a message, then abort.
[[noreturn]] void _plotter_outlived_settings();

// Whether this build checks the plotter's state against the settings' generation.
#ifdef MAPX_CHECKED
inline constexpr bool kCheckedBuild = true;
#else
inline constexpr bool kCheckedBuild = false;
#endif

// The library's helpers. Names that begin with `ports_` write the EGA/VGA ports
// unconditionally, inlined, as the out-of-line routine of the same purpose does; names
// that end in `_if_ega` test the mode first; `store_` names write video memory at an
// address already found; `plot_` names find the address and store.
namespace detail {

[[gnu::always_inline]] inline void ports_gc(uint8_t index, uint8_t value) {
  pc::outp(kGcIndex, index);
  pc::outp(kGcData, value);
}

// $ega_mode's writes.
[[gnu::always_inline]] inline void ports_ega_mode(uint8_t mode) {
  ports_gc(kGcRotateFunction, 0x00);
  ports_gc(kGcMode, mode);
  ports_gc(kGcBitMask, 0xFF);
}

// _clean_up_ega's writes: all planes enabled, write mode 0, the function "replace".
[[gnu::always_inline]] inline void ports_clean_up_ega() {
  pc::outp(kSeqIndex, kSeqMapMask);
  pc::outp(kSeqData, 0xFF);
  ports_ega_mode(0x00);
}

// The writes of begin_draw_if_ega on an EGA/VGA mode, the XOR flag given.
[[gnu::always_inline]] inline void ports_begin_draw(bool xor_mode) {
  if (xor_mode) {
    ports_ega_mode(0x02);  // _set_ega_modify_type(3)
    ports_gc(kGcRotateFunction, 3 << 3);
    ports_gc(kGcBitMask, 0xFF);
  } else {
    ports_ega_mode(0x02);
  }
}

// The bracket of every drawing entry point on the EGA/VGA modes (BIOS modes 0Dh and up):
// write mode 2 with the function that `xor_mode` asks for, and afterwards the state the
// BIOS expects. On the other modes both do nothing.
inline constexpr uint16_t kFirstEgaMode = 0x0D;
inline void begin_draw_if_ega() {
  if (_gfx.video_mode < kFirstEgaMode) return;
  if (_gfx.xor_mode)
    _set_ega_modify_type(3);
  else
    _set_w2_ega_mode();
}
inline void end_draw_if_ega() {
  if (_gfx.video_mode >= kFirstEgaMode) _clean_up_ega();
}

// A pixel value as each layout stores it: as it is through the graphics controller,
// filling a byte on the interleaved layouts (2 and 1 bits a pixel).
struct PelColour {
  uint8_t planar, bit2, bit1;
};
inline PelColour pel_colour(int colour) {
  return {static_cast<uint8_t>(colour), med_res_fill(colour), hi_res_fill(colour)};
}

// The pixel policy of one address method (the low byte of `ram_type`): where a point's
// byte lies and how its pixel is stored there. Every single pixel the library sets
// goes through one of these: _pset_words, a single pset with doubles and the plotter.
template <uint8_t kMethod>
struct PelPolicy;

// What a policy offers: the address of a point (its offset, the pixel format flags of
// `ram_type`, its layout) and the store of a pixel at that address.
template <uint8_t kMethod>
struct PolicyBase {
  [[gnu::always_inline]] static RamAddr address(int16_t x, int16_t y, uint16_t bytes_per_row,
                                                uint8_t flags = 0) {
    using P = PelPolicy<kMethod>;
    return {P::offset(static_cast<uint16_t>(x), static_cast<uint16_t>(y), bytes_per_row), flags,
            P::layout};
  }
  [[gnu::always_inline]] static int store(uint16_t seg, const RamAddr& a, int16_t x,
                                          const PelColour& c, bool xor_mode) {
    return PelPolicy<kMethod>::store_at(seg, a.offset, x, c, xor_mode);
  }
};

// The interleaved layouts' byte: read, the pixel's bits replaced or XORed, written.
[[gnu::always_inline]] inline int store_merged(uint16_t seg, uint16_t offset, uint8_t mask,
                                               uint8_t bits, bool xor_mode) {
  pc::pokeb(seg, offset, merge_bits(pc::peekb(seg, offset), mask, bits, xor_mode));
  return 1;
}

// CGA four-colour: two banks of 80-byte rows, 2 bits a pixel.
template <>
struct PelPolicy<0> : PolicyBase<0> {
  static constexpr Layout layout = Layout::bit2;
  [[gnu::always_inline]] static uint16_t offset(uint16_t x, uint16_t y, uint16_t) {
    return static_cast<uint16_t>(((y & 1) << 13) + 80 * (y >> 1) + (x >> 2));
  }
  [[gnu::always_inline]] static int store_at(uint16_t seg, uint16_t offset, int16_t x,
                                             const PelColour& c, bool xor_mode) {
    return store_merged(seg, offset, $med_res_pel_mask[x & 3], c.bit2, xor_mode);
  }
};

// CGA two-colour and Hercules: 1 bit a pixel in interleaved banks.
struct Bit1Store {
  static constexpr Layout layout = Layout::bit1;
  [[gnu::always_inline]] static int store_at(uint16_t seg, uint16_t offset, int16_t x,
                                             const PelColour& c, bool xor_mode) {
    return store_merged(seg, offset, $hi_res_pel_mask[x & 7], c.bit1, xor_mode);
  }
};
template <>
struct PelPolicy<2> : Bit1Store, PolicyBase<2> {  // two banks of 80-byte rows
  [[gnu::always_inline]] static uint16_t offset(uint16_t x, uint16_t y, uint16_t) {
    return static_cast<uint16_t>(((y & 1) << 13) + 80 * (y >> 1) + (x >> 3));
  }
};
template <>
struct PelPolicy<6> : Bit1Store, PolicyBase<6> {  // four banks of 90-byte rows
  [[gnu::always_inline]] static uint16_t offset(uint16_t x, uint16_t y, uint16_t) {
    return static_cast<uint16_t>(((y & 3) << 13) + 90 * (y >> 2) + (x >> 3));
  }
};

// EGA/VGA: linear rows, written through the graphics controller.
template <>
struct PelPolicy<4> : PolicyBase<4> {
  static constexpr Layout layout = Layout::planar;
  [[gnu::always_inline]] static uint16_t offset(uint16_t x, uint16_t y, uint16_t bytes_per_row) {
    return static_cast<uint16_t>(bytes_per_row * y + (x >> 3));
  }
  // The bit mask, then a latch load and the store (write mode 2 set by the bracket).
  [[gnu::always_inline]] static int store_at(uint16_t seg, uint16_t offset, int16_t x,
                                             const PelColour& c, bool) {
    ports_gc(kGcBitMask, $hi_res_pel_mask[x & 7]);
    (void)pc::peekb(seg, offset);  // latch load
    pc::pokeb(seg, offset, c.planar);
    return 1;
  }
};

// Whether an address method has a policy.
inline bool known_address_method(uint16_t ram_type) {
  const uint8_t method = static_cast<uint8_t>(ram_type);
  return method == 0 || method == 2 || method == 4 || method == 6;
}

// f called with the policy of the address method in `ram_type`'s low byte.
template <class F>
[[gnu::always_inline]] inline auto with_policy(uint16_t ram_type, F&& f) {
  switch (ram_type & 0xFF) {
    case 0: return f(PelPolicy<0>{});
    case 2: return f(PelPolicy<2>{});
    case 4: return f(PelPolicy<4>{});
    case 6: return f(PelPolicy<6>{});
    default:
      // 8 before the first graphics mode; any other value (the field is writable by
      // status number) names no layout and is treated the same way.
      no_init();
  }
}

// The address methods of $xy_to_ram and $clip_xy_to_ram.
[[gnu::always_inline]] inline RamAddr ram_address(int16_t x, int16_t y, uint16_t ram_type,
                                                  uint16_t bytes_per_row) {
  const uint8_t flags = static_cast<uint8_t>(ram_type >> 8);
  return with_policy(ram_type,
                     [&](auto policy) { return policy.address(x, y, bytes_per_row, flags); });
}
[[gnu::always_inline]] inline RamAddr ram_address(int16_t x, int16_t y) {
  return ram_address(x, y, _gfx.ram_type, _gfx.bytes_per_row);
}

[[gnu::always_inline]] inline RamAddr clip_ram_address(int16_t x, int16_t y) {
  const ViewBlock& v = _gfx.view;
  if (x > v.view_x2 || x < v.view_x1 || y < v.view_y1 || y > v.view_y2)
    return {0, 0, Layout::outside};
  return ram_address(x, y);
}

// The pixel at an address an address routine found, stored by its layout's policy.
[[gnu::always_inline]] inline int store_pel(const RamAddr& a, uint16_t seg, int16_t x,
                                            const PelColour& colour, bool xor_mode) {
  switch (a.layout) {
    case Layout::outside:
      return 0;
    case Layout::planar:
      return PelPolicy<4>::store_at(seg, a.offset, x, colour, xor_mode);
    case Layout::bit2:
      return PelPolicy<0>::store_at(seg, a.offset, x, colour, xor_mode);
    case Layout::bit1:
    default:
      return Bit1Store::store_at(seg, a.offset, x, colour, xor_mode);
  }
}

// The policy of an address method known only at run time: chosen for each point.
struct AnyMethod {
  uint16_t ram_type;
  [[gnu::always_inline]] static int store(uint16_t seg, const RamAddr& a, int16_t x,
                                          const PelColour& c, bool xor_mode) {
    return store_pel(a, seg, x, c, xor_mode);
  }
  [[gnu::always_inline]] RamAddr address(int16_t x, int16_t y, uint16_t bytes_per_row,
                                         uint8_t = 0) const {
    return ram_address(x, y, ram_type, bytes_per_row);
  }
};

// _put_pel's body, the XOR flag given: the address through the installed address
// routine (called directly when it is the clipping one, as it is unless a program
// turned clipping off), then the store. No EGA/VGA bracket.
[[gnu::always_inline]] inline int plot_pel(int16_t x, int16_t y, int colour, bool xor_mode) {
  const RamAddr a = $$xy_to_ram == $clip_xy_to_ram ? clip_ram_address(x, y) : $$xy_to_ram(x, y);
  return store_pel(a, _gfx.video_seg, x, pel_colour(colour), xor_mode);
}

// The rest of _pset_words after the reader: the colour word, the set-up, the pixel at
// the graphics cursor and the clean-up. The mode and the XOR flag are read once: the
// pixel's stores reach the machine through pointers the compiler cannot tell from
// the library's state, and would make it load them again.
[[gnu::always_inline]] inline int plot_at_cursor(uint16_t colour_word) {
  const int colour = translate_color(colour_word);
  const bool ega = _gfx.video_mode >= kFirstEgaMode;
  const bool xor_mode = _gfx.xor_mode != 0;
  if (ega) ports_begin_draw(xor_mode);
  const int written = plot_pel(_gfx.view.crsr.crsr_x, _gfx.view.crsr.crsr_y, colour, xor_mode);
  if (ega) ports_clean_up_ega();
  return written;
}

}  // namespace detail

// pset(x, y, colour) with doubles, as _pset_words does it with their words, for a loop
// that plots a point a cycle. The library's settings that each pset reads (the reader,
// the view, the address routine, method and segment, the mode, the colour map) are read
// once, when the plotter is made, with the settings' generation: a loop makes a new
// plotter after anything else it calls, and a checked build stops at a point plotted
// after a setter ran. A point is plotted inline when the float reader and the clipping
// address routine are installed and x is no marker (an absolute point, read as the
// reader reads it); its words go to _pset_words otherwise. The doubles stay doubles all
// the way: no words are stored, so no wide load reads back narrower stores.
int _pset_flt_words(double x, double y, uint16_t colour);
class FloatPlotter {
 public:
  [[gnu::always_inline]] explicit FloatPlotter(uint16_t colour)
      : s_{_gfx.view.x_scale,
           _gfx.view.y_scale,
           _gfx.ram_type,
           _gfx.bytes_per_row,
           _gfx.video_seg,
           Spans(_gfx.view),
           _gfx.view.org_x,
           _gfx.view.org_y,
           colour,
           device_colour(colour),
           detail::pel_colour(device_colour(colour).pixel)},
        inline_(_gfx.view.get_pt_fcn == _get_flt_pt && $$xy_to_ram == $clip_xy_to_ram &&
                detail::known_address_method(s_.ram_type) && !s_.inside.whole),
        ega_(_gfx.video_mode >= detail::kFirstEgaMode),
        generation_(detail::settings_generation) {}

  // Calls f once with a callable that plots a point (x, y) and returns what pset
  // returns; its type fixes the address method and the EGA/VGA bracket for each of the
  // screens of the BIOS modes (the graphics controller's for the EGA/VGA ones only), so
  // that a loop run inside f tests neither per point.
  template <class F>
  [[gnu::always_inline]] void visit(F&& f) const {
#ifndef __OPTIMIZE_SIZE__  // a build for size has the one callable below
    if (inline_ && !s_.colour.xor_mode) {
      // What every point's colour translation stores, stored once for the run.
      _gfx.xor_mode = 0;
      const uint8_t method = static_cast<uint8_t>(s_.ram_type);
      const Generation g = generation();
      if (method == 0 && !ega_) return f(At<0, false>{s_, g});
      if (method == 2 && !ega_) return f(At<2, false>{s_, g});
      if (method == 6 && !ega_) return f(At<6, false>{s_, g});
      if (method == 4 && ega_) return f(At<4, true>{s_, g});
    }
#endif
    f([this](double x, double y) { return plot(x, y); });
  }

  // Both markers lie below -2e5, so a point above that is none: the orbit's points are
  // told from the markers without their bit patterns.
  [[gnu::always_inline]] static bool is_marker(double x) {
    const uint64_t xb = __builtin_bit_cast(uint64_t, x);
    return !(x > kFltMarkerBound) && (xb == kFltCurPtBits || xb == kFltRelPtBits);
  }

  // Whether no setter has run since the plotter was made.
  bool current() const { return generation_ == detail::settings_generation; }

  // One point, the method and bracket as this plotter found them.
  [[gnu::always_inline]] int plot(double x, double y) const {
    generation().check();
    if (!inline_ || is_marker(x)) return _pset_flt_words(x, y, s_.colour_word);
    return plot_at<true>(detail::AnyMethod{s_.ram_type}, s_, x, y, ega_, s_.colour.xor_mode);
  }

 private:
  // The viewport as an origin and a size per axis: a point is inside when its 16-bit
  // distance from the origin, taken unsigned, is below the size (0 for an empty range),
  // one compare per axis. A range of all 65536 values has no 16-bit size: such a
  // viewport is left to pset.
  struct Spans {
    uint16_t x1, y1;
    uint16_t width, height;
    bool whole;  // some range of all 65536 values
    explicit Spans(const ViewBlock& v)
        : x1(static_cast<uint16_t>(v.view_x1)),
          y1(static_cast<uint16_t>(v.view_y1)),
          width(static_cast<uint16_t>(span(v.view_x1, v.view_x2))),
          height(static_cast<uint16_t>(span(v.view_y1, v.view_y2))),
          whole(span(v.view_x1, v.view_x2) > 0xFFFF || span(v.view_y1, v.view_y2) > 0xFFFF) {}
    static uint32_t span(int16_t lo, int16_t hi) {
      return hi < lo ? 0 : static_cast<uint32_t>(hi - lo + 1);
    }
    [[gnu::always_inline]] bool contains(int16_t x, int16_t y) const {
      return static_cast<uint16_t>(static_cast<uint16_t>(x) - x1) < width &&
             static_cast<uint16_t>(static_cast<uint16_t>(y) - y1) < height;
    }
  };

  struct State {
    double x_scale, y_scale;
    uint16_t ram_type;  // the address method and pixel format flags
    uint16_t bytes_per_row, seg;
    Spans inside;
    int16_t org_x, org_y;
    uint16_t colour_word;
    DeviceColour colour;
    detail::PelColour pel;
  };

  // The generation the plotter was made in, as a point's check needs it: only a
  // checked build checks, and carries it into the callables.
  struct CheckedGeneration {
    uint32_t value;
    [[gnu::always_inline]] void check() const {
      if (value != detail::settings_generation) _plotter_outlived_settings();
    }
  };
  struct UncheckedGeneration {
    explicit UncheckedGeneration(uint32_t) {}
    void check() const {}
  };
  using Generation = std::conditional_t<kCheckedBuild, CheckedGeneration, UncheckedGeneration>;
  Generation generation() const { return Generation{generation_}; }

  template <uint8_t kMethod, bool kEga>
  struct At {
    State s;
    [[no_unique_address]] Generation g;
    [[gnu::always_inline]] int operator()(double x, double y) const {
      g.check();
      if (is_marker(x)) return _pset_flt_words(x, y, s.colour_word);
      return plot_at<false>(detail::PelPolicy<kMethod>{}, s, x, y, kEga, false);
    }
  };

  // What the reader and the rest of _pset_words do for an absolute point; the XOR flag
  // left to the caller unless kStoreXor.
  template <bool kStoreXor, class Policy>
  [[gnu::always_inline]] static int plot_at(Policy policy, const State& s, double x, double y,
                                            bool ega, bool xor_mode) {
    const detail::DevicePoint p =
        detail::move_flt_cursor(x, y, s.x_scale, s.y_scale, s.org_x, s.org_y);
    if (kStoreXor) _gfx.xor_mode = xor_mode ? 1 : 0;  // as the colour's translation sets it
    if (ega) detail::ports_begin_draw(xor_mode);
    const int written =
        s.inside.contains(p.x, p.y)
            ? policy.store(s.seg, policy.address(p.x, p.y, s.bytes_per_row), p.x, s.pel, xor_mode)
            : 0;
    if (ega) detail::ports_clean_up_ega();
    return written;
  }

  State s_;
  bool inline_, ega_;
  uint32_t generation_;  // detail::settings_generation when made
};

// A single pset with doubles: the float reader's cursor move and _pset_words' pixel,
// reading only what that point needs (a loop makes a plotter).
[[gnu::always_inline]] inline int pset_flt(double x, double y, uint16_t colour) {
  if (_gfx.view.get_pt_fcn != _get_flt_pt || FloatPlotter::is_marker(x))
    return _pset_flt_words(x, y, colour);
  const ViewBlock& v = _gfx.view;
  detail::move_flt_cursor(x, y, v.x_scale, v.y_scale, v.org_x, v.org_y);
  return detail::plot_at_cursor(colour);
}

}  // namespace gfx
