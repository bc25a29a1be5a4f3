// The INT 33h mouse driver, with its own state: show counter, ranges, position,
// buttons, per-button press counters and last-press positions, cursor shape.
#pragma once

#include <array>
#include <cstdint>

#include "pc/pc_types.h"

namespace pcv {

class Machine;

enum MouseButton : uint8_t { kLeft = 1, kRight = 2, kMiddle = 4 };

class MouseDriver {
 public:
  void install(bool installed) { installed_ = installed; }
  bool installed() const { return installed_; }

  void int33(Machine& m, pc::Regs& r, pc::SegRegs& s);

  // Host side: the pointer in screen pixels of the displayed mode (clamped to the
  // driver's ranges) and the buttons held (MouseButton bits).
  void host_move(int x, int y);
  void host_buttons(uint8_t held);

  // For the renderer: is the cursor shown, where, and its shape.
  bool cursor_visible() const { return show_counter_ >= 0 && installed_; }
  int x() const { return x_; }
  int y() const { return y_; }
  uint8_t buttons() const { return buttons_; }
  int hot_x() const { return hot_x_; }
  int hot_y() const { return hot_y_; }
  const std::array<uint16_t, 16>& screen_mask() const { return screen_mask_; }
  const std::array<uint16_t, 16>& cursor_mask() const { return cursor_mask_; }
  // Text cursor (function 0Ah): type 0 software (masks), 1 hardware (scan lines).
  uint16_t text_type() const { return text_type_; }
  uint16_t text_a() const { return text_a_; }
  uint16_t text_b() const { return text_b_; }

 private:
  bool installed_ = false;
  int show_counter_ = -1;  // the cursor shows at 0
  int x_ = 0, y_ = 0;
  int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
  uint8_t buttons_ = 0;
  std::array<uint16_t, 3> presses_{};
  std::array<uint16_t, 3> press_x_{}, press_y_{};
  int hot_x_ = 0, hot_y_ = 0;
  std::array<uint16_t, 16> screen_mask_{};
  std::array<uint16_t, 16> cursor_mask_{};
  uint16_t text_type_ = 0, text_a_ = 0xFFFF, text_b_ = 0x7700;
};

}  // namespace pcv
