// INT 10h: the dispatcher, the read-mode, palette and information services, and the
// BIOS's view of the adapter and of the current screen.
#include "pc/virtual/bios/video_bios.h"

#include <algorithm>
#include <cstring>

#include "pc/virtual/bios/bios_data.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {

namespace {

// Input status 1 of the CRTC base the data area names (3DAh or 3BAh).
uint16_t status1_port(const Machine& m) {
  const uint16_t base = m.bda_word(bda::crtc_base) == vga_port::crtc_mono ? vga_port::crtc_mono
                                                                          : vga_port::crtc_colour;
  return static_cast<uint16_t>(base + vga_port::status1_offset);
}

// AX=1002h: the sixteen palette registers and the overscan register from a 17-byte
// table, through the attribute controller.
void load_palette(Machine& m, uint16_t seg, uint16_t off) {
  const uint8_t* table = m.resolve(seg, off, 17);
  if (table == nullptr) return;
  uint8_t regs[17];
  std::memcpy(regs, table, sizeof regs);
  m.in(status1_port(m));  // flip-flop to index
  for (int i = 0; i < 16; ++i) {
    m.out(vga_port::attr_address, static_cast<uint8_t>(i));
    m.out(vga_port::attr_address, regs[i]);
  }
  m.out(vga_port::attr_address, static_cast<uint8_t>(AttrIndex::overscan));
  m.out(vga_port::attr_address, regs[16]);
  m.out(vga_port::attr_address, attr_address::palette_source);
}

}  // namespace

Display VideoBios::display(const Machine& m) {
  if (m.ega.present()) {
    if (m.ega.vga()) return m.ega.mono_display() ? Display::vga_mono : Display::vga;
    // The EGA knows its display by its configuration switches, read at power-on.
    const int switches = m.bda(bda::ega_switches) & 0x0F;
    if (switches == 0x09) return Display::ega_enhanced;
    if (switches >= 0x0A) return Display::ega_mono;
    return Display::ega_colour;
  }
  if (m.cga.present()) return Display::cga;
  if (m.mono.present()) return m.mono.hercules() ? Display::hercules : Display::mda;
  return Display::none;
}

VideoBios::Screen VideoBios::screen(const Machine& m) {
  Screen s;
  const VideoMode* row = video_mode(m.bda(bda::video_mode) & 0x7F);
  if (row == nullptr) return s;  // a mode this BIOS never sets: nothing to draw into
  s.layout = row->layout;
  s.segment = row->segment;
  s.columns = m.bda_word(bda::columns);
  s.rows = m.bda(bda::rows_minus_one) + 1;
  // The CGA layouts always take the 8x8 font; a height poked out of range is clamped.
  switch (s.layout) {
    case Layout::cga4:
    case Layout::cga2: s.char_height = 8; break;
    case Layout::none:
    case Layout::text:
    case Layout::planar: s.char_height = std::clamp<int>(m.bda_word(bda::char_height), 1, 32); break;
  }
  if (s.columns == 0) s.layout = Layout::none;
  return s;
}

void VideoBios::int10(Machine& m, pc::Regs& r, pc::SegRegs& s) {
  const Display d = display(m);
  if (d == Display::none) return;
  const bool ega = m.ega.present();
  switch (r.ah()) {
    case 0x00: set_mode(m, r.al()); return;
    case 0x02: set_cursor(m, r.bh(), r.dh(), r.dl()); return;
    case 0x03:
      r.dx = m.bda_word(static_cast<uint16_t>(bda::cursor_position + 2 * (r.bh() & 7)));
      r.cx = m.bda_word(bda::cursor_type);  // CH start line, CL end line
      return;
    case 0x06: scroll_up(m, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl()); return;
    case 0x09:
    case 0x0A: write_chars(m, r.al(), r.bl(), r.cx, r.bh(), r.ah() == 0x09); return;
    case 0x0E: teletype(m, r.al(), r.bl()); return;
    case 0x0F:
      r.al() = static_cast<uint8_t>(
          m.bda(bda::video_mode) | (ega ? m.bda(bda::ega_info) & bda::ega_info_bits::no_clear : 0));
      r.ah() = static_cast<uint8_t>(m.bda_word(bda::columns));
      r.bh() = m.bda(bda::active_page);
      return;
    case 0x10:
      if (ega && r.al() == 0x02) load_palette(m, s.es, r.dx);
      return;
    case 0x12:
      if (ega && r.bl() == 0x10) {
        const uint8_t switches = m.bda(bda::ega_switches);
        r.bh() = m.bda_word(bda::crtc_base) == vga_port::crtc_mono ? 1 : 0;
        r.bl() = static_cast<uint8_t>((m.bda(bda::ega_info) & bda::ega_info_bits::memory) >>
                                      bda::ega_info_bits::memory_shift);
        r.ch() = static_cast<uint8_t>(switches >> 4);
        r.cl() = static_cast<uint8_t>(switches & 0x0F);
      }
      return;
    case 0x1A:
      if (m.ega.vga() && r.al() == 0x00) {
        r.al() = 0x1A;
        r.bl() = d == Display::vga_mono ? 0x07 : 0x08;  // analog mono / colour, active
        r.bh() = 0x00;                                  // no second display
      }
      return;
    default: return;
  }
}

}  // namespace pcv
