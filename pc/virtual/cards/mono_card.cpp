/*
 * Emulates a monochrome text card and its Hercules extension in one class, with hercules_ choosing
 * the memory mask, the status bits and the mode bits accepted. Port writes set the mode, the
 * configuration and the 6845 registers, CPU stores reach vram through the header's inline
 * accessors, and render turns that state into pixels without changing it. Call reset first: until
 * then decoded_ is 0 and maps accepts no address.
 */
#include "pc/virtual/cards/mono_card.h"

#include <algorithm>

#include "pc/virtual/bios/rom_font.h"
#include "pc/virtual/cards/retrace.h"
#include "pc/virtual/render/frame.h"
#include "pc/virtual/render/text_render.h"

namespace pcv {

namespace {

constexpr uint32_t kMdaMemory = 0x1000;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 14;
// The largest raster a monochrome monitor is taken to hold; a 6845 programmed for
// more shows its top-left part.
constexpr int kMaxWidth = 2048;
constexpr int kMaxHeight = 1024;

}  // namespace

void MonoCard::reset(bool present, bool hercules) {
  present_ = present;
  hercules_ = present && hercules;
  mode_ = 0;
  config_ = 0;
  crtc.reset();
  vram.fill(0);
  decoded_ = present ? kPageSize : 0;
  // The 0xFFF mask makes the MDA's 4 KB repeat through its 32 KB window, so offset 0x1234 lands on
  // 0x234.
  address_mask_ = hercules_ ? 0xFFFF : kMdaMemory - 1;
}

// The bits follow from the clock alone. At clock 0 the beam is in the picture, giving F8h on the
// MDA and 88h on the Hercules; at clock 2 horizontal retrace gives F1h and 81h.
uint8_t MonoCard::status(uint64_t clock) const {
  uint8_t s = hercules_ ? 0x00 : 0xF0;  // the MDA leaves the top bits undriven
  if (kRetrace.horizontal(clock)) s |= MonoStatus::horizontal_drive;
  if (!kRetrace.blanked(clock)) s |= MonoStatus::video;
  if (hercules_ && !kRetrace.vertical(clock)) s |= MonoStatus::not_vertical_retrace;
  return s;
}

uint8_t MonoCard::port_in(uint16_t port, uint64_t clock) {
  if (port >= 0x3B0 && port <= 0x3B7) return (port & 1) ? crtc.read_data() : 0xFF;
  if (port == static_cast<uint16_t>(MonoPort::status)) return status(clock);
  return 0xFF;  // mode control and configuration are write-only
}

void MonoCard::port_out(uint16_t port, uint8_t v) {
  if (port >= 0x3B0 && port <= 0x3B7) {
    if (port & 1) crtc.write_data(v);
    else crtc.write_index(v);
    return;
  }
  switch (static_cast<MonoPort>(port)) {
    case MonoPort::mode_control:
      // Dropping the graphics and page bits here keeps an MDA in text mode whatever a program
      // writes.
      mode_ = hercules_ ? v : v & (MonoMode::high_resolution | MonoMode::video_enable |
                                   MonoMode::blink);
      break;
    case MonoPort::configuration:
      // On an MDA config_ stays 0, so graphics() and page1_shown() remain false.
      if (!hercules_) break;
      config_ = v & (HercConfig::allow_graphics | HercConfig::enable_page1);
      // maps() tests against decoded_, so it must follow each change of the page bit.
      decoded_ = (config_ & HercConfig::enable_page1) ? 2 * kPageSize : kPageSize;
      break;
    default:
      break;
  }
}

void MonoCard::text_colours(TextScreen& t) const {
  t.mono = true;
  t.palette = kMonoTextPalette;
  t.blink_enabled = (mode_ & MonoMode::blink) != 0;
}

RowSpan MonoCard::render(Frame& out, const RomFonts& fonts, uint32_t frame_count, RowSpan rows) const {
  // Graphics comes before the video-enable test because render_graphics blanks at its own 720 x
  // 348 size, not the text size.
  if (graphics()) {
    render_graphics(out);
    return {0, out.height};
  }
  if (!(mode_ & MonoMode::video_enable)) {
    out.resize_for_monitor(kTextColumns * kCellWidth, kTextRows * kCellHeight);
    return {0, out.height};
  }
  // The 6845 counts character-attribute pairs, hence the doubled start address; the mask keeps a
  // scrolled screen inside the page shown.
  const LinearTextMemory view{vram.data(),
                      page1_shown() ? kPageSize : 0,
                      hercules_ ? kPageSize - 1 : kMdaMemory - 1,
                      2u * crtc.start_address()};
  TextScreen t;
  t.columns = kTextColumns;
  t.rows = kTextRows;
  t.cell_width = kCellWidth;
  t.cell_height = kCellHeight;
  t.ctx = &view;
  t.cell = LinearTextMemory::cell;
  t.palette.fill(kMonoIntense);
  for (int i = 0; i < 8; ++i) t.palette[i] = i == 0 ? kMonoBlack : kMonoNormal;
  t.mono = true;
  t.blink_enabled = (mode_ & MonoMode::blink) != 0;
  t.blink_phase_on = character_blink_on(frame_count);
  // Halving the byte mask gives a cell mask: 0x7FFF becomes 0x3FFF, and 0xFFF becomes 0x7FF.
  t.cursor_index = crtc.cursor_cell(view.mask / 2, kTextColumns * kTextRows);
  t.cursor_start = crtc.cursor_start_line();
  t.cursor_end = crtc.cursor_end_line();
  t.cursor_phase_on = crtc.cursor_shown(frame_count);
  return render_text(t, fonts, out, rows);
}

void MonoCard::render_graphics(Frame& out) const {
  // Sixteen dots per character clock; each character row is max scan line + 1 pixel
  // rows, taken from banks 2000h apart (only two row-address lines reach memory).
  const int chars = crtc.reg(CrtcIndex::horizontal_displayed);
  const int lines = (crtc.reg(CrtcIndex::max_scan_line) & 0x1F) + 1;
  const int rows = crtc.reg(CrtcIndex::vertical_displayed) & 0x7F;
  if (chars == 0 || rows == 0 || !(mode_ & MonoMode::video_enable)) {
    // No raster: a dark screen of the card's usual 720 x 348.
    out.resize_for_monitor(720, 348);
    return;
  }
  const int width = std::min(chars * 16, kMaxWidth);
  const int height = std::min(rows * lines, kMaxHeight);
  out.resize_for_monitor(width, height);
  const uint8_t* page = vram.data() + (page1_shown() ? kPageSize : 0);
  const uint32_t start = 2u * crtc.start_address();
  // Taken from the unclipped character count, so rows stay aligned when the width is cut to
  // kMaxWidth.
  const uint32_t row_bytes = 2u * static_cast<uint32_t>(chars);
  for (int y = 0; y < height; ++y) {
    // With 4 lines per row, y = 5 reads bank 2000h of character row 1; beyond 4 lines the banks
    // repeat.
    const uint32_t bank = 0x2000u * (static_cast<uint32_t>(y % lines) & 3u);
    const uint32_t row = start + row_bytes * static_cast<uint32_t>(y / lines);
    uint32_t* dst = &out.at(0, y);
    for (int xb = 0; xb < width / 8; ++xb) {
      // Wrapping within the 8 KB bank keeps the largest index at 0x7FFF, inside the page.
      const uint8_t bits = page[bank + ((row + static_cast<uint32_t>(xb)) & 0x1FFF)];
      for (int b = 0; b < 8; ++b) *dst++ = (bits & (0x80 >> b)) ? kMonoNormal : kMonoBlack;
    }
  }
}

}  // namespace pcv
