#include "gfx/line.h"

#include <utility>

#include "gfx/box.h"
#include "gfx/error.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "gfx/hw/span.h"
#include "gfx/hw/stepper.h"
#include "gfx/pixel.h"

namespace gfx {

namespace {

constexpr uint16_t kSolid = 0xFFFF;
constexpr uint16_t kStyleFollows = 0x0400;

enum BoxOption : uint16_t { kLine = 0, kFilledBox = 1, kOutline = 2 };

// P / d rounded to the nearest integer, halves up (P >= 0, d >= 1). 64-bit, so that even
// a segment whose extents exceed 16 bits clips without overflow.
int32_t round_div(int64_t p, int64_t d) { return static_cast<int32_t>((2 * p + d) / (2 * d)); }

// Adds n words of src to dst with the carry through every word; a carry out of the top
// word is lost, as in fixed-width two's-complement arithmetic.
void add_words(uint16_t* dst, const uint16_t* src, int n) {
  unsigned carry = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned sum = unsigned{dst[i]} + src[i] + carry;
    dst[i] = static_cast<uint16_t>(sum);
    carry = sum >> 16;
  }
}

void words_of(uint64_t v, uint16_t* w, int n) {
  for (int i = 0; i < n; ++i) w[i] = static_cast<uint16_t>(v >> (16 * i));
}

}  // namespace

void _drawline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour, uint16_t style) {
  const ViewBlock& v = _gfx.view;
  if (style == kSolid && y1 == y2) {
    gfx_fillbox(x1, y1, x2, y2, colour);
    return;
  }
  if (style == kSolid && x1 == x2) {
    if (x1 < v.view_x1 || x1 > v.view_x2) return;
    if (y1 > y2) std::swap(y1, y2);
    if (y1 < v.view_y1) y1 = v.view_y1;
    if (y2 > v.view_y2) y2 = v.view_y2;
    const int32_t count = int32_t{y2} - y1 + 1;
    if (count < 1) return;
    detail::begin_draw_if_ega();
    _asm_vline(x1, y1, static_cast<int16_t>(count), colour);
    detail::end_draw_if_ega();
    return;
  }

  // Sloped or styled: coordinates in 32 bits (the extents of a 16-bit segment need 17),
  // the crossing products in 64.
  int32_t ax = x1, ay = y1, bx = x2, by = y2;
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const bool minor_negative = by < ay;
  int32_t dx = bx - ax;
  int32_t ady = minor_negative ? ay - by : by - ay;

  if (ax < v.view_x1 || bx > v.view_x2) {
    if (ax > v.view_x2 || bx < v.view_x1) return;
    // Both crossings are measured from the endpoint with the larger y, on the segment as
    // it entered this step.
    const int32_t ax0 = ax, ay0 = ay, bx0 = bx, by0 = by;
    if (bx0 > v.view_x2) {
      by = ay0 < by0 ? by0 - round_div(int64_t{ady} * (bx0 - v.view_x2), dx)
                     : ay0 - round_div(int64_t{ady} * (v.view_x2 - ax0), dx);
      bx = v.view_x2;
    }
    if (ax0 < v.view_x1) {
      ay = ay0 < by0 ? by0 - round_div(int64_t{ady} * (bx0 - v.view_x1), dx)
                     : ay0 - round_div(int64_t{ady} * (v.view_x1 - ax0), dx);
      ax = v.view_x1;
    }
    // A remnant one column wide (the segment only touches the viewport's edge column, or
    // the viewport is one column wide) is dropped: nothing is drawn for it.
    if (ax == bx) return;
    dx = bx - ax;
    ady = ay < by ? by - ay : ay - by;
  }

  const int32_t top = ay < by ? ay : by;
  const int32_t bottom = ay < by ? by : ay;
  if (top < v.view_y1 || bottom > v.view_y2) {
    if (top > v.view_y2 || bottom < v.view_y1) return;
    const int32_t ay0 = ay, by0 = by;
    if (bottom > v.view_y2) {
      if (ay0 > by0) {
        ax += round_div(int64_t{dx} * (ay0 - v.view_y2), ady);
        ay = v.view_y2;
      } else {
        bx -= round_div(int64_t{dx} * (by0 - v.view_y2), ady);
        by = v.view_y2;
      }
    }
    if (top < v.view_y1) {
      if (ay0 < by0) {
        ax += round_div(int64_t{dx} * (v.view_y1 - ay0), ady);
        ay = v.view_y1;
      } else {
        bx -= round_div(int64_t{dx} * (v.view_y1 - by0), ady);
        by = v.view_y1;
      }
    }
    dx = bx - ax;
    ady = ay < by ? by - ay : ay - by;
  }

  // x major also for 45 degrees, from the left end; y major from the upper end.
  const bool x_major = dx >= ady;
  const int32_t major = x_major ? dx : ady;
  const int32_t minor = x_major ? ady : dx;
  int32_t sx = ax, sy = ay;
  if (!x_major && ay > by) {
    sx = bx;
    sy = by;
  }
  detail::begin_draw_if_ega();
  _asm_line(static_cast<int16_t>(sx), static_cast<int16_t>(sy), colour,
            static_cast<int16_t>(2 * minor - major), static_cast<int16_t>(2 * minor),
            static_cast<int16_t>(2 * (minor - major)), minor_negative ? kMinorNegative : 0,
            static_cast<uint16_t>(major + 1), x_major ? kAxisX : kAxisY, style);
  detail::end_draw_if_ega();
}

int _line_words(const uint16_t* words) {
  words += _gfx.view.get_pt_fcn(words);
  const int16_t x1 = _gfx.view.crsr.crsr_x, y1 = _gfx.view.crsr.crsr_y;
  words += _gfx.view.get_pt_fcn(words);
  const int16_t x2 = _gfx.view.crsr.crsr_x, y2 = _gfx.view.crsr.crsr_y;
  const uint16_t colour_word = words[0];
  const uint16_t option = words[1];
  const uint16_t style = (colour_word & kStyleFollows) ? words[2] : kSolid;
  const int colour = gfx_get_color(colour_word & ~kStyleFollows);
  switch (option) {
    case kLine:
      _drawline(x1, y1, x2, y2, colour, style);
      break;
    case kFilledBox:
      gfx_fillbox(x1, y1, x2, y2, colour);
      break;
    case kOutline: {
      _drawline(x1, y1, x1, y2, colour, style);
      _drawline(x2, y1, x2, y2, colour, style);
      const int32_t left = x1 < x2 ? x1 : x2;
      const int32_t right = x1 < x2 ? x2 : x1;
      if (right - left >= 2) {
        const auto l = static_cast<int16_t>(left + 1), r = static_cast<int16_t>(right - 1);
        _drawline(l, y1, r, y1, colour, style);
        _drawline(l, y2, r, y2, colour, style);
      }
      break;
    }
    default:
      _set_gfx_err_number(gfx_err_code(LINE_ID, BAD_ARG));
      return 0;
  }
  return 1;
}

uint16_t _idiv(uint16_t dividend, uint16_t divisor) {
  if (divisor == 0) return 0xFFFF;
  return static_cast<uint16_t>((2 * uint32_t{dividend} + divisor) / (2 * uint32_t{divisor}));
}

void decsn_var_add(uint16_t* value48, uint32_t addend) {
  uint16_t a[3];
  words_of(addend, a, 3);
  add_words(value48, a, 3);
}

void add_l_to_d(uint16_t* value64, int32_t addend) {
  uint16_t a[4];
  words_of(static_cast<uint64_t>(static_cast<int64_t>(addend)), a, 4);
  add_words(value64, a, 4);
}

void add_d_to_d(uint16_t* dst64, const uint16_t* src64) { add_words(dst64, src64, 4); }

void bump_d(uint16_t* p64, uint16_t* q64, uint32_t addend) {
  uint16_t a[4];
  words_of(addend, a, 4);
  add_words(q64, a, 4);
  add_words(p64, q64, 4);
}

void long_mul(uint32_t a, int32_t b, uint16_t* result64) {
  // |b| as unsigned, so that the most negative b has a magnitude too.
  const uint32_t mag = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
  uint16_t sum[4] = {0, 0, 0, 0};
  const uint16_t aw[2] = {static_cast<uint16_t>(a), static_cast<uint16_t>(a >> 16)};
  const uint16_t bw[2] = {static_cast<uint16_t>(mag), static_cast<uint16_t>(mag >> 16)};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      uint16_t part[4] = {0, 0, 0, 0};
      const uint32_t p = uint32_t{aw[i]} * bw[j];
      part[i + j] = static_cast<uint16_t>(p);
      part[i + j + 1] = static_cast<uint16_t>(p >> 16);
      add_words(sum, part, 4);
    }
  }
  if (b < 0) {  // two's complement: invert and add one
    for (uint16_t& w : sum) w = static_cast<uint16_t>(~w);
    const uint16_t one[4] = {1, 0, 0, 0};
    add_words(sum, one, 4);
  }
  for (int i = 0; i < 4; ++i) result64[i] = sum[i];
}

}  // namespace gfx
