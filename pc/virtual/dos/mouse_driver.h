// The INT 33h mouse driver, with its own state: show counter, ranges, position,
// buttons, per-button press and release counters with their positions, cursor shapes.
//
// Positions are screen pixels of the displayed mode in graphics modes; in text modes
// they count 8 per character cell, as drivers report them, so a program's column is
// x / 8 and its row y / 8.
#pragma once

#include <array>
#include <cstdint>

#include "pc/pc_types.h"

namespace pcv {

class Machine;

enum MouseButton : uint8_t { kLeft = 1, kRight = 2, kMiddle = 4 };

// The screen the driver works on, from the BIOS data area: a text screen of columns x
// rows cells (width and height in driver positions, 8 per cell), or a graphics screen
// of width x height pixels.
struct MouseScreen {
  bool text = true;
  int width = 640, height = 200;
  int columns = 80, rows = 25;
};
MouseScreen mouse_screen(const Machine& m);

class MouseDriver {
 public:
  // Power-on: installed or not, in the state a reset leaves for the current screen.
  void install(const Machine& m, bool installed);
  bool installed() const { return installed_; }

  void int33(Machine& m, pc::Regs& r, pc::SegRegs& s) {
    if (!answer_inline(r)) call(m, r, s);
  }
  // Function 3 (position and buttons), the one a plotting loop calls per point, answered
  // inline: false, with r as it was, for any other call (or no driver).
  [[gnu::always_inline]] bool answer_inline(pc::Regs& r) const {
    if (r.ax != 3 || !installed_) return false;
    r.bx = buttons_;
    r.cx = static_cast<uint16_t>(x_);
    r.dx = static_cast<uint16_t>(y_);
    return true;
  }
  void call(Machine& m, pc::Regs& r, pc::SegRegs& s);

  // Host side: the pointer in screen pixels of the displayed picture (clamped to the
  // driver's ranges), and the buttons held (MouseButton bits).
  void host_move(int x, int y);
  void host_buttons(uint8_t held);
  // Host moves and button changes so far; the machine's idle detection watches it.
  uint64_t host_events() const { return host_events_; }

  // The picture a frontend shows, as render_frame last composed it: host_move maps its
  // pixels onto text cells (before any frame, positions are taken as they come). A
  // cache of the display, so it may change on a const driver.
  struct Display {
    bool text = false;
    int width = 0, height = 0;  // frame pixels
    int columns = 80, rows = 25;
  };
  void note_display(const Display& d) const { display_ = d; }
  const Display& noted_display() const { return display_; }

  // For the renderer: is the cursor shown, where, and its shape.
  bool cursor_visible() const { return show_counter_ >= 0 && installed_; }
  int show_counter() const { return show_counter_; }
  int x() const { return x_; }
  int y() const { return y_; }
  uint8_t buttons() const { return buttons_; }
  int hot_x() const { return hot_x_; }
  int hot_y() const { return hot_y_; }
  const std::array<uint16_t, 16>& screen_mask() const { return screen_mask_; }
  const std::array<uint16_t, 16>& cursor_mask() const { return cursor_mask_; }
  // Text cursor (function 0Ah): type 0 software (masks a, b), 1 hardware (scan lines
  // a to b).
  uint16_t text_type() const { return text_type_; }
  uint16_t text_a() const { return text_a_; }
  uint16_t text_b() const { return text_b_; }

 private:
  void reset(const Machine& m);
  void clamp_position();
  void button_info(pc::Regs& r, bool presses);

  bool installed_ = false;
  int show_counter_ = -1;  // the cursor shows at 0
  int x_ = 0, y_ = 0;
  int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
  uint8_t buttons_ = 0;
  // Per button (left, right, middle): presses and releases since the last query,
  // and where the last of each happened.
  struct Edges {
    uint16_t count = 0;
    uint16_t x = 0, y = 0;
  };
  std::array<Edges, 3> presses_{}, releases_{};
  int hot_x_ = 0, hot_y_ = 0;
  std::array<uint16_t, 16> screen_mask_{};
  std::array<uint16_t, 16> cursor_mask_{};
  uint16_t text_type_ = 0, text_a_ = 0xFFFF, text_b_ = 0x7700;
  uint64_t host_events_ = 0;
  mutable Display display_{};
};

}  // namespace pcv
