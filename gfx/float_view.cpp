// Float views, their hooks, and the numbered access to the record's fields.
#include "gfx/float_view.h"

#include <cmath>
#include <cstdlib>

#include "gfx/gfx.h"
#include "gfx/gfx_state.h"

namespace gfx {

// The three hooks stay null until a float view is first set up; set_get_gfx_status_val tests for
// that before it calls sg_dbl_val.
DrawFltFcn DRAW_flt_fcn = nullptr;
SgDblFcn sg_dbl_val = nullptr;
RsFlogFcn rs_flog = nullptr;
// Carries the number from a loading call of _draw_flt_val (code 0 or 1) to the 'X' or 'Y' call
// that uses it.
double draw_flt_num = 0.0;

const FltViewHooks flt_view_hooks = {_get_flt_pt, _draw_flt_val, _sg_dbl_copy, _rs_flt_crsr};

namespace {

void install_hooks() {
  detail::settings_changed();
  _gfx.view.get_pt_fcn = flt_view_hooks.get_pt;
  DRAW_flt_fcn = flt_view_hooks.draw;
  sg_dbl_val = flt_view_hooks.sg_dbl;
  rs_flog = flt_view_hooks.rs;
  _gfx.view.view_type = 123;
  _gfx.view.xlat_on = 1;
}

}  // namespace

// Scales are pixels per unit: a 320-pixel view with an extent of 4.0 gets 80. A negative direction
// starts from the far edge and negates the scale.
void scale_float_view(double x_extent, double y_extent, double x_offset, double y_offset,
                      int16_t x_dir, int16_t y_dir) {
  ViewBlock& v = _gfx.view;
  install_hooks();
  // Compared as bits, so that one exact pattern alone keeps the earlier scale.
  if (__builtin_bit_cast(uint64_t, x_extent) != kFltKeepScaleBits)
    v.x_scale = static_cast<double>(v.pel_width) / x_extent;
  if (__builtin_bit_cast(uint64_t, y_extent) != kFltKeepScaleBits)
    v.y_scale = static_cast<double>(v.pel_height) / y_extent;
  v.dir_x = v.dir_y = 1;
  v.org_x = v.view_x1;
  v.org_y = v.view_y1;
  if (x_dir < 0) {
    v.dir_x = -1;
    v.org_x = v.view_x2;
    v.x_scale = -v.x_scale;
  }
  if (y_dir < 0) {
    v.dir_y = -1;
    v.org_y = v.view_y2;
    v.y_scale = -v.y_scale;
  }
  // Runs after the signs are settled, so an offset follows its axis: origin 319, scale -80 and
  // offset 1.0 give 239.
  v.org_x = add16(v.org_x, _flt_to_int(x_offset * v.x_scale));
  v.org_y = add16(v.org_y, _flt_to_int(y_offset * v.y_scale));
}

void VIRTUAL_FLOAT_VIEW(double x1, double y1, double x2, double y2) {
  ViewBlock& v = _gfx.view;
  install_hooks();
  v.dir_x = v.dir_y = 1;
  v.x_scale = static_cast<double>(v.pel_width) / (x2 - x1);
  v.y_scale = static_cast<double>(v.pel_height) / (y2 - y1);
  // Puts x1 on the view's left edge: for -2.0 to 2.0 over 320 pixels from 0, the scale is 80 and
  // the origin 160.
  v.org_x = sub16(v.view_x1, _flt_to_int(x1 * v.x_scale));
  v.org_y = sub16(v.view_y1, _flt_to_int(y1 * v.y_scale));
}

int _get_flt_pt(const uint16_t* words) { return read_flt_pt(words); }

// Codes 0 and 1 load a number and return its length, in 16-bit words for a double or characters
// for text; 'X' and 'Y' return a pixel distance.
int16_t _draw_flt_val(int16_t code, void* p, int16_t factor, int16_t add, int16_t store) {
  if (p == nullptr) return 0;
  switch (code) {
    case 0:
      draw_flt_num = *static_cast<const double*>(p);
      return 4;
    case 1: {
      const char* text = static_cast<const char*>(p);
      draw_flt_num = std::strtod(text, nullptr);
      return static_cast<int16_t>(_scan_flt_num(text));
    }
    case 'X':
    case 'Y': {
      double* place = static_cast<double*>(p);
      // The factor counts quarters: 2.0 with factor 6 becomes 3.0. The sum is stored in user
      // units, before the view's scale is applied.
      draw_flt_num = draw_flt_num * (factor / 4.0);
      if (add != 0) draw_flt_num = draw_flt_num + *place;
      if (store != 0) *place = draw_flt_num;
      const double scale = code == 'X' ? _gfx.view.x_scale : _gfx.view.y_scale;
      return _flt_to_int(draw_flt_num * scale);
    }
    default:
      return 0;
  }
}

void _sg_dbl_copy(int16_t mode, double* a, double* b) {
  if (mode == 1) *a = *b;
  else *b = *a;
}

void _rs_flt_crsr() {
  CursorBlock& c = *gfx_crsr;
  const ViewBlock& v = _gfx.view;
  // Undoes the view's mapping: pixel 240 with origin 160 and scale 80 is 1.0.
  c.crsr_fx = static_cast<double>(sub16(c.crsr_x, v.org_x)) / v.x_scale;
  c.crsr_fy = static_cast<double>(sub16(c.crsr_y, v.org_y)) / v.y_scale;
}

int _scan_flt_num(const char* text) {
  int n = 0;
  if (text[n] == '+' || text[n] == '-') ++n;
  while ((text[n] >= '0' && text[n] <= '9') || text[n] == '.') ++n;
  return n;
}

// Mode 1 reads and any other mode writes. A word is written from the value itself, but a double
// needs a place both ways; a wrong kind, null place or unknown number returns 0.
int16_t set_get_gfx_status_val(int16_t mode, int16_t number, StatusValue value) {
  const StatusField f = _gfx_status_field(number);
  using Kind = StatusValue::Kind;
  if (f.word != nullptr) {
    if (mode == 1) {
      if (value.kind() != Kind::word_place || value.word_place() == nullptr) return 0;
      *value.word_place() = *f.word;
    } else {
      if (value.kind() != Kind::word) return 0;
      detail::settings_changed();
      *f.word = value.word();
    }
    return 1;
  }
  if (f.dbl != nullptr) {
    if (value.kind() != Kind::double_place || value.double_place() == nullptr) return 0;
    // Without the hook nothing is copied, yet the result is 1.
    if (sg_dbl_val == nullptr) return 1;
    if (mode != 1) detail::settings_changed();
    sg_dbl_val(mode, value.double_place(), f.dbl);
    return 1;
  }
  return 0;
}

}  // namespace gfx
