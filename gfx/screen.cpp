// Adapter detection, the ANSI driver probe and `screen`, the one way the program changes
// the display mode.
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "gfx/hw/hercules.h"
#include "pc/pc.h"

namespace gfx {

uint16_t last_screen_mode = 0xFF;

namespace {

constexpr uint16_t kColorTextSeg = kProtectedMode ? 0x00B8 : 0xB800;

// Screen mode of a BIOS mode (the mode found at start, and the form 0x8000 + n).
uint16_t screen_mode_of_bios(uint16_t n) {
  if (n <= 3) return 0;
  if (n <= 5) return 1;
  if (n == 6) return 2;
  if (n <= 0x0C) return 0;
  if (n <= 0x10) return 3;
  if (n <= 0x12) return 4;
  return 5;
}

void bios(BiosRegs& r) { call_bios(0x10, &r, &r); }

void set_bios_mode(uint8_t n) {
  BiosRegs r;
  r.ax = n;  // AH = 00h
  bios(r);
}

// Cursor of page 0 as (row, column).
struct TextPos {
  uint8_t row, col;
};
TextPos read_cursor() {
  BiosRegs r;
  r.ah() = 0x03;
  bios(r);
  return {r.dh(), r.dl()};
}
void set_cursor(TextPos p) {
  BiosRegs r;
  r.ah() = 0x02;
  r.dh() = p.row;
  r.dl() = p.col;
  bios(r);
}

// Without a driver the four bytes of the sequence are printed as they are and the cursor
// goes four columns on; with one it moves a single column forward.
void probe_ansi_driver() {
  const TextPos kept = read_cursor();
  set_cursor({1, 1});
  _gfx_puts("\x1b[1C");
  _gfx.ansi_flag = 1;
  if (read_cursor().col > 2) {
    _gfx.ansi_flag = 0;
    _gfx_puts("\b\b\b\b    ");
  }
  set_cursor(kept);
}

// The first call's work: detection, ANSI probe, the mode in force at start. False when
// no usable adapter is there.
bool first_call() {
  GfxRecord& g = _gfx;
  if (g.card_type == 0) _gfx_get_card_type();
  if (g.card_type == 0 || ((g.card_type & kCardEga) && (g.card_type & kCardHercules))) {
    _set_gfx_err_number(gfx_err_code(SCREEN_ID, BAD_VIDEO));
    return false;
  }
  if (g.ansi_flag == 0x00FF) probe_ansi_driver();
  g.view.view_type = static_cast<int16_t>(-static_cast<uint16_t>(g.view.view_type));
  BiosRegs r;
  r.ah() = 0x0F;
  bios(r);
  g.video_mode = r.al();
  g.text_columns = r.ah();
  g.view.org_x = g.view.org_y = g.view.dir_x = g.view.dir_y = 0;
  last_screen_mode = screen_mode_of_bios(g.video_mode);
  return true;
}

}  // namespace

void _gfx_get_card_type() {
  detail::settings_changed();
  GfxRecord& g = _gfx;
  BiosRegs r;
  r.ax = 0x1A00;  // read display combination
  bios(r);
  if (r.al() == 0x1A && (r.bl() == 7 || r.bl() == 8)) {
    g.card_type = r.bl() == 7 ? kCardVga | kDisplayMono : kCardVga | kDisplayAnalog;
    return;
  }

  r = BiosRegs{};
  r.ah() = 0x12;  // EGA information; BH and CX fail the checks if left unchanged
  r.bl() = 0x10;
  r.bh() = 0xFF;
  r.cx = 0x000F;
  bios(r);
  const uint8_t switches = r.cl();
  const bool ega_active = (_gfx_lpeek(0x87, 0x40) & 0x08) == 0;
  if (switches >= 6 && switches <= 12 && r.bh() < 2 && r.bl() < 4 && ega_active) {
    if (switches <= 8) g.card_type = kCardEga | kDisplayColor;
    else if (switches == 9) g.card_type = kCardEga | kDisplayEnhanced;
    else g.card_type = _check_hercules_card() ? kCardHercules | kCardEga | kDisplayMono
                                             : kCardEga | kDisplayMono;
    return;
  }

  if (_check_crsr_reg(0x3D4)) {
    g.card_type = kCardCga | kDisplayColor;
  } else if (_check_crsr_reg(0x3B4)) {
    g.card_type = _check_hercules_card() ? kCardHercules | kDisplayMono : kCardMda | kDisplayMono;
  }
}

void _set_ega_palette(const uint8_t* table17) {
  const pc::FarPtr p = pc::far_ptr(table17, 17);
  pc::Regs r;
  r.ax = 0x1002;
  r.dx = p.off;
  pc::SegRegs s;
  s.ds = pc::data_segment();
  s.es = p.seg;
  pc::int86x(0x10, r, r, s);
}

int screen(int mode) {
  detail::settings_changed();  // even a refused call resets the viewport's corner
  GfxRecord& g = _gfx;
  ViewBlock& v = g.view;
  if (last_screen_mode == 0xFF && !first_call()) return 0;

  g.bytes_per_row = 80;
  v.view_x1 = v.view_y1 = 0;

  uint16_t m = static_cast<uint16_t>(mode);
  if (m == kLastScreenMode) m = last_screen_mode;

  const uint16_t card = g.card_type;
  const bool mono = (card & kDisplayMono) != 0;
  uint16_t n = 0;  // BIOS mode that came with the argument, if any
  if ((card & kCardCga) && !(m & 0x8000)) {
    if (m > 2) m = m == 15 ? 2 : 1;
  } else if ((card & kCardHercules) && m != 0) {
    m = 2;
  } else if (card & kCardMda) {
    _gfx_puts("Sorry, no graphics on a Monchrome Display Card\n");
    pc::exit_process(1);
  } else if (m == 4 && !(card & kCardVga)) {
    m = 3;
  } else if (m & 0x8000) {
    n = static_cast<uint16_t>(m & 0x7FFF);
    m = n <= 7 ? screen_mode_of_bios(n) : n <= 0x10 ? 3 : n <= 0x12 ? 4 : 5;
  } else if (m >= 0x12) {
    n = static_cast<uint16_t>(m >> 8);
    m = n <= 0x10 ? 3 : 4;
  }
  // BIOS modes 0Bh and 0Ch (reachable through 0x8000 + n) have no memory layout.
  if (m > 5 || (m >= 3 && (n == 0x0B || n == 0x0C))) {
    _set_gfx_err_number(gfx_err_code(SCREEN_ID, BAD_ARG));
    return 0;
  }

  switch (m) {
    case 0:
      if (last_screen_mode == 1) set_bios_mode(6);
      n = mono ? 7 : 3;
      g.video_seg = kColorTextSeg;
      v.view_x1 = v.view_y1 = 1;
      g.ram_type = 0;
      break;
    case 1:
      n = 4;
      break;
    case 2:
      n = (card & kCardHercules) ? kHercGfxMode : 6;
      break;
    default: {
      static constexpr uint16_t kDefault[3] = {0x10, 0x12, 0x32};
      if (n == 0) n = static_cast<uint16_t>(kDefault[m - 3] - (mono ? 1 : 0));
      break;
    }
  }
  last_screen_mode = m;

  if (n != g.video_mode && n != kRecordOnlyMode) {
    if (n == kHercGfxMode) _set_herc_gfx_mode();
    else set_bios_mode(static_cast<uint8_t>(n));
    g.text_attr = 7;
    v.fg_color = 7;
    v.bg_color = 0;
  }
  if (m != 0) init_gfx_struct(n);
  g.video_mode = n;
  if (_view_cb != &v) *_view_cb = v;
  return 1;
}

}  // namespace gfx
