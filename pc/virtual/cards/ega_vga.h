// The EGA and the VGA: four 64 KB planes behind the sequencer and the graphics
// controller, the attribute controller and (VGA) the DAC, with the CRTC and input
// status at 3B4h/3BAh or 3D4h/3DAh as the miscellaneous output register selects.
//
// The planes are packed: plane p of offset o is byte p of planes_[o], so that the
// latches, set/reset, the logical function, the bit mask and the map mask each work on
// all four planes with one 32-bit operation.
//
// Drawing code writes the sequencer and graphics controller several times per pixel
// (set-up, bit mask, clean-up), so a write to them is a plain store of the register and
// of its bits in one word of what the CPU path is derived from. What the CPU path needs
// from them (plane enables, read plane, write pipeline, expanded masks) is derived at
// the next memory access, and only when that word differs from the one it was last
// derived from: a set-up and clean-up around every pixel leave it as the previous
// pixel had it. The bit mask is spread to the four planes when it is written. The
// memory window is derived when its registers are written, since the machine decodes
// addresses by it. The derivation is inlined into the access: a call there would make
// the compiler forget what it knows of the machine for the rest of the pixel.
//
// Readability follows the cards: the EGA's sequencer, graphics controller, attribute
// controller and miscellaneous output registers are write-only (reads float to FFh) and
// it has no DAC; the VGA reads them all back. The CRTC reads back on both.
//
// The display blanks to the overscan colour while attribute index bit 5 (palette
// address source) is clear, as on the cards: whoever programs the attribute controller
// ends by writing an index with bit 5 set.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/virtual/bios/rom_font.h"
#include "pc/virtual/render/frame.h"

namespace pcv {

// Port numbers. The CRTC and input status 1 sit at the mono or the colour base.
namespace vga_port {
inline constexpr uint16_t attr_address = 0x3C0;    // index / data write (flip-flop); VGA: index read
inline constexpr uint16_t attr_data_read = 0x3C1;  // VGA
inline constexpr uint16_t misc_write = 0x3C2;      // write: misc output; read: input status 0
inline constexpr uint16_t seq_index = 0x3C4;
inline constexpr uint16_t seq_data = 0x3C5;
inline constexpr uint16_t pel_mask = 0x3C6;       // VGA DAC
inline constexpr uint16_t dac_read_index = 0x3C7;  // write: read index; read: DAC state
inline constexpr uint16_t dac_write_index = 0x3C8;
inline constexpr uint16_t dac_data = 0x3C9;
inline constexpr uint16_t feature_read = 0x3CA;  // VGA
inline constexpr uint16_t misc_read = 0x3CC;     // VGA
inline constexpr uint16_t gc_index = 0x3CE;
inline constexpr uint16_t gc_data = 0x3CF;
inline constexpr uint16_t crtc_mono = 0x3B4;   // index; data at +1, input status 1 at +6
inline constexpr uint16_t crtc_colour = 0x3D4;
inline constexpr uint16_t crtc_data_offset = 1;
inline constexpr uint16_t status1_offset = 6;  // read: input status 1; write: feature control
}  // namespace vga_port

enum class SeqIndex : uint8_t {
  reset = 0,
  clocking_mode = 1,
  map_mask = 2,
  char_map_select = 3,
  memory_mode = 4,
};

enum class GcIndex : uint8_t {
  set_reset = 0,
  enable_set_reset = 1,
  color_compare = 2,
  data_rotate = 3,
  read_map_select = 4,
  mode = 5,
  misc = 6,
  color_dont_care = 7,
  bit_mask = 8,
};

enum class AttrIndex : uint8_t {
  palette0 = 0x00,  // palette registers 00h-0Fh
  mode_control = 0x10,
  overscan = 0x11,
  color_plane_enable = 0x12,
  horizontal_pel_panning = 0x13,
  color_select = 0x14,  // VGA
};

// The EGA/VGA CRT controller (the 6845's CrtcIndex names the older chip's registers).
enum class EgaCrtcIndex : uint8_t {
  horizontal_total = 0x00,
  horizontal_display_end = 0x01,
  start_horizontal_blanking = 0x02,
  end_horizontal_blanking = 0x03,
  start_horizontal_retrace = 0x04,
  end_horizontal_retrace = 0x05,
  vertical_total = 0x06,
  overflow = 0x07,
  preset_row_scan = 0x08,
  max_scan_line = 0x09,
  cursor_start = 0x0A,
  cursor_end = 0x0B,
  start_address_high = 0x0C,
  start_address_low = 0x0D,
  cursor_location_high = 0x0E,
  cursor_location_low = 0x0F,
  vertical_retrace_start = 0x10,
  vertical_retrace_end = 0x11,
  vertical_display_end = 0x12,
  offset = 0x13,
  underline_location = 0x14,
  start_vertical_blanking = 0x15,
  end_vertical_blanking = 0x16,
  mode_control = 0x17,
  line_compare = 0x18,
};

// Bits of the registers, by register.
namespace misc_output {
inline constexpr uint8_t io_select_colour = 0x01;  // CRTC and status at 3Dxh, else 3Bxh
inline constexpr uint8_t ram_enable = 0x02;        // the CPU reaches video memory
inline constexpr uint8_t clock_select = 0x0C;
inline constexpr int clock_select_shift = 2;
inline constexpr uint8_t vsync_negative = 0x80;  // EGA: 350-line sync for an enhanced display
}  // namespace misc_output
namespace input_status0 {
inline constexpr uint8_t switch_sense = 0x10;  // EGA: the switch the clock select names
}
namespace input_status1 {
inline constexpr uint8_t display_disabled = 0x01;  // horizontal or vertical retrace
inline constexpr uint8_t vertical_retrace = 0x08;
}  // namespace input_status1
namespace seq_reset {
inline constexpr uint8_t running = 0x03;  // both reset bits high
}
namespace seq_clocking {
inline constexpr uint8_t eight_dot = 0x01;      // character clock of 8 dots, else 9
inline constexpr uint8_t half_dot_clock = 0x08;  // pixels twice as wide on the monitor
inline constexpr uint8_t screen_off = 0x20;     // VGA
}  // namespace seq_clocking
namespace seq_memory_mode {
inline constexpr uint8_t extended_memory = 0x02;
inline constexpr uint8_t odd_even_disable = 0x04;  // clear: even addresses to planes 0/2, odd to 1/3
}  // namespace seq_memory_mode
namespace gc_data_rotate {
inline constexpr uint8_t count = 0x07;
inline constexpr uint8_t function = 0x18;  // 0 replace, 1 AND, 2 OR, 3 XOR
inline constexpr int function_shift = 3;
}  // namespace gc_data_rotate
namespace gc_mode {
inline constexpr uint8_t write_mode = 0x03;
inline constexpr uint8_t read_compare = 0x08;      // read mode 1
inline constexpr uint8_t odd_even = 0x10;          // reads take the plane from address bit 0
inline constexpr uint8_t shift_interleave = 0x20;  // 2-bit pixels from plane pairs (CGA modes)
}  // namespace gc_mode
namespace gc_misc {
inline constexpr uint8_t graphics = 0x01;
inline constexpr uint8_t chain_odd_even = 0x02;  // plane offset = address with bit 0 cleared
inline constexpr uint8_t memory_map = 0x0C;      // A0000 128K, A0000 64K, B0000 32K, B8000 32K
inline constexpr int memory_map_shift = 2;
}  // namespace gc_misc
namespace attr_address {
inline constexpr uint8_t index = 0x1F;
inline constexpr uint8_t palette_source = 0x20;  // set: the palette drives the display
}  // namespace attr_address
namespace attr_mode {
inline constexpr uint8_t graphics = 0x01;
inline constexpr uint8_t mono_emulation = 0x02;  // monochrome attributes (underline)
inline constexpr uint8_t blink = 0x08;           // attribute bit 7 blinks, else bright background
inline constexpr uint8_t p54_select = 0x80;      // VGA: DAC index bits 4-5 from colour select
}  // namespace attr_mode
namespace crtc_overflow {
inline constexpr uint8_t vertical_display_end8 = 0x02;
inline constexpr uint8_t vertical_display_end9 = 0x40;  // VGA
}  // namespace crtc_overflow
namespace crtc_max_scan {
inline constexpr uint8_t lines = 0x1F;        // scan lines per character row, minus one
inline constexpr uint8_t double_scan = 0x80;  // VGA
}  // namespace crtc_max_scan
namespace crtc_cursor {
inline constexpr uint8_t line = 0x1F;
inline constexpr uint8_t off = 0x20;  // in cursor start
inline constexpr uint8_t skew = 0x60;  // in cursor end: characters to the right
inline constexpr int skew_shift = 5;
}  // namespace crtc_cursor
namespace crtc_mode {
inline constexpr uint8_t no_ma13_substitution = 0x01;  // clear: row scan bit 0 drives address bit 13
inline constexpr uint8_t no_ma14_substitution = 0x02;  // clear: row scan bit 1 drives address bit 14
inline constexpr uint8_t vertical_by_two = 0x04;       // vertical counts in pairs of scan lines
inline constexpr uint8_t address_wrap = 0x20;          // word mode: bit 15 (else 13) to bit 0
inline constexpr uint8_t byte_mode = 0x40;             // else word mode
}  // namespace crtc_mode

struct TextScreen;

// The byte repeated in all four planes, and a 4-bit plane set spread to bytes.
constexpr uint32_t all_planes(uint8_t b) { return b * 0x01010101u; }
inline constexpr std::array<uint32_t, 16> kSpreadPlanes = [] {
  std::array<uint32_t, 16> t{};
  for (uint32_t n = 0; n < 16; ++n)
    for (uint32_t p = 0; p < 4; ++p)
      if (n & (1u << p)) t[n] |= 0xFFu << (8 * p);
  return t;
}();
constexpr uint32_t spread_planes(uint8_t nibble) { return kSpreadPlanes[nibble & 0x0F]; }

class EgaVga {
 public:
  static constexpr const char* kName = "ega";
  static constexpr uint32_t kPlaneSize = 0x10000;
  static constexpr int kSeqRegisters = 5;
  static constexpr int kGcRegisters = 9;
  static constexpr int kAttrRegisters = 0x15;  // the EGA stops at 13h
  static constexpr int kCrtcRegisters = 0x19;
  static constexpr int kDacEntries = 256;

  // Text blinking, in frames shown.
  static constexpr uint32_t kCursorBlinkFrames = 8;  // cursor on for 8, off for 8
  static constexpr uint32_t kTextBlinkFrames = 16;   // blinking characters likewise

  // Power-on state: planes and latches clear, memory sequential (no odd/even) in the
  // 128K window at A0000, write mode 0, replace, all planes, full bit mask, identity
  // palette, the CRTC at the display's base; the DAC (VGA) with the 64 rgbRGB colours.
  // `enhanced_display` tells a colour EGA's 350-line display from a 200-line one.
  void reset(bool present, bool vga, bool mono_display, bool enhanced_display = false);
  bool present() const { return present_; }
  bool vga() const { return vga_; }
  bool mono_display() const { return mono_display_; }
  bool enhanced_display() const { return enhanced_display_; }
  // CRTC and input status at 3B4h/3BAh (miscellaneous output bit 0 clear).
  bool mono_io() const { return (misc_ & misc_output::io_select_colour) == 0; }
  uint16_t crtc_port() const { return crtc_port_; }
  // The EGA's configuration switches (1 = open), as read back through input status 0
  // bit 4 with the clock select naming switch 1 to 4: 7 for a colour display, 9 for an
  // enhanced one, 11 for a monochrome one.
  uint8_t switch_setting() const;

  // Ports; `clock` is the machine's I/O clock, already advanced for a status read.
  // An absent card reads FFh; the machine sends writes only to a present one.
  uint8_t port_in(uint16_t port, uint64_t clock);
  [[gnu::always_inline]] void port_out(uint16_t port, uint8_t v);

  // CPU memory: the window the graphics controller's memory map selects.
  bool maps(uint32_t phys) const { return phys - window_base_ < window_size_; }
  [[gnu::always_inline]] uint8_t mem_read(uint32_t phys);
  // Inlined into the machine's memory dispatch: the plotting loop's inner step.
  [[gnu::always_inline]] void mem_write(uint32_t phys, uint8_t v);
  // n writes of the same byte from phys on (a string store), all inside the window.
  // No write reads memory, so the latches and the pipeline's result stay the same
  // across the run: it is computed once.
  void fill(uint32_t phys, uint8_t v, uint32_t n);

  // Direct access for the BIOS, the renderer and tests (no pipeline, no latches).
  uint8_t plane(int p, uint32_t off) const {
    return static_cast<uint8_t>(planes_[off & (kPlaneSize - 1)] >> (8 * (p & 3)));
  }
  void set_plane(int p, uint32_t off, uint8_t v);
  uint32_t latches() const { return latch_; }  // plane p in byte p
  uint8_t latch(int p) const { return static_cast<uint8_t>(latch_ >> (8 * (p & 3))); }

  // Register values.
  uint8_t seq(SeqIndex r) const {
    const auto i = static_cast<uint8_t>(r);
    return seq_[i] & kSeqBits[i];
  }
  uint8_t gc(GcIndex r) const {
    if (r == GcIndex::bit_mask) return static_cast<uint8_t>(bit_mask32_);
    const auto i = static_cast<uint8_t>(r);
    return gc_[i] & kGcBits[i];
  }
  uint8_t attr(AttrIndex r) const { return attr_[static_cast<uint8_t>(r)]; }
  uint8_t palette(int i) const { return attr_[i & 0x0F]; }
  uint8_t crtc(EgaCrtcIndex r) const { return crtc_[static_cast<uint8_t>(r)]; }
  uint16_t start_address() const;
  uint8_t misc_output() const { return misc_; }
  uint8_t feature_control() const { return feature_; }
  uint8_t seq_index() const { return seq_index_; }
  uint8_t gc_index() const { return gc_index_; }
  uint8_t crtc_index() const { return crtc_index_; }
  uint8_t attr_index() const { return attr_index_; }  // with the palette address source bit
  bool attr_expects_data() const { return attr_data_next_; }

  // The DAC (VGA): 6-bit components.
  struct DacEntry {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const DacEntry&) const = default;
  };
  DacEntry dac(int i) const { return dac_[i & 0xFF]; }
  uint8_t pel_mask() const { return pel_mask_; }
  uint8_t dac_read_index() const { return dac_read_; }
  uint8_t dac_write_index() const { return dac_write_; }

  // The screen as a monitor shows it, from the registers alone; `frame_count` drives
  // the text blink and cursor phases; `rows` as for render_frame.
  RowSpan render(Frame& out, const RomFonts& fonts, uint32_t frame_count, RowSpan rows = {}) const;
  // The four planes one after the other; the text cell at `off` (odd/even: characters
  // in plane 0, attributes in plane 1); the attribute palette's colours (through the
  // DAC on the VGA), or the green shades on a monochrome display.
  void dump(std::vector<uint8_t>& out) const;
  uint16_t text_cell(uint32_t off) const {
    return static_cast<uint16_t>(plane(0, off) | (plane(1, off) << 8));
  }
  void text_colours(TextScreen& t) const;

 private:
  void write_port(uint16_t port, uint8_t v);  // all but the ports port_out stores inline
  // Stored as written; the bits a register implements are taken when it is read.
  // The flag is stored plainly: no other store of a run of port writes can alias it,
  // so the compiler keeps only the run's last store of it.
  [[gnu::always_inline]] void write_seq(uint8_t v) {
    const uint8_t i = seq_index_;
    seq_[i] = v;
    if (i == static_cast<uint8_t>(SeqIndex::map_mask))
      set_derived_from(kMapMaskShift, kSeqBits[i], v);
    else if (i == static_cast<uint8_t>(SeqIndex::memory_mode))
      set_derived_from(kMemoryModeShift, kSeqBits[i], v);
  }
  // The bit mask, the register drawing loops write most, is kept only as it applies to
  // the four planes: its writes leave the derived state as it is.
  [[gnu::always_inline]] void write_gc(uint8_t v) {
    const uint8_t i = gc_index_;
    if (i == static_cast<uint8_t>(GcIndex::bit_mask)) {
      bit_mask32_ = all_planes(v);
      return;
    }
    gc_[i] = v;
    if (i < 8) set_derived_from(8u * i, kGcBits[i], v);
    if (i == static_cast<uint8_t>(GcIndex::misc)) derive_window();
  }
  // What the derived state is derived from, the bits the registers implement, packed in
  // one word that each register write updates: sync() compares that word just after the
  // port writes, and loading the registers' bytes then would wait for their stores to
  // retire (a store forwards only to a load it covers). Graphics controller register i
  // has byte i; the map mask and the memory mode, the sequencer registers the CPU path
  // depends on, fill the high nibbles of bytes 0 and 1, whose registers use only their
  // low nibbles.
  static constexpr unsigned kMapMaskShift = 4;      // 0Fh: bits 4-7
  static constexpr unsigned kMemoryModeShift = 11;  // 0Eh: bits 12-14
  [[gnu::always_inline]] void set_derived_from(unsigned shift, uint8_t bits, uint8_t v) {
    derived_from_ = (derived_from_ & ~(uint64_t{bits} << shift)) |
                    (uint64_t{static_cast<uint8_t>(v & bits)} << shift);
  }
  uint64_t derived_from_registers() const {
    uint64_t w = 0;
    for (unsigned i = 0; i < 8; ++i) w |= uint64_t{gc(static_cast<GcIndex>(i))} << (8 * i);
    w |= uint64_t{seq(SeqIndex::map_mask)} << kMapMaskShift;
    w |= uint64_t{seq(SeqIndex::memory_mode)} << kMemoryModeShift;
    return w;
  }
  // Brings the derived state up to the registers before a memory access: one compare,
  // the word itself being the note that the registers changed.
  [[gnu::always_inline]] void sync() {
    const uint64_t from = derived_from_;
    if (from != derived_) [[unlikely]] derive(from);
  }
  [[gnu::always_inline]] void derive(uint64_t from);
  void write_attr(uint8_t v);
  void write_misc(uint8_t v);
  void write_dac(uint16_t port, uint8_t v);
  uint8_t read_dac(uint16_t port);
  uint8_t read_status1(uint64_t clock);
  void derive_window();
  [[gnu::always_inline]] void derive_planes();
  [[gnu::always_inline]] void derive_pipeline();

  template <int kFunction>
  uint32_t combine(uint32_t d) const;
  template <int kFunction>
  uint32_t blend(uint32_t value, uint32_t mask) const;
  // The four plane bytes a CPU write of v produces before the map mask; false when the
  // write stores nothing (the EGA's undefined write mode 3).
  [[gnu::always_inline]] bool pipeline_out(uint8_t v, uint32_t& out) const;
  void store(uint32_t a, uint32_t out) {
    const uint32_t enable = plane_enable_[a & 1];
    uint32_t& cell = planes_[a & address_mask_];
    cell = (cell & ~enable) | (out & enable);
  }
  uint8_t rotated(uint8_t v) const {
    return static_cast<uint8_t>((v >> rotate_) | (v << ((8 - rotate_) & 7)));
  }
  // Rendering helpers (ega_vga_render.cpp).
  uint32_t display_colour(uint8_t v, bool overscan) const;
  uint32_t plane_address(uint16_t ma, int row_scan) const;
  static uint16_t text_cell(const void* ctx, int index);
  void render_graphics(Frame& out, const std::array<uint32_t, 16>& colours) const;
  RowSpan render_text_mode(Frame& out, const RomFonts& fonts, const std::array<uint32_t, 16>& colours,
                        uint32_t frame_count, RowSpan rows) const;
  int displayed_lines() const;  // scan lines, after double scan

  bool present_ = false;
  bool vga_ = false;
  bool mono_display_ = false;
  bool enhanced_display_ = false;

  std::array<uint32_t, kPlaneSize> planes_{};
  uint32_t latch_ = 0;

  // Registers.
  uint8_t misc_ = 0, feature_ = 0;
  // The registers drawing code writes per pixel are stored as RegByte, not as a
  // character type: their stores then cannot alias the machine pointer, the flags or the
  // other fields, and a run of port writes compiles to its stores alone.
  using RegByte = char8_t;
  RegByte seq_index_ = 0, gc_index_ = 0;
  uint8_t crtc_index_ = 0, attr_index_ = 0;
  bool attr_data_next_ = false;
  // Indexed by the whole index field; the indices past the last register have no bits.
  static constexpr int kSeqIndices = 8, kGcIndices = 16;
  static constexpr std::array<uint8_t, kSeqIndices> kSeqBits{0x03, 0x3F, 0x0F, 0x3F, 0x0E};
  static constexpr std::array<uint8_t, kGcIndices> kGcBits{0x0F, 0x0F, 0x0F, 0x1F, 0x03,
                                                           0x7B, 0x0F, 0x0F, 0xFF};
  std::array<RegByte, kSeqIndices> seq_{};
  std::array<RegByte, kGcIndices> gc_{};
  uint64_t derived_from_ = 0;
  std::array<uint8_t, kAttrRegisters> attr_{};
  std::array<uint8_t, kCrtcRegisters> crtc_{};
  uint16_t crtc_port_ = vga_port::crtc_colour;
  std::array<DacEntry, kDacEntries> dac_{};
  uint8_t pel_mask_ = 0xFF, dac_read_ = 0, dac_write_ = 0, dac_phase_ = 0, dac_state_ = 0;
  std::array<uint8_t, 3> dac_pending_{};

  // Derived from the registers: the window when they are written, the rest by sync().
  // `derived_` holds the derived_from_ word the rest was derived from.
  uint64_t derived_ = ~0ull;  // no register state gives this: bits 15 and 7 are never set
  uint32_t window_base_ = 0xA0000, window_size_ = 0;
  uint32_t address_mask_ = kPlaneSize - 1;  // clears bit 0 in chain odd/even
  std::array<uint32_t, 2> plane_enable_{};  // map mask by address parity, packed
  std::array<uint8_t, 2> read_shift_{};     // bit offset of the read plane by parity
  uint8_t pipeline_ = 0;  // write mode x 4 + logical function, or one of these:
  static constexpr uint8_t kDropWrite = 16;   // the EGA's undefined write mode 3
  static constexpr uint8_t kPlainWrite = 17;  // mode 0 replace, no rotation, no set/reset
  static constexpr uint8_t kPixelWrite = 8;   // mode 2 replace
  bool read_compare_ = false;
  uint8_t rotate_ = 0;
  uint32_t set_reset32_ = 0, set_reset_enabled32_ = 0, enable_set_reset32_ = 0;
  uint32_t compare32_ = 0, dont_care32_ = 0;
  // The bit mask register (graphics controller 8) in all four planes, in place of gc_[8].
  uint32_t bit_mask32_ = 0xFFFFFFFFu;
};

inline void EgaVga::derive(uint64_t from) {
  derived_ = from;
  derive_planes();
  derive_pipeline();
}

inline void EgaVga::derive_planes() {
  const uint32_t enabled = spread_planes(seq(SeqIndex::map_mask));
  if (seq(SeqIndex::memory_mode) & seq_memory_mode::odd_even_disable) {
    plane_enable_ = {enabled, enabled};
  } else {
    plane_enable_ = {enabled & spread_planes(0x5), enabled & spread_planes(0xA)};
  }
  address_mask_ = (gc(GcIndex::misc) & gc_misc::chain_odd_even) ? kPlaneSize - 2 : kPlaneSize - 1;
  const int map = gc(GcIndex::read_map_select) & 3;
  if (gc(GcIndex::mode) & gc_mode::odd_even) {
    read_shift_ = {static_cast<uint8_t>(8 * (map & 2)), static_cast<uint8_t>(8 * ((map & 2) | 1))};
  } else {
    read_shift_ = {static_cast<uint8_t>(8 * map), static_cast<uint8_t>(8 * map)};
  }
}

inline void EgaVga::derive_pipeline() {
  const uint8_t mode = gc(GcIndex::mode);
  const int write_mode = mode & gc_mode::write_mode;
  read_compare_ = (mode & gc_mode::read_compare) != 0;
  const uint8_t rot = gc(GcIndex::data_rotate);
  rotate_ = rot & gc_data_rotate::count;
  const int function = (rot & gc_data_rotate::function) >> gc_data_rotate::function_shift;
  pipeline_ = static_cast<uint8_t>(write_mode * 4 + function);
  if (write_mode == 3 && !vga_) pipeline_ = kDropWrite;  // undefined on the EGA: no write
  if (pipeline_ == 0 && rotate_ == 0 && gc(GcIndex::enable_set_reset) == 0) pipeline_ = kPlainWrite;
  set_reset32_ = spread_planes(gc(GcIndex::set_reset));
  enable_set_reset32_ = spread_planes(gc(GcIndex::enable_set_reset));
  set_reset_enabled32_ = set_reset32_ & enable_set_reset32_;
  compare32_ = spread_planes(gc(GcIndex::color_compare));
  dont_care32_ = spread_planes(gc(GcIndex::color_dont_care));
}

inline uint8_t EgaVga::mem_read(uint32_t phys) {
  sync();
  const uint32_t a = phys - window_base_;
  latch_ = planes_[a & address_mask_];
  if (!read_compare_) return static_cast<uint8_t>(latch_ >> read_shift_[a & 1]);
  // A pixel matches when every plane that is cared about equals its compare bit.
  uint32_t differ = (latch_ ^ compare32_) & dont_care32_;
  differ |= differ >> 16;
  differ |= differ >> 8;
  return static_cast<uint8_t>(~differ);
}

template <int kFunction>
inline uint32_t EgaVga::combine(uint32_t d) const {
  if constexpr (kFunction == 0) return d;
  if constexpr (kFunction == 1) return d & latch_;
  if constexpr (kFunction == 2) return d | latch_;
  return d ^ latch_;
}

template <int kFunction>
inline uint32_t EgaVga::blend(uint32_t value, uint32_t mask) const {
  return (combine<kFunction>(value) & mask) | (latch_ & ~mask);
}

inline bool EgaVga::pipeline_out(uint8_t v, uint32_t& out) const {
  // Write mode 0: the rotated byte, or set/reset in the planes where it is enabled.
  auto mode0 = [&] {
    return (all_planes(rotated(v)) & ~enable_set_reset32_) | set_reset_enabled32_;
  };
  // Write mode 3: set/reset under the rotated byte and the bit mask.
  auto mode3_mask = [&] { return all_planes(rotated(v)) & bit_mask32_; };
  // The plotting loop's write (write mode 2, replace: a pixel through the bit mask) is
  // tested for first; then one dispatch on write mode and logical function together,
  // the plain store (write mode 0, replace, nothing rotated or set) of the BIOS and of
  // block copies among them.
  if (pipeline_ == kPixelWrite) [[likely]] {
    out = blend<0>(spread_planes(v), bit_mask32_);
    return true;
  }
  switch (pipeline_) {
    case kPlainWrite: out = blend<0>(all_planes(v), bit_mask32_); return true;
    case 0: out = blend<0>(mode0(), bit_mask32_); return true;
    case 1: out = blend<1>(mode0(), bit_mask32_); return true;
    case 2: out = blend<2>(mode0(), bit_mask32_); return true;
    case 3: out = blend<3>(mode0(), bit_mask32_); return true;
    case 4: case 5: case 6: case 7:  // write mode 1: the latches, whatever the function
      out = latch_;
      return true;
    case 8: out = blend<0>(spread_planes(v), bit_mask32_); return true;
    case 9: out = blend<1>(spread_planes(v), bit_mask32_); return true;
    case 10: out = blend<2>(spread_planes(v), bit_mask32_); return true;
    case 11: out = blend<3>(spread_planes(v), bit_mask32_); return true;
    case 12: out = blend<0>(set_reset32_, mode3_mask()); return true;
    case 13: out = blend<1>(set_reset32_, mode3_mask()); return true;
    case 14: out = blend<2>(set_reset32_, mode3_mask()); return true;
    case 15: out = blend<3>(set_reset32_, mode3_mask()); return true;
    default: return false;  // the EGA's undefined write mode 3 writes nothing
  }
}

inline void EgaVga::mem_write(uint32_t phys, uint8_t v) {
  sync();
  uint32_t out;
  if (pipeline_out(v, out)) store(phys - window_base_, out);
}

inline void EgaVga::fill(uint32_t phys, uint8_t v, uint32_t n) {
  sync();
  uint32_t out;
  if (!pipeline_out(v, out)) return;
  const uint32_t start = phys - window_base_;
  // The common case, a planar run that stays inside the planes with the same planes
  // enabled at every address, is a straight loop over the packed cells.
  if (plane_enable_[0] == plane_enable_[1] && address_mask_ == kPlaneSize - 1 &&
      start + n <= kPlaneSize) {
    const uint32_t enable = plane_enable_[0];
    uint32_t* cell = planes_.data() + start;
    if (enable == 0xFFFFFFFFu) {
      // Four cells a store: the loop is not widened by the compiler on its own.
      const uint32_t quad[4] = {out, out, out, out};
      uint32_t i = 0;
      for (; i + 4 <= n; i += 4) std::memcpy(cell + i, quad, sizeof quad);
      for (; i < n; ++i) cell[i] = out;
    } else {
      for (uint32_t i = 0; i < n; ++i) cell[i] = (cell[i] & ~enable) | (out & enable);
    }
    return;
  }
  for (uint32_t a = start, end = start + n; a != end; ++a) store(a, out);
}

inline void EgaVga::port_out(uint16_t port, uint8_t v) {
  // The graphics controller and the sequencer first: drawing code writes them per pixel.
  switch (port) {
    case vga_port::gc_data: write_gc(v); return;
    case vga_port::gc_index: gc_index_ = v & 0x0F; return;
    case vga_port::seq_data: write_seq(v); return;
    case vga_port::seq_index: seq_index_ = v & 0x07; return;
    default: write_port(port, v); return;
  }
}

}  // namespace pcv
