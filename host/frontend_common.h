// What every live frontend (the window, the page) shares: the PC key that a host key
// gives, the key of what a picture depends on besides video memory, and the rows in
// which two pictures differ. A frontend keeps only its own events in and pixels out.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pc/virtual/bios/keyboard.h"
#include "pc/virtual/machine/machine.h"
#include "pc/virtual/render/frame.h"

namespace host {

// The PC key for a host key event. `name` is a name of the keyboard's table ("esc",
// "f1", "up"...) or a single character. A character alone is itself; with Alt a
// letter or digit, with Ctrl a letter, is the modified key or nothing (a bare letter
// is text input's). A named key with a modifier is the modified key where the
// keyboard has one, else the key itself (Shift+F1 or Ctrl+Enter reads as F1 and
// Enter). False for what the machine cannot take.
bool map_key_name(std::string_view name, bool alt, bool ctrl, pcv::Key& out);

// What the picture depends on besides the adapters' memory and registers: the video
// epoch (which moves with a frame after video writes), the blink clock's phase when the
// picture follows it, and the mouse cursor's drawing while it shows. A text-mode
// cursor cell is read from the displayed page at the BIOS page start, which a program
// may move with no video write at all: it is part of the key.
struct PictureKey {
  uint64_t video_epoch = 0;
  uint32_t blink_phase = 0;  // frames / 8: the text cursor's fastest change
  bool cursor = false;       // the rest only while the mouse cursor shows
  int x = 0, y = 0, hot_x = 0, hot_y = 0;
  std::array<uint16_t, 16> screen_mask{}, cursor_mask{};
  uint16_t text_type = 0, text_a = 0, text_b = 0;
  uint16_t page_start = 0;
  bool operator==(const PictureKey&) const = default;
};
// `blinks`: the picture follows the blink clock (its last render found blinking rows).
PictureKey picture_key(const pcv::Machine& m, bool blinks);

// Sharp pixels: the largest whole factor k at which a w x h picture, its pixels square,
// fits out_w x out_h (w * k by h * k, with bars around it); 0 when not even 1 does.
int whole_factor(int w, int h, int out_w, int out_h);

// The rows in which picture `a` differs from `b`: all of `a`'s when their sizes differ,
// none (an empty span) when they are the same.
pcv::RowSpan changed_rows(const pcv::Frame& a, const pcv::Frame& b);

}  // namespace host
