// The graphics state record, the mode layout table and the integer coordinate reader.
#include "gfx/gfx_state.h"

#include <initializer_list>

#include "gfx/float_view.h"
#include "pc/pc.h"

namespace gfx {

// Holds the library's single state record, with code that fills it from a layout row when a
// graphics mode comes into force and code that turns integer points into device positions.
// init_gfx_struct copies geometry, colour map and translation factors into `_gfx`. _get_pt then
// reads those factors for each point, and _in_viewport tests the cursor it leaves behind. Code
// that changes settings moves settings_generation, so values kept from earlier can be recognised
// as stale.
GfxRecord _gfx;
uint32_t detail::settings_generation = 0;
ViewBlock* _view_cb = &_gfx.view;
const uint8_t* _gfx_color_table = nullptr;
const ModeLayout* virt_layout = nullptr;

namespace {

// Row order is a contract: init_gfx_struct computes rows 3 to 8 directly from modes 0Dh to 12h,
// and virt_res_rows holds row numbers too.
constexpr ModeLayout kInitialLayouts[kModeLayouts] = {
    {319, 199, 0x0100, four_color_map, 0xB800, 0x00B8, 0x3FB0},     // 4, 5 (8, 0Ah)
    {639, 199, 0x0002, two_color_map, 0xB800, 0x00B8, 0x3FB0},      // 6
    {719, 347, 0x0006, two_color_map, 0xB000, 0x00B0, 0x7FA6},      // 9 Hercules
    {319, 199, 0x0204, sixteen_color_map, 0xA000, 0x00A0, 0xFF00},  // 0Dh
    {639, 199, 0x0204, sixteen_color_map, 0xA000, 0x00A0, 0xFF00},  // 0Eh
    {639, 349, 0x0004, two_color_map, 0xA000, 0x00A0, 0xFF00},      // 0Fh
    {639, 349, 0x0204, sixteen_color_map, 0xA000, 0x00A0, 0xFF00},  // 10h
    {639, 479, 0x0004, two_color_map, 0xA000, 0x00A0, 0xFF00},      // 11h
    {639, 479, 0x0204, sixteen_color_map, 0xA000, 0x00A0, 0xFF00},  // 12h
    {0, 0, 0x0004, two_color_map, 0xA000, 0x00A0, 0xFF00},          // even user modes
    {0, 0, 0x0204, sixteen_color_map, 0xA000, 0x00A0, 0xFF00},      // odd user modes
};
constexpr int kUserEvenRow = 9;
constexpr int kUserOddRow = 10;

int16_t saturate16(int32_t v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

uint16_t* as_word(int16_t& f) { return reinterpret_cast<uint16_t*>(&f); }

}  // namespace

// The writable copy: set_video_resolution changes its last two rows, and _reset_library_state
// restores them from the constant table.
ModeLayout mode_layouts[kModeLayouts] = {
    kInitialLayouts[0], kInitialLayouts[1], kInitialLayouts[2], kInitialLayouts[3],
    kInitialLayouts[4], kInitialLayouts[5], kInitialLayouts[6], kInitialLayouts[7],
    kInitialLayouts[8], kInitialLayouts[9], kInitialLayouts[10],
};

void init_gfx_struct(int mode) {
  detail::settings_changed();
  GfxRecord& g = _gfx;
  ViewBlock& v = g.view;
  uint16_t m = static_cast<uint16_t>(mode);
  // Modes 0 and 1 become 0x13 and 0x14, the even and odd user modes, so they cannot fall through
  // to row 0.
  if (m < 2) m = static_cast<uint16_t>(m + 0x13);
  int row;
  if (m >= 0x0D && m <= 0x12) {
    row = 3 + (m - 0x0D);
  } else if (m > 0x12) {
    // Only the parity of a user mode survives: 0x7300 is even, so it is recorded as 0x13 and uses
    // row 9.
    m = (m & 1) ? 0x14 : 0x13;
    row = m == 0x13 ? kUserEvenRow : kUserOddRow;
  } else {
    row = m == 6 ? 1 : m == kHercGfxMode ? 2 : 0;
  }
  if (m >= 0x0D) g.card_type |= kCardEga;

  const ModeLayout& L = mode_layouts[row];
  _gfx_color_table = L.color_map;
  v.view_x2 = L.max_x;
  v.view_y2 = L.max_y;
  g.ram_type = L.ram_type;
  g.video_seg = kProtectedMode ? L.selector : L.segment;
  g.bank_wrap = L.bank_wrap;
  g.bytes_per_row = g.ram_type == 0x0006 ? 90 : 80;
  const uint16_t width = static_cast<uint16_t>(v.view_x2 + 1);
  const uint16_t height = static_cast<uint16_t>(v.view_y2 + 1);
  // Replaces the 80 or 90 set above, as these modes take one byte per eight pixels: a width of 320
  // gives 40.
  if (m >= 0x0D) g.bytes_per_row = static_cast<uint16_t>(width / 8);

  // A request outside the table (k not 1 to 5) is ignored: the choice stays as it was.
  if (v.view_type < 0) {
    // Must run before view_type is cleared below, since the request is stored there. A view_type
    // of -3 gives k = 3, row 5, hence a virtual 640 x 350; -5 cancels.
    const int k = -static_cast<int>(v.view_type);
    if (k >= 1 && k <= 5)
      virt_layout = virt_res_rows[k] < 0 ? nullptr : &mode_layouts[virt_res_rows[k]];
  }

  g.text_columns = v.view_columns = g.bytes_per_row;
  v.org_x = v.org_y = 0;
  v.view_type = 0;
  v.pel_width = width;
  v.xlat_dev_x = v.xlat_virt_x = static_cast<int16_t>(width);
  v.pel_height = height;
  v.xlat_dev_y = v.xlat_virt_y = static_cast<int16_t>(height);
  // A virtual layout equal to the device's own keeps the 1:1 factors and view_type 0. With a
  // virtual 320 x 200 on 640 x 480, x = 100 maps to 200 and y = 100 to 240. The factors take
  // effect only while xlat_on is nonzero, which is not set here.
  if (virt_layout != nullptr && virt_layout != &L) {
    v.xlat_virt_x = static_cast<int16_t>(virt_layout->max_x + 1);
    v.xlat_virt_y = static_cast<int16_t>(virt_layout->max_y + 1);
    v.view_type = 1;
  }
  g.video_mode = m;
  v.get_pt_fcn = _get_pt;
}

void set_video_resolution(int width, int height) {
  detail::settings_changed();
  for (int row : {kUserEvenRow, kUserOddRow}) {
    // Rows store the largest coordinate, so a width of 800 is kept as 799.
    mode_layouts[row].max_x = static_cast<int16_t>(static_cast<unsigned>(width) - 1u);
    mode_layouts[row].max_y = static_cast<int16_t>(static_cast<unsigned>(height) - 1u);
  }
}

int gfx_get_color(int color) { return translate_color(color); }

int _in_viewport() {
  const ViewBlock& v = _gfx.view;
  return gfx_crsr->crsr_x >= v.view_x1 && gfx_crsr->crsr_x <= v.view_x2 &&
         gfx_crsr->crsr_y >= v.view_y1 && gfx_crsr->crsr_y <= v.view_y2;
}

void no_init() {
  _gfx_puts("Sorry, you must set graphics mode with SCREEN()\n");
  pc::exit_process(1);
}

int _get_pt(const uint16_t* words) {
  // The cursor is left untouched, so a device position computed earlier is reused even if the
  // origin or scale has changed since. Because markers are tested first, an absolute x of -1347 or
  // -2415 cannot be expressed.
  if (words[0] == kIntCurPt) return 1;
  const ViewBlock& v = _gfx.view;
  CursorBlock& c = *gfx_crsr;
  int consumed;
  if (words[0] == kIntRelPt) {
    // Offsets add to the caller's coordinates, not to device pixels, so rounding errors do not
    // build up over a chain of relative points.
    c.crsr_vx = add16(c.crsr_vx, static_cast<int16_t>(words[1]));
    c.crsr_vy = add16(c.crsr_vy, static_cast<int16_t>(words[2]));
    consumed = 3;
  } else {
    c.crsr_vx = static_cast<int16_t>(words[0]);
    c.crsr_vy = static_cast<int16_t>(words[1]);
    consumed = 2;
  }
  int16_t x = c.crsr_vx;
  int16_t y = c.crsr_vy;
  if (v.xlat_on != 0) {
    x = _xlat_int_coor(x, v.xlat_dev_x, v.xlat_virt_x);
    y = _xlat_int_coor(y, v.xlat_dev_y, v.xlat_virt_y);
  }
  // The origin is applied after scaling, so it is in device pixels. With org_y = 199 and a
  // negative dir_y, y = 10 lands on 189.
  c.crsr_x = v.dir_x < 0 ? sub16(v.org_x, x) : add16(v.org_x, x);
  c.crsr_y = v.dir_y < 0 ? sub16(v.org_y, y) : add16(v.org_y, y);
  return consumed;
}

int16_t _xlat_int_coor(int16_t value, int16_t multiplier, int16_t divisor) {
  const int32_t p = static_cast<int32_t>(value) * multiplier;
  // Tested before the division, which would otherwise be undefined.
  if (divisor == 0) return p > 0 ? 32767 : p < 0 ? -32768 : 0;
  int32_t q = p / divisor;
  const int32_t r = p % divisor;
  // The remainder has the product's sign, so each sign rounds away from zero: 1 * 1 / 2 gives 1
  // and -1 * 1 / 2 gives -1.
  if (r >= 0 && 2 * r >= divisor) ++q;
  else if (r < 0 && -2 * r >= divisor) --q;
  return saturate16(q);
}

// Returns pointers into the live record. Writing through one does not move settings_generation, so
// that is left to the caller.
StatusField _gfx_status_field(int number) {
  GfxRecord& g = _gfx;
  ViewBlock& v = g.view;
  CursorBlock& c = v.crsr;
  // Words 1 to 35 in record order, then the fields after the cursor's doubles.
  uint16_t* const words[] = {
      nullptr,                                                                   // 0
      &g.ram_type, &g.card_type, &g.video_mode, &g.reserved1, &g.reserved2,       // 1-5
      &g.err_number, &g.err_report, &g.reserved3, &g.ansi_flag, &g.reserved4,     // 6-10
      &g.text_attr, &g.video_seg, &g.text_columns, &g.reserved5, &g.reserved6,    // 11-15
      &g.bytes_per_row, &g.bank_wrap, &g.xor_mode, &v.bg_color, &v.fg_color,      // 16-20
      &v.reserved7, &v.xlat_on, as_word(v.view_type), &v.reserved8,               // 21-24
      &v.view_columns, &v.pel_height, &v.pel_width,                               // 25-27
      as_word(v.view_x1), as_word(v.view_y1), as_word(v.view_x2), as_word(v.view_y2),  // 28-31
      as_word(c.crsr_x), as_word(c.crsr_y), as_word(c.crsr_vx), as_word(c.crsr_vy),    // 32-35
      nullptr, nullptr,                                                    // 36-37 doubles
      as_word(v.org_x), as_word(v.org_y), as_word(v.dir_x), as_word(v.dir_y),          // 38-41
      as_word(v.xlat_dev_x), as_word(v.xlat_virt_x), as_word(v.xlat_dev_y),            // 42-44
      as_word(v.xlat_virt_y),                                                          // 45
      nullptr, nullptr,                                                    // 46-47 doubles
      &v.reserved9, &v.reserved10, &v.reserved11, &g.reserved12, &g.reserved13,   // 48-52
  };
  // Catches a missing or extra entry, but not two swapped ones, which would silently exchange
  // status numbers.
  static_assert(sizeof(words) / sizeof(words[0]) == 53);
  switch (number) {
    case 36: return {nullptr, &c.crsr_fx};
    case 37: return {nullptr, &c.crsr_fy};
    case 46: return {nullptr, &v.x_scale};
    case 47: return {nullptr, &v.y_scale};
    default: break;
  }
  if (number < 1 || number > 52) return {nullptr, nullptr};
  return {words[number], nullptr};
}

void _reset_library_state() {
  // The generation is advanced rather than put back to 0, since a restarted count could match a
  // number somebody still holds.
  detail::settings_changed();  // a plotter made before is stale too
  // Assigned in place, so gfx_crsr and pointers to the record's fields stay valid.
  _gfx = GfxRecord{};
  _view_cb = &_gfx.view;
  _gfx_color_table = nullptr;
  virt_layout = nullptr;
  for (int i = 0; i < kModeLayouts; ++i) mode_layouts[i] = kInitialLayouts[i];
  last_screen_mode = 0xFF;
  gfx_ds = 0;
  DRAW_flt_fcn = nullptr;
  sg_dbl_val = nullptr;
  rs_flog = nullptr;
  draw_flt_num = 0.0;
}

}  // namespace gfx
