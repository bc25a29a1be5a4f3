// The video BIOS (INT 10h). It drives the adapters through the machine's own port and
// memory paths, as a program would, and keeps its state where the real firmware keeps
// it: in the BIOS data area (pc/virtual/bios/bios_data.h).
//
// Services: 00h set mode, 02h/03h cursor, 06h scroll up, 09h/0Ah write character,
// 0Eh teletype, 0Fh read mode, 1002h load the EGA palette, 12h BL=10h EGA information,
// 1A00h display combination. Anything else, and any of these on an adapter that lacks
// it, leaves the registers as they were.
#pragma once

#include <cstdint>

#include "pc/pc_types.h"
#include "pc/virtual/bios/video_modes.h"
#include "pc/virtual/machine/config.h"

namespace pcv {

class Machine;

class VideoBios {
 public:
  // Power-on: the BIOS data area and the adapter's start-up text mode (3 on colour
  // adapters, 7 on monochrome ones), as after boot.
  void power_on(Machine& m);
  // INT 10h with the registers in r (updated in place).
  void int10(Machine& m, pc::Regs& r, pc::SegRegs& s);

  // BEL characters the teletype was given (there is no speaker to sound them).
  uint32_t bells() const { return bells_; }

  // The display the BIOS finds, as the firmware finds it: from the cards, and on the
  // EGA from its configuration switches in the BIOS data area. After power-on it is
  // the adapter's row's.
  static Display display(const Machine& m);

  // The current screen, from the BIOS data area.
  struct Screen {
    Layout layout = Layout::none;
    uint16_t segment = 0;
    int columns = 0;      // character columns; bytes per scan line in planar modes
    int rows = 0;         // character rows
    int char_height = 8;  // scan lines per character row in graphics modes
  };

 private:
  static Screen screen(const Machine& m);

  // video_bios_modes.cpp
  static bool mode_available(Display d, uint8_t mode);
  void set_mode(Machine& m, uint8_t al);

  // video_bios_text.cpp
  static void set_cursor(Machine& m, uint8_t page, uint8_t row, uint8_t col);
  static void scroll_up(Machine& m, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                        uint8_t bottom, uint8_t right);
  static void write_chars(Machine& m, uint8_t ch, uint8_t attr, uint16_t count, uint8_t page,
                          bool with_attr);
  static void draw_glyph(Machine& m, const Screen& s, int row, int col, uint8_t c, uint8_t colour);
  void teletype(Machine& m, uint8_t ch, uint8_t colour);

  uint32_t bells_ = 0;
};

}  // namespace pcv
