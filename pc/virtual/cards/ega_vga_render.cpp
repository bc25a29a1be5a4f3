// The EGA/VGA screen as the monitor shows it: the CRTC's address generator walks the
// planes, the attribute controller turns four plane bits into a palette value, and the
// DAC (VGA) or the display's own decoding (EGA) turns that into a colour.
#include <algorithm>

#include "pc/virtual/cards/ega_vga.h"
#include "pc/virtual/cards/mono_card.h"
#include "pc/virtual/render/text_render.h"

namespace pcv {

namespace {

// Bit i of a byte moved to bit 4i: eight pixels of one plane as eight nibbles, the
// leftmost pixel (bit 7) in the top nibble.
constexpr std::array<uint32_t, 256> kSpread = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i)
      if (b & (1u << i)) t[b] |= 1u << (4 * i);
  return t;
}();

constexpr uint8_t six_to_eight(uint8_t v) {
  return static_cast<uint8_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4));
}

// A monochrome monitor's phosphor at a brightness from 0 to 255: from black up to the
// normal green at 0xAA, then on up to the intense green, the shades the monochrome
// cards show.
uint32_t mono_shade(uint8_t level) {
  auto mix = [](uint32_t from, uint32_t to, int num, int den) {
    uint32_t c = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>((from >> shift) & 0xFF);
      const int b = static_cast<int>((to >> shift) & 0xFF);
      c |= static_cast<uint32_t>(a + (b - a) * num / den) << shift;
    }
    return c;
  };
  if (level <= 0xAA) return mix(kMonoBlack, kMonoNormal, level, 0xAA);
  return mix(kMonoNormal, kMonoIntense, level - 0xAA, 0xFF - 0xAA);
}

}  // namespace

// The colour the monitor shows for an attribute controller output (a palette value, or
// the overscan register when `overscan`).
uint32_t EgaVga::display_colour(uint8_t v, bool overscan) const {
  if (vga_) {
    uint8_t index = v;
    if (!overscan) {
      const uint8_t select = attr(AttrIndex::color_select);
      const bool p54 = (attr(AttrIndex::mode_control) & attr_mode::p54_select) != 0;
      index = static_cast<uint8_t>((p54 ? (v & 0x0F) | ((select & 0x03) << 4) : (v & 0x3F)) |
                                   ((select & 0x0C) << 4));
    }
    const DacEntry& e = dac_[index & pel_mask_];
    if (mono_display_) {
      // A monochrome analog monitor shows the green-weighted sum of the three guns.
      const int grey = (30 * e.r + 59 * e.g + 11 * e.b + 50) / 100;
      return mono_shade(six_to_eight(static_cast<uint8_t>(grey)));
    }
    return rgb(six_to_eight(e.r), six_to_eight(e.g), six_to_eight(e.b));
  }
  if (mono_display_) {
    // Bit 3 is the video signal, bit 4 the intensity; intensity alone shows black.
    if (!(v & 0x08)) return kMonoBlack;
    return (v & 0x10) ? kMonoIntense : kMonoNormal;
  }
  if (enhanced_display_ && (misc_ & misc_output::vsync_negative)) {
    // 350-line display: six bits rgbRGB, each gun at 0, 1/3, 2/3 or full.
    auto gun = [v](int primary, int secondary) {
      return static_cast<uint8_t>(((v >> primary) & 1) * 0xAA + ((v >> secondary) & 1) * 0x55);
    };
    return rgb(gun(2, 5), gun(1, 4), gun(0, 3));
  }
  // 200-line colour display: IRGB with bit 4 as intensity; dark yellow shows brown.
  const uint8_t i = (v & 0x10) ? 0x55 : 0x00;
  const uint8_t r = static_cast<uint8_t>(((v >> 2) & 1) * 0xAA + i);
  uint8_t g = static_cast<uint8_t>(((v >> 1) & 1) * 0xAA + i);
  const uint8_t b = static_cast<uint8_t>((v & 1) * 0xAA + i);
  if ((v & 0x17) == 0x06) g = 0x55;
  return rgb(r, g, b);
}

int EgaVga::displayed_lines() const {
  const uint8_t overflow = crtc(EgaCrtcIndex::overflow);
  int end = crtc(EgaCrtcIndex::vertical_display_end);
  if (overflow & crtc_overflow::vertical_display_end8) end |= 0x100;
  if (vga_ && (overflow & crtc_overflow::vertical_display_end9)) end |= 0x200;
  int lines = end + 1;
  if (crtc(EgaCrtcIndex::mode_control) & crtc_mode::vertical_by_two) lines *= 2;
  if (vga_ && (crtc(EgaCrtcIndex::max_scan_line) & crtc_max_scan::double_scan)) lines /= 2;
  return lines;
}

// The plane offset the CRTC fetches for memory address counter `ma` on scan line
// `row_scan` of a character row.
uint32_t EgaVga::plane_address(uint16_t ma, int row_scan) const {
  const uint8_t mode = crtc(EgaCrtcIndex::mode_control);
  uint32_t a = ma;
  if (!(mode & crtc_mode::byte_mode)) {
    const int wrap = (mode & crtc_mode::address_wrap) ? 15 : 13;
    a = ((a << 1) | ((a >> wrap) & 1)) & (kPlaneSize - 1);
  }
  const auto rs = static_cast<uint32_t>(row_scan);
  if (!(mode & crtc_mode::no_ma13_substitution)) a = (a & ~0x2000u) | ((rs & 1) << 13);
  if (!(mode & crtc_mode::no_ma14_substitution)) a = (a & ~0x4000u) | ((rs & 2) << 13);
  return a;
}

uint16_t EgaVga::start_address() const {
  return static_cast<uint16_t>((crtc(EgaCrtcIndex::start_address_high) << 8) |
                               crtc(EgaCrtcIndex::start_address_low));
}

void EgaVga::dump(std::vector<uint8_t>& out) const {
  for (int p = 0; p < 4; ++p)
    for (uint32_t off = 0; off < kPlaneSize; ++off) out.push_back(plane(p, off));
}

void EgaVga::text_colours(TextScreen& t) const {
  t.mono = mono_display_;
  if (mono_display_) {
    t.palette = kMonoTextPalette;
  } else if (vga_) {
    for (int i = 0; i < 16; ++i) {
      const DacEntry e = dac(palette(i));
      const auto c = [](uint8_t v) { return static_cast<uint8_t>((v & 0x3F) * 255 / 63); };
      t.palette[i] = rgb(c(e.r), c(e.g), c(e.b));
    }
  } else {
    for (int i = 0; i < 16; ++i) {
      const uint8_t v = palette(i);  // rgbRGB: primaries 2/3, secondaries 1/3
      const auto c = [v](int primary, int secondary) {
        return static_cast<uint8_t>(((v >> primary) & 1) * 0xAA + ((v >> secondary) & 1) * 0x55);
      };
      t.palette[i] = rgb(c(2, 5), c(1, 4), c(0, 3));
    }
  }
  t.blink_enabled = (attr(AttrIndex::mode_control) & attr_mode::blink) != 0;
}

RowSpan EgaVga::render(Frame& out, const RomFonts& fonts, uint32_t frame_count, RowSpan rows) const {
  std::array<uint32_t, 16> colours{};
  const uint8_t planes_shown = attr(AttrIndex::color_plane_enable) & 0x0F;
  for (int i = 0; i < 16; ++i) colours[i] = display_colour(palette(i & planes_shown), false);

  RowSpan drawn{0, INT_MAX};
  if (attr(AttrIndex::mode_control) & attr_mode::graphics) render_graphics(out, colours);
  else drawn = render_text_mode(out, fonts, colours, frame_count, rows);

  // With the palette in the CPU's hands the monitor sees the overscan colour; with
  // the sequencer stopped or the screen switched off it sees nothing.
  const bool stopped = seq(SeqIndex::reset) != seq_reset::running ||
                       (vga_ && (seq(SeqIndex::clocking_mode) & seq_clocking::screen_off));
  const bool blank = stopped || !(attr_index_ & attr_address::palette_source);
  if (stopped) std::fill(out.pixels.begin(), out.pixels.end(), rgb(0, 0, 0));
  else if (blank)
    std::fill(out.pixels.begin(), out.pixels.end(),
              display_colour(attr(AttrIndex::overscan), true));
  if (blank) {
    out.blinking = {0, 0};
    drawn = {0, INT_MAX};
  }

  if (out.width > 0) out.pixel_aspect = (4.0 / 3.0) * out.height / out.width;
  return {drawn.top, std::min(drawn.bottom, out.height)};
}

void EgaVga::render_graphics(Frame& out, const std::array<uint32_t, 16>& colours) const {
  const int columns = crtc(EgaCrtcIndex::horizontal_display_end) + 1;
  const int row_lines = (crtc(EgaCrtcIndex::max_scan_line) & crtc_max_scan::lines) + 1;
  // Scan lines of a character row repeat the same bytes unless the row scan counter
  // replaces address bits (the CGA-compatible interleaved banks).
  const uint8_t mode = crtc(EgaCrtcIndex::mode_control);
  int repeat = row_lines;
  if (!(mode & crtc_mode::no_ma13_substitution)) repeat = 1;
  else if (!(mode & crtc_mode::no_ma14_substitution)) repeat = row_lines % 2 == 0 ? 2 : 1;
  const int height = std::max(1, displayed_lines() / repeat);
  const int width = columns * 8;
  out.resize(width, height);

  const auto stride = static_cast<uint16_t>(2 * crtc(EgaCrtcIndex::offset));
  const uint16_t start = start_address();
  const bool interleave = (gc(GcIndex::mode) & gc_mode::shift_interleave) != 0;
  for (int y = 0; y < height; ++y) {
    const int scan = y * repeat;
    const auto row_ma =
        static_cast<uint16_t>(start + static_cast<uint32_t>(scan / row_lines) * stride);
    uint32_t* dst = &out.pixels[static_cast<size_t>(y) * width];
    for (int c = 0; c < columns; ++c) {
      const uint32_t q =
          planes_[plane_address(static_cast<uint16_t>(row_ma + c), scan % row_lines)];
      const auto p0 = static_cast<uint8_t>(q), p1 = static_cast<uint8_t>(q >> 8);
      const auto p2 = static_cast<uint8_t>(q >> 16), p3 = static_cast<uint8_t>(q >> 24);
      if (interleave) {
        // Two-bit pixels: four from plane 0 (with plane 2 above), then four from plane 1
        // (with plane 3).
        for (int j = 0; j < 4; ++j) {
          const int shift = 6 - 2 * j;
          dst[j] = colours[((p0 >> shift) & 3) | (((p2 >> shift) & 3) << 2)];
          dst[4 + j] = colours[((p1 >> shift) & 3) | (((p3 >> shift) & 3) << 2)];
        }
      } else {
        const uint32_t nibbles =
            kSpread[p0] | (kSpread[p1] << 1) | (kSpread[p2] << 2) | (kSpread[p3] << 3);
        for (int j = 0; j < 8; ++j) dst[j] = colours[(nibbles >> (28 - 4 * j)) & 0x0F];
      }
      dst += 8;
    }
  }
}

namespace {
struct TextCells {
  const EgaVga* card;
  uint16_t start, stride;
  int columns;
};
}  // namespace

uint16_t EgaVga::text_cell(const void* ctx, int index) {
  const auto& t = *static_cast<const TextCells*>(ctx);
  const auto row = static_cast<uint32_t>(index / t.columns);
  const auto col = static_cast<uint32_t>(index % t.columns);
  const auto ma = static_cast<uint16_t>(t.start + row * t.stride + col);
  const uint32_t a = t.card->plane_address(ma, 0);
  return static_cast<uint16_t>(t.card->plane(0, a) | (t.card->plane(1, a) << 8));
}

RowSpan EgaVga::render_text_mode(Frame& out, const RomFonts& fonts,
                                 const std::array<uint32_t, 16>& colours,
                                 uint32_t frame_count, RowSpan rows) const {
  TextScreen t;
  t.columns = crtc(EgaCrtcIndex::horizontal_display_end) + 1;
  t.cell_height = (crtc(EgaCrtcIndex::max_scan_line) & crtc_max_scan::lines) + 1;
  t.rows = std::max(1, displayed_lines() / t.cell_height);
  t.cell_width = (seq(SeqIndex::clocking_mode) & seq_clocking::eight_dot) ? 8 : 9;
  const TextCells cells{this, start_address(), static_cast<uint16_t>(2 * crtc(EgaCrtcIndex::offset)),
                        t.columns};
  t.ctx = &cells;
  t.cell = &EgaVga::text_cell;
  t.palette = colours;
  const uint8_t mode = attr(AttrIndex::mode_control);
  t.mono = (mode & attr_mode::mono_emulation) != 0;
  t.blink_enabled = (mode & attr_mode::blink) != 0;
  t.blink_phase_on = (frame_count / kTextBlinkFrames) % 2 == 0;
  t.cursor_phase_on = (frame_count / kCursorBlinkFrames) % 2 == 0;

  const uint8_t cursor_start = crtc(EgaCrtcIndex::cursor_start);
  const uint8_t cursor_end = crtc(EgaCrtcIndex::cursor_end);
  t.cursor_start = cursor_start & crtc_cursor::line;
  t.cursor_end = cursor_end & crtc_cursor::line;
  t.cursor_index = -1;
  if (!(cursor_start & crtc_cursor::off)) {
    const auto location = static_cast<uint16_t>((crtc(EgaCrtcIndex::cursor_location_high) << 8) |
                                                crtc(EgaCrtcIndex::cursor_location_low));
    const auto rel = static_cast<uint16_t>(location - cells.start);
    const int row = cells.stride ? rel / cells.stride : 0;
    const int col = (cells.stride ? rel % cells.stride : rel) +
                    ((cursor_end & crtc_cursor::skew) >> crtc_cursor::skew_shift);
    if (row < t.rows && col < t.columns) t.cursor_index = row * t.columns + col;
  }

  return render_text(t, fonts, out, rows);
}

}  // namespace pcv
