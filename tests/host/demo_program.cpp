#include "host/demo_program.h"

#include <cstdio>

#include "pc/pc.h"
#include "support/bios.h"

namespace host {

namespace {

using pc::Regs;

enum class Layout { planar, cga, text, none };

// The screen the demo draws on.
struct Screen {
  Layout layout = Layout::none;
  const char* name = "";
  uint8_t mode = 3;  // BIOS mode; for text the mode in force at start
  int width = 640;   // pixels (text: character cells x 8)
  int height = 200;
  int rows = 25;  // text rows
  int columns = 80;
  uint16_t text_seg = 0;  // text layout: B000h or B800h
  // Border, line, second line, dots: colours, or in text the characters drawn.
  uint8_t colours[4] = {0xB2, 0xB0, 0xB0, 0xDB};
};

using testsupport::int10;
using testsupport::int33;

// Whether there is memory at seg:0 (absent memory reads FFh and ignores writes).
bool memory_at(uint16_t seg) {
  const uint8_t old = pc::peekb(seg, 0);
  pc::pokeb(seg, 0, 0x5A);
  const bool there = pc::peekb(seg, 0) == 0x5A;
  pc::pokeb(seg, 0, old);
  return there;
}

// Text on the screen of the mode in force: a monochrome card (its Hercules graphics
// page is left alone), or an adapter without the graphics mode asked for. Without a
// display adapter only the console's text remains.
Screen text_screen() {
  Screen s;
  const uint16_t ax = int10(0x0F00);  // AL mode, AH columns; no BIOS leaves AX alone
  s.mode = static_cast<uint8_t>(ax & 0x7F);
  s.text_seg = s.mode == 7 ? 0xB000 : 0xB800;
  if (ax == 0x0F00 || !memory_at(s.text_seg)) {
    s.name = "no display";
    return s;
  }
  s.layout = Layout::text;
  s.name = "text";
  s.columns = static_cast<uint8_t>(ax >> 8);
  s.width = s.columns * 8;
  return s;
}

// The best graphics mode the adapter offers, found by the usual probes.
Screen graphics_screen() {
  Regs r;
  r.ax = 0x1A00;  // display combination (VGA)
  pc::int86(0x10, r, r);
  const bool vga = r.al() == 0x1A && (r.bl() == 0x07 || r.bl() == 0x08);
  r = Regs{};
  r.ax = 0x1200;
  r.bx = 0x0010;  // EGA information: BL stays 10h without an EGA BIOS
  pc::int86(0x10, r, r);
  const bool ega = r.bl() != 0x10;
  const bool ega_mono = ega && r.bh() == 1;
  const uint8_t switches = r.cl() & 0x0F;

  if (vga) return {Layout::planar, "VGA 640x480", 0x12, 640, 480, 30, 80, 0, {15, 10, 12, 14}};
  if (ega_mono)
    return {Layout::planar, "EGA 640x350 mono", 0x0F, 640, 350, 25, 80, 0, {5, 5, 5, 5}};
  if (ega && (switches == 0x09 || switches == 0x03))  // enhanced colour display
    return {Layout::planar, "EGA 640x350", 0x10, 640, 350, 25, 80, 0, {15, 10, 12, 14}};
  if (ega) return {Layout::planar, "EGA 640x200", 0x0E, 640, 200, 25, 80, 0, {15, 10, 12, 14}};
  if ((int10(0x0F00) & 0x7F) != 7 && memory_at(0xB800))
    return {Layout::cga, "CGA 320x200", 0x04, 320, 200, 25, 40, 0, {3, 1, 2, 3}};
  return text_screen();
}

// Planar drawing goes through the graphics controller, bracketed so that the BIOS
// finds the registers as it left them.
void begin_pixels(const Screen& s) {
  if (s.layout != Layout::planar) return;
  pc::outp(0x3C4, 2);  // map mask: all planes
  pc::outp(0x3C5, 0x0F);
  pc::outp(0x3CE, 3);  // data rotate: replace
  pc::outp(0x3CF, 0);
  pc::outp(0x3CE, 5);  // mode: write mode 2 (the CPU byte is a colour)
  pc::outp(0x3CF, 2);
  pc::outp(0x3CE, 8);  // the bit mask is written per pixel from here on
}

void end_pixels(const Screen& s) {
  if (s.layout != Layout::planar) return;
  pc::outp(0x3CE, 5);
  pc::outp(0x3CF, 0);
  pc::outp(0x3CE, 8);
  pc::outp(0x3CF, 0xFF);
}

void plot(const Screen& s, int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  switch (s.layout) {
    case Layout::planar: {
      const auto off = static_cast<uint16_t>(y * (s.width / 8) + x / 8);
      pc::outp(0x3CF, static_cast<uint8_t>(0x80 >> (x & 7)));
      (void)pc::peekb(0xA000, off);  // fill the latches: the other pixels of the byte stay
      pc::pokeb(0xA000, off, colour);
      break;
    }
    case Layout::cga: {
      const auto off = static_cast<uint16_t>((y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 2));
      const int shift = 6 - 2 * (x & 3);
      const auto b =
          static_cast<uint8_t>((pc::peekb(0xB800, off) & ~(3 << shift)) | ((colour & 3) << shift));
      pc::pokeb(0xB800, off, b);
      break;
    }
    case Layout::text: {
      // One character cell per 8 x 8 pixels.
      const auto off = static_cast<uint16_t>(((y / 8) * s.columns + x / 8) * 2);
      pc::pokeb(s.text_seg, off, colour);
      pc::pokeb(s.text_seg, static_cast<uint16_t>(off + 1), 0x0F);
      break;
    }
    case Layout::none:
      break;
  }
}

void line(const Screen& s, int x0, int y0, int x1, int y1, uint8_t colour) {
  const int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
  const int dy = y1 > y0 ? y0 - y1 : y1 - y0, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(s, x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void draw_picture(const Screen& s) {
  const int cell = s.height / s.rows;
  const int top = 3 * cell, bottom = s.height - cell - 2;
  const int left = 2, right = s.width - 3;
  line(s, left, top, right, top, s.colours[0]);
  line(s, right, top, right, bottom, s.colours[0]);
  line(s, right, bottom, left, bottom, s.colours[0]);
  line(s, left, bottom, left, top, s.colours[0]);
  line(s, left, top, right, bottom, s.colours[1]);
  line(s, left, bottom, right, top, s.colours[2]);
}

void draw_dot(const Screen& s, int x, int y) {
  for (int i = -2; i <= 2; ++i) {
    plot(s, x + i, y, s.colours[3]);
    plot(s, x, y + i, s.colours[3]);
  }
}

// The status line: the last text row, padded so that old text goes and nothing scrolls.
// Without a screen, one console line each.
void status(const Screen& s, const char* text) {
  if (s.layout == Layout::none) {
    pc::con_printf("%s\n", text);
    return;
  }
  int10(0x0200, 0, 0, static_cast<uint16_t>((s.rows - 1) << 8));
  pc::con_printf("%-*.*s", s.columns - 1, s.columns - 1, text);
}

}  // namespace

int demo() {
  const uint8_t text_mode = static_cast<uint8_t>(int10(0x0F00) & 0x7F);
  Screen s = graphics_screen();
  if (s.layout == Layout::planar || s.layout == Layout::cga) {
    int10(s.mode);
    if ((int10(0x0F00) & 0x7F) != s.mode) s = text_screen();  // the mode was refused
  }
  if (s.layout == Layout::text) {  // clear the screen: scroll the whole window up
    const auto corner = static_cast<uint16_t>(((s.rows - 1) << 8) | (s.columns - 1));
    int10(0x0600, 0x0700, 0, corner);
  }

  const bool mouse = int33(0).ax != 0;
  int10(0x0200);
  pc::con_printf("map-explorer demo (%s)\n", s.name);
  const bool wide = s.columns >= 80 || s.layout == Layout::none;
  pc::con_puts(wide ? "Click to plot a dot, press keys to see their codes, ESC to leave.\n"
                    : "Click: dot. Keys: codes. ESC: leave.\n");
  begin_pixels(s);
  draw_picture(s);
  end_pixels(s);
  if (mouse) {
    int33(7, 0, 0, static_cast<uint16_t>(s.width - 1));
    int33(8, 0, 0, static_cast<uint16_t>(s.height - 1));
    int33(1);
  }
  status(s, mouse ? "Ready." : "No mouse driver: keys only.");

  char text[80];
  for (;;) {
    if (pc::con_kbhit()) {
      const int c = pc::con_getch();
      if (c == 27) break;
      if (c == 0) {
        const int scan = pc::con_getch();
        std::snprintf(text, sizeof text, "Key: 0 + %d (%02Xh)", scan, scan);
      } else if (c >= 0x20 && c < 0x7F) {
        std::snprintf(text, sizeof text, "Key: '%c' (%d)", c, c);
      } else {
        std::snprintf(text, sizeof text, "Key: %d (%02Xh)", c, c);
      }
      status(s, text);
    }
    if (!mouse) continue;
    const Regs press = int33(5, 0);  // left-button presses since the last call
    if (press.bx == 0) continue;
    const int x = press.cx, y = press.dx;
    int33(2);
    begin_pixels(s);
    draw_dot(s, x, y);
    end_pixels(s);
    int33(1);
    std::snprintf(text, sizeof text, "Dot at %d,%d", x, y);
    status(s, text);
  }

  if (mouse) int33(0);  // also hides the cursor
  int10(text_mode);
  return 0;
}

}  // namespace host
