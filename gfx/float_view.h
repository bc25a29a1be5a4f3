// Float views: world coordinates (doubles) mapped onto device pixels by a scale and an
// origin per axis. A set-up installs the float coordinate reader in `get_pt_fcn` and the
// three global hooks; the next mode set brings the integer reader back.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "gfx/gfx_state.h"

namespace gfx {

// Markers, compared bit for bit.
inline constexpr uint64_t kFltKeepScaleBits = 0xC12617CFD3F7CED9;
inline constexpr uint64_t kFltCurPtBits = 0xC110D6613F7CED91;
inline constexpr uint64_t kFltRelPtBits = 0xC12DF8E80083126E;
// As an extent of scale_float_view: keep that axis' scale.
inline constexpr double FLT_KEEP_SCALE = __builtin_bit_cast(double, kFltKeepScaleBits);
// In a coordinate argument sequence: the current point (one double).
inline constexpr double FLT_CUR_PT = __builtin_bit_cast(double, kFltCurPtBits);
// In a coordinate argument sequence: a relative point dx, dy follows.
inline constexpr double FLT_REL_PT = __builtin_bit_cast(double, kFltRelPtBits);
// Both markers are below this (an ordinary coordinate above it is no marker).
inline constexpr double kFltMarkerBound = -2.0e5;
static_assert(FLT_CUR_PT < kFltMarkerBound && FLT_REL_PT < kFltMarkerBound);

// The bit pattern of the double stored in four argument words, least significant word
// first, and the double itself.
inline uint64_t _arg_bits(const uint16_t* w) {
  if (std::endian::native == std::endian::little) {  // the words are the bytes in order
    uint64_t bits;
    std::memcpy(&bits, w, sizeof bits);
    return bits;
  }
  return static_cast<uint64_t>(w[0]) | (static_cast<uint64_t>(w[1]) << 16) |
         (static_cast<uint64_t>(w[2]) << 32) | (static_cast<uint64_t>(w[3]) << 48);
}
inline double _arg_double(const uint16_t* w) { return __builtin_bit_cast(double, _arg_bits(w)); }

// World value -> device value: add +-0.5, truncate, saturate to 16 bits. A NaN gives
// -32768, as the x87's integer store gives its "integer indefinite".
// Every point plotted goes through here twice, so it has no branch for the scattered
// orbit points to mispredict. Clamping before the one truncating conversion gives what
// truncating and then saturating gives (the clamp bounds are integers), NaN included.
inline int16_t _flt_to_int(double v) {
  double q = v + std::copysign(0.5, v);
  q = q > -32768.0 ? q : -32768.0;  // NaN too
  q = q < 32767.0 ? q : 32767.0;
  return static_cast<int16_t>(static_cast<int>(q));
}

namespace detail {

// A point on the device.
struct DevicePoint {
  int16_t x, y;
};

// An absolute world point to the graphics cursor, as the float reader moves it: the
// world coordinates and their device conversions. Each world coordinate is stored
// beside its own conversion, so that the compiler keeps the two stores apart.
[[gnu::always_inline]] inline DevicePoint move_flt_cursor(double x, double y, double x_scale,
                                                          double y_scale, int16_t org_x,
                                                          int16_t org_y) {
  CursorBlock& c = *gfx_crsr;
  const int16_t px = add16(org_x, _flt_to_int(x * x_scale));
  c.crsr_fx = x;
  const int16_t py = add16(org_y, _flt_to_int(y * y_scale));
  c.crsr_fy = y;
  c.crsr_x = px;
  c.crsr_y = py;
  return {px, py};
}

}  // namespace detail

// Float coordinate reader: absolute x, y (8 words), FLT_REL_PT dx dy (12) or FLT_CUR_PT
// (4). Moves the world and device cursor; returns the words used.
int _get_flt_pt(const uint16_t* words);
// Its body, for the plotting path that calls it directly when it is the installed one.
inline int read_flt_pt(const uint16_t* words) {
  const uint64_t a0 = _arg_bits(words);
  if (a0 == kFltCurPtBits) return 4;
  const CursorBlock& c = *gfx_crsr;
  const ViewBlock& v = _gfx.view;
  if (a0 == kFltRelPtBits) {
    detail::move_flt_cursor(c.crsr_fx + _arg_double(words + 4), c.crsr_fy + _arg_double(words + 8),
                            v.x_scale, v.y_scale, v.org_x, v.org_y);
    return 12;
  }
  detail::move_flt_cursor(__builtin_bit_cast(double, a0), _arg_double(words + 4), v.x_scale,
                          v.y_scale, v.org_x, v.org_y);
  return 8;
}

// The hooks, empty (nullptr) until the first float-view set-up.
using DrawFltFcn = int16_t (*)(int16_t code, void* p, int16_t factor, int16_t add,
                               int16_t store);
using SgDblFcn = void (*)(int16_t mode, double* a, double* b);
using RsFlogFcn = void (*)();
extern DrawFltFcn DRAW_flt_fcn;
extern SgDblFcn sg_dbl_val;
extern RsFlogFcn rs_flog;

// The default hooks.
// code 0: the number = *(double*)p, 4; code 1: the number = text p, its length;
// 'X' / 'Y': number *= factor / 4, += *(double*)p if add, stored to p if store; the
// result is the number in device pixels of that axis. Other codes, or no p: 0, nothing
// changed.
int16_t _draw_flt_val(int16_t code, void* p, int16_t factor, int16_t add, int16_t store);
// mode 1: *a = *b (read a field into the caller's place); otherwise *b = *a (write).
void _sg_dbl_copy(int16_t mode, double* a, double* b);
// World cursor from the device cursor (the reader's mapping inverted, no rounding).
void _rs_flt_crsr();

// Length of the number text at the start of `text`: one sign, then digits and points.
int _scan_flt_num(const char* text);

// The number _draw_flt_val works on.
extern double draw_flt_num;

// Installed in this order by both set-ups: get_pt_fcn, DRAW_flt_fcn, sg_dbl_val, rs_flog.
struct FltViewHooks {
  int (*get_pt)(const uint16_t*);
  DrawFltFcn draw;
  SgDblFcn sg_dbl;
  RsFlogFcn rs;
};
extern const FltViewHooks flt_view_hooks;

}  // namespace gfx
