/*
 * Small stateless helpers: one turns a host key event into a PC key, the others let a caller
 * compare two moments of the picture, find the band of rows to redraw and choose an integer scale.
 */
#include "host/frontend_common.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "pc/virtual/bios/bios_data.h"

namespace host {

bool map_key_name(std::string_view name, bool alt, bool ctrl, pcv::Key& out) {
  const bool single = name.size() == 1;
  if (single && !alt && !ctrl) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (c >= 0x80) return false;  // no code-page mapping for the rest
    const auto k = pcv::key_for_char(static_cast<char>(c));
    if (k) out = *k;
    return k.has_value();
  }
  std::string base(name);
  if (single) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    const bool letter = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
    // Digits pass only with Alt, so Ctrl+5 stops here.
    if (!(letter || (alt && digit))) return false;
    base = std::string(1, c);
  }
  // Alt wins when both modifiers are held.
  const char* prefix = alt ? "alt+" : ctrl ? "ctrl+" : nullptr;
  if (prefix != nullptr) {
    if (const auto k = pcv::key_by_name(prefix + base)) {
      out = *k;
      return true;
    }
    // Falling through would enter Alt+A or Ctrl+A as a plain "a".
    if (single) return false;
  }
  const auto k = pcv::key_by_name(base);
  if (k) out = *k;
  return k.has_value();
}

PictureKey picture_key(const pcv::Machine& m, bool blinks) {
  PictureKey s;
  s.video_epoch = m.video_epoch();
  // Frames 8 to 15 all give phase 1; a constant 0 keeps a picture without blinking from looking
  // changed.
  s.blink_phase = blinks ? m.frame_count() / 8 : 0;
  const pcv::MouseDriver& d = m.mouse_driver;
  s.cursor = d.cursor_visible();
  // While hidden these keep their defaults, so moving an unseen mouse leaves the key equal.
  if (s.cursor) {
    s.x = d.x(), s.y = d.y(), s.hot_x = d.hot_x(), s.hot_y = d.hot_y();
    s.screen_mask = d.screen_mask(), s.cursor_mask = d.cursor_mask();
    s.text_type = d.text_type(), s.text_a = d.text_a(), s.text_b = d.text_b();
    s.page_start = m.bda_word(pcv::bda::page_start);
  }
  return s;
}

pcv::RowSpan changed_rows(const pcv::Frame& a, const pcv::Frame& b) {
  if (!a.fits(b.width, b.height) || !b.fits(a.width, a.height)) return {0, a.height};
  const auto w = static_cast<std::ptrdiff_t>(a.width);
  const auto same = [&](int y) {
    const auto row = a.pixels.begin() + y * w;
    return std::equal(row, row + w, b.pixels.begin() + y * w);
  };
  // Trims equal rows from both ends only: if rows 3 and 7 differ, the span is 3 to 8, bottom
  // exclusive, with the equal rows between included.
  pcv::RowSpan rows{0, a.height};
  while (rows.top < rows.bottom && same(rows.top)) ++rows.top;
  while (rows.bottom > rows.top && same(rows.bottom - 1)) --rows.bottom;
  return rows;
}

int whole_factor(int w, int h, int out_w, int out_h) {
  if (w <= 0 || h <= 0 || out_w <= 0 || out_h <= 0) return 0;
  // The tighter side decides: 320x200 in 1000x500 gives min(3, 2) = 2.
  return std::min(out_w / w, out_h / h);
}

}  // namespace host
