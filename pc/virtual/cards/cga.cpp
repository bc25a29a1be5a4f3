/*
 * Keeps the adapter's registers and memory and turns them into a picture on demand. Port writes
 * only store mode and colour bits or go on to the 6845; no pixel is produced until render reads
 * that state together with the video memory. Render picks graphics or text from the mode bits, and
 * text goes through the shared text renderer, which is handed a view of the memory.
 */
#include "pc/virtual/cards/cga.h"

#include "pc/virtual/bios/rom_font.h"
#include "pc/virtual/cards/retrace.h"
#include "pc/virtual/render/frame.h"
#include "pc/virtual/render/text_render.h"

namespace pcv {

namespace {

constexpr int kRows = 25;
constexpr int kCell = 8;
constexpr int kHeight = 200;
constexpr uint32_t kBank = 0x2000;
constexpr uint32_t kRowBytes = 80;

// Colours 1-3 of the 320-dot palettes, before the intensity bit.
constexpr std::array<uint8_t, 3> kPalette0{2, 4, 6};   // green, red, brown
constexpr std::array<uint8_t, 3> kPalette1{3, 5, 7};   // cyan, magenta, white
constexpr std::array<uint8_t, 3> kPaletteBw{3, 4, 7};  // cyan, red, white

}  // namespace

void Cga::reset(bool present) {
  present_ = present;
  mode_ = 0;
  colour_ = 0;
  crtc.reset();
  vram.fill(0);
  // Twice the memory size makes maps accept the mirror as well; zero makes its unsigned compare
  // fail for every address, so an absent card decodes nothing.
  decoded_ = present ? 2 * kMemory : 0;
}

uint8_t Cga::port_in(uint16_t port, uint64_t clock) {
  if (port >= 0x3D0 && port <= 0x3D7) return (port & 1) ? crtc.read_data() : 0xFF;
  if (port == static_cast<uint16_t>(CgaPort::status)) {
    uint8_t s = 0xF0;  // undriven bits; the light pen bits stay clear
    if (kRetrace.blanked(clock)) s |= CgaStatus::display_blanked;
    if (kRetrace.vertical(clock)) s |= CgaStatus::vertical_retrace;
    return s;
  }
  return 0xFF;  // mode control and colour select are write-only
}

void Cga::port_out(uint16_t port, uint8_t v) {
  if (port >= 0x3D0 && port <= 0x3D7) {
    if (port & 1) crtc.write_data(v);
    else crtc.write_index(v);
    return;
  }
  switch (static_cast<CgaPort>(port)) {
    case CgaPort::mode_control:
      mode_ = v & 0x3F;
      break;
    case CgaPort::colour_select:
      colour_ = v & 0x3F;
      break;
    default:
      break;
  }
}

// Render sets the same palette and blink rule for itself, so a change here belongs there too.
void Cga::text_colours(TextScreen& t) const {
  t.mono = false;
  t.palette = kIrgbPalette;
  t.blink_enabled = (mode_ & CgaMode::blink) != 0;
}

RowSpan Cga::render(Frame& out, const RomFonts& fonts, uint32_t frame_count, RowSpan rows) const {
  // Graphics ignores the requested rows: the whole picture is redrawn and its full height
  // reported.
  if (mode_ & CgaMode::graphics) {
    render_graphics(out);
    return {0, out.height};
  }
  const int columns = (mode_ & CgaMode::text80) ? 80 : 40;
  if (!(mode_ & CgaMode::video_enable)) {
    out.resize_for_monitor(columns * kCell, kHeight);
    return {0, out.height};
  }
  // The 6845 start address counts two-byte cells, hence the doubling to a byte offset.
  const LinearTextMemory view{vram.data(), 0, kMemory - 1, 2u * crtc.start_address()};
  TextScreen t;
  t.columns = columns;
  t.rows = kRows;
  t.cell_width = kCell;
  t.cell_height = kCell;
  t.ctx = &view;
  t.cell = LinearTextMemory::cell;
  t.palette = kIrgbPalette;
  t.blink_enabled = (mode_ & CgaMode::blink) != 0;
  t.blink_phase_on = character_blink_on(frame_count);
  t.cursor_index = crtc.cursor_cell(kMemory / 2 - 1, columns * kRows);
  t.cursor_start = crtc.cursor_start_line();
  t.cursor_end = crtc.cursor_end_line();
  t.cursor_phase_on = crtc.cursor_shown(frame_count);
  return render_text(t, fonts, out, rows);
}

void Cga::render_graphics(Frame& out) const {
  const bool hires = (mode_ & CgaMode::hires) != 0;
  const int width = hires ? 640 : 320;
  out.resize_for_monitor(width, kHeight);
  if (!(mode_ & CgaMode::video_enable)) return;

  // Pixel value to colour: 640 dots are black or the selected foreground; 320 dots
  // are the selected background or one of the three palette colours.
  std::array<uint32_t, 4> colours{};
  const uint8_t selected = colour_ & CgaColour::colour;
  if (hires) {
    // Entries 2 and 3 stay zero and are never reached, since the one-bit mask below yields only 0
    // or 1.
    colours = {kIrgbPalette[0], kIrgbPalette[selected]};
  } else {
    const std::array<uint8_t, 3>& set = (mode_ & CgaMode::black_white) ? kPaletteBw
                                        : (colour_ & CgaColour::palette1) ? kPalette1
                                                                          : kPalette0;
    // Palette entries are all below 8, so the OR adds 8: colour select 30h gives colours 11, 13
    // and 15. The background keeps its own four bits.
    const uint8_t intensity = (colour_ & CgaColour::bright) ? 8 : 0;
    colours[0] = kIrgbPalette[selected];
    for (int i = 0; i < 3; ++i) colours[i + 1] = kIrgbPalette[set[i] | intensity];
  }

  const int bits = hires ? 1 : 2;
  const int per_byte = 8 / bits;
  const uint8_t mask = static_cast<uint8_t>((1 << bits) - 1);
  const uint32_t start = 2u * crtc.start_address();
  for (int y = 0; y < kHeight; ++y) {
    const uint32_t bank = kBank * static_cast<uint32_t>(y & 1);
    const uint32_t row = start + kRowBytes * static_cast<uint32_t>(y >> 1);
    uint32_t* dst = &out.at(0, y);
    for (uint32_t xb = 0; xb < kRowBytes; ++xb) {
      const uint8_t byte = vram[bank + ((row + xb) & (kBank - 1))];
      // The leftmost dot sits in the highest bits: 1Bh in four colours gives 0, 1, 2, 3.
      for (int p = per_byte - 1; p >= 0; --p) *dst++ = colours[(byte >> (p * bits)) & mask];
    }
  }
}

}  // namespace pcv
