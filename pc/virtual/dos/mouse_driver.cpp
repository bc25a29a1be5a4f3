/*
 * Keeps the state behind INT 33h, which two sides share. The host feeds it through host_move and
 * host_buttons, while a program reads and changes it through call, selected by AX. Both sides hold
 * the position inside the current ranges, and reset derives those ranges from the screen
 * mouse_screen reports at that moment. Button changes are stored as counts with positions until
 * button_info collects them.
 */
#include "pc/virtual/dos/mouse_driver.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "pc/virtual/bios/bios_data.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {

namespace {

// The driver's own arrow, tip at the hot spot (0, 0): 'X' black, 'o' white, '.' the
// screen shows through.
constexpr std::string_view kArrow[16] = {
    "X...............", "XX..............", "XoX.............", "XooX............",
    "XoooX...........", "XooooX..........", "XoooooX.........", "XooooooX........",
    "XoooooooX.......", "XooooXXXXX......", "XooXooX.........", "XoX.XooX........",
    "XX..XooX........", "X....XooX.......", ".....XooX.......", "......XX........",
};

// Bits of a row where the arrow has `what`, bit 15 leftmost.
constexpr uint16_t arrow_bits(int row, char what) {
  uint16_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    // Row 2, "XoX" and then dots, gives 0x4000 for 'o' and 0x1FFF for '.'.
    if (kArrow[row][i] == what) bits = static_cast<uint16_t>(bits | (0x8000u >> i));
  }
  return bits;
}

// Registers carry signed coordinates in 16 bits: 0xFFFF becomes -1, not 65535.
int16_t as_signed(uint16_t v) { return static_cast<int16_t>(v); }

}  // namespace

MouseScreen mouse_screen(const Machine& m) {
  MouseScreen s;
  const BiosScreen bios = bios_screen(m);
  if (bios.text) {
    s.columns = bios.columns;
    s.rows = bios.rows;
    s.width = s.columns * 8;
    s.height = s.rows * 8;
    return s;
  }
  s.text = false;
  // Tested ahead of the BIOS mode byte, which does not decide the size for this card.
  if (!m.ega.present() && m.mono.present() && m.mono.graphics()) {
    s.width = 720;  // the Hercules graphics page
    s.height = 348;
    return s;
  }
  switch (m.bda(bda::video_mode)) {
    case 0x04: case 0x05: case 0x0D: s.width = 320; s.height = 200; break;
    case 0x0F: case 0x10: s.width = 640; s.height = 350; break;
    case 0x11: case 0x12: s.width = 640; s.height = 480; break;
    case 0x31: case 0x32:
      s.width = m.config().user_width;
      s.height = m.config().user_height;
      break;
    default: s.width = 640; s.height = 200; break;  // 06h, 0Eh and anything unknown
  }
  return s;
}

void MouseDriver::install(const Machine& m, bool installed) {
  installed_ = installed;
  reset(m);
}

// buttons_ and host_events_ are left alone, so a button held across a reset still registers its
// release later.
void MouseDriver::reset(const Machine& m) {
  const MouseScreen s = mouse_screen(m);
  show_counter_ = -1;
  min_x_ = min_y_ = 0;
  max_x_ = s.width - 1;
  max_y_ = s.height - 1;
  x_ = s.width / 2;
  y_ = s.height / 2;
  presses_ = {};
  releases_ = {};
  hot_x_ = hot_y_ = 0;
  for (int row = 0; row < 16; ++row) {
    screen_mask_[row] = arrow_bits(row, '.');
    // An 'X' sets neither mask, so it comes out black when the screen mask is ANDed and the cursor
    // mask XORed.
    cursor_mask_[row] = arrow_bits(row, 'o');
  }
  text_type_ = 0;
  text_a_ = 0xFFFF;  // software cursor: keep the cell, invert its colours
  text_b_ = 0x7700;
}

void MouseDriver::clamp_position() {
  x_ = std::clamp(x_, min_x_, max_x_);
  y_ = std::clamp(y_, min_y_, max_y_);
}

void MouseDriver::button_info(pc::Regs& r, bool presses) {
  r.ax = buttons_;
  // For an unknown button CX and DX stay as they were; only AX and BX are answered.
  if (r.bx > 2) {
    r.bx = 0;
    return;
  }
  Edges& e = (presses ? presses_ : releases_)[r.bx];
  r.bx = e.count;
  r.cx = e.x;
  r.dx = e.y;
  // Only the count is cleared by a query; the last position stays readable.
  e.count = 0;
}

void MouseDriver::call(Machine& m, pc::Regs& r, pc::SegRegs& s) {
  if (!installed_) {
    // No driver: every call comes back unchanged, so a reset reads AX = 0, "none".
    return;
  }
  switch (r.ax) {
    case 0x00:
      reset(m);
      r.ax = 0xFFFF;
      r.bx = 3;
      break;
    case 0x01:
      // Shows do not accumulate above 0, but hides do: two hides from 0 give -2 and need two shows
      // to undo.
      if (show_counter_ < 0) ++show_counter_;
      break;
    case 0x02:
      if (show_counter_ > INT_MIN) --show_counter_;
      break;
    case 0x03:
      r.bx = buttons_;
      r.cx = static_cast<uint16_t>(x_);
      r.dx = static_cast<uint16_t>(y_);
      break;
    case 0x04:
      x_ = as_signed(r.cx);
      y_ = as_signed(r.dx);
      clamp_position();
      break;
    case 0x05:
    case 0x06:
      button_info(r, r.ax == 0x05);
      break;
    case 0x07:
    case 0x08: {
      int lo = as_signed(r.cx), hi = as_signed(r.dx);
      // std::clamp requires min <= max, so reversed bounds are put in order before they are
      // stored.
      if (lo > hi) std::swap(lo, hi);
      if (r.ax == 0x07) {
        min_x_ = lo;
        max_x_ = hi;
      } else {
        min_y_ = lo;
        max_y_ = hi;
      }
      clamp_position();
      break;
    }
    case 0x09: {
      // 16 screen-mask words, then 16 cursor-mask words, little-endian.
      const uint8_t* p = m.resolve(s.es, r.dx, 64);
      // Checked before anything is assigned, so an unresolved address leaves the old shape and hot
      // spot whole.
      if (p == nullptr) break;
      hot_x_ = as_signed(r.bx);
      hot_y_ = as_signed(r.cx);
      for (int i = 0; i < 16; ++i) {
        screen_mask_[i] = static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        cursor_mask_[i] = static_cast<uint16_t>(p[32 + 2 * i] | (p[33 + 2 * i] << 8));
      }
      break;
    }
    case 0x0A:
      if (r.bx <= 1) {
        text_type_ = r.bx;
        text_a_ = r.cx;
        text_b_ = r.dx;
      }
      break;
    default:
      break;  // not a function of this driver: the registers stay
  }
}

void MouseDriver::host_move(int x, int y) {
  const Display& d = display_;
  if (d.text && d.width > 0 && d.height > 0 && d.columns > 0 && d.rows > 0) {
    // Frame pixels to cells, 8 driver positions each.
    x = std::clamp(x, 0, d.width - 1) * d.columns / d.width * 8;
    y = std::clamp(y, 0, d.height - 1) * d.rows / d.height * 8;
  }
  const int nx = std::clamp(x, min_x_, max_x_);
  const int ny = std::clamp(y, min_y_, max_y_);
  // A move that ends on the same position is no event, so host_events_ advances only on a real
  // change.
  if (nx == x_ && ny == y_) return;
  x_ = nx;
  y_ = ny;
  ++host_events_;
}

void MouseDriver::host_buttons(uint8_t held) {
  held &= kLeft | kRight | kMiddle;
  // XOR leaves just the buttons that differ: held 3 after 1 gives 2, one press of the right
  // button.
  const uint8_t changed = held ^ buttons_;
  if (changed == 0) return;
  for (int b = 0; b < 3; ++b) {
    if (!(changed & (1u << b))) continue;
    Edges& e = (held & (1u << b)) ? presses_[b] : releases_[b];
    ++e.count;  // a 16-bit counter wraps, as the driver's does
    // The edge takes the position as it stands, so a move belonging to the click must reach
    // host_move first.
    e.x = static_cast<uint16_t>(x_);
    e.y = static_cast<uint16_t>(y_);
  }
  buttons_ = held;
  ++host_events_;
}

}  // namespace pcv
