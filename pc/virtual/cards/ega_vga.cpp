/*
 * Resets the EGA/VGA, answers its I/O ports and works out which CPU addresses reach video memory.
 * Reads go through port_in, while write_port takes the writes that the inlined port_out does not
 * store itself. The attribute controller and the DAC are small state machines: one flag decides
 * whether a write to 3C0h is an index or data, and one phase counter steps through red, green and
 * blue for DAC reads and writes alike. The miscellaneous output register both places the CRTC and
 * status ports and gates the memory window, so write_misc recomputes the two together.
 */
#include "pc/virtual/cards/ega_vga.h"

#include "pc/virtual/cards/retrace.h"

namespace pcv {

namespace {

// The attribute controller: palette registers are six bits (rgbRGB), the rest as the
// card has them.
uint8_t attr_bits(int index, bool vga) {
  if (index < 0x10) return 0x3F;
  switch (static_cast<AttrIndex>(index)) {
    case AttrIndex::mode_control: return vga ? 0xEF : 0x0F;
    case AttrIndex::overscan: return vga ? 0xFF : 0x3F;
    case AttrIndex::color_plane_enable: return 0x3F;
    case AttrIndex::horizontal_pel_panning: return 0x0F;
    case AttrIndex::color_select: return vga ? 0x0F : 0x00;
    default: return 0x00;
  }
}

// The EGA's limit of 14h leaves out color_select, so write_attr drops data sent to that index
// there, while the VGA stores it.
int attr_registers(bool vga) { return vga ? EgaVga::kAttrRegisters : 0x14; }

}  // namespace

void EgaVga::reset(bool present, bool vga, bool mono_display, bool enhanced_display) {
  present_ = present;
  vga_ = vga;
  mono_display_ = mono_display;
  enhanced_display_ = enhanced_display && !vga && !mono_display;

  planes_.fill(0);
  latch_ = 0;
  misc_ = static_cast<uint8_t>(misc_output::ram_enable |
                               (mono_display ? 0 : misc_output::io_select_colour));
  crtc_port_ = mono_io() ? vga_port::crtc_mono : vga_port::crtc_colour;
  feature_ = 0;
  seq_index_ = gc_index_ = crtc_index_ = 0;
  // Bit 5 starts set, so the display is not blanked before software first programs the attribute
  // controller.
  attr_index_ = attr_address::palette_source;
  attr_data_next_ = false;

  seq_.fill(0);
  seq_[static_cast<uint8_t>(SeqIndex::reset)] = seq_reset::running;
  seq_[static_cast<uint8_t>(SeqIndex::clocking_mode)] = seq_clocking::eight_dot;
  seq_[static_cast<uint8_t>(SeqIndex::map_mask)] = 0x0F;
  seq_[static_cast<uint8_t>(SeqIndex::memory_mode)] =
      seq_memory_mode::extended_memory | seq_memory_mode::odd_even_disable;
  gc_.fill(0);
  gc_[static_cast<uint8_t>(GcIndex::color_dont_care)] = 0x0F;
  bit_mask32_ = all_planes(0xFF);
  // The registers above were stored directly, without set_derived_from, so the packed word is
  // rebuilt here, once seq_ and gc_ hold their final values.
  derived_from_ = derived_from_registers();
  attr_.fill(0);
  for (int i = 0; i < 16; ++i) attr_[i] = static_cast<uint8_t>(i);
  attr_[static_cast<uint8_t>(AttrIndex::color_plane_enable)] = 0x0F;
  crtc_.fill(0);

  // The DAC's first 64 entries as the six palette bits rgbRGB, each gun at 0, 1/3, 2/3
  // or full; the rest black.
  dac_.fill(DacEntry{});
  for (int i = 0; i < 64; ++i) {
    // The primary bit adds two thirds and the secondary bit one third. Entry 14h (010100b) has
    // bits 2 and 4 set, which gives red 2Ah, green 15h and blue 0.
    auto gun = [i](int primary, int secondary) {
      return static_cast<uint8_t>(((i >> primary) & 1) * 0x2A + ((i >> secondary) & 1) * 0x15);
    };
    dac_[i] = DacEntry{gun(2, 5), gun(1, 4), gun(0, 3)};
  }
  pel_mask_ = 0xFF;
  dac_read_ = dac_write_ = dac_phase_ = dac_state_ = 0;
  dac_pending_.fill(0);

  derive_window();
  // No register word equals all ones, so the sync below derives the plane enables and the pipeline
  // unconditionally.
  derived_ = ~0ull;
  sync();
}

uint8_t EgaVga::switch_setting() const {
  // Bit n answers clock select n in port_in: 0Bh is 1011b, so only clock select 2 reads back as 0.
  if (mono_display_) return 0x0B;
  return enhanced_display_ ? 0x09 : 0x07;
}

void EgaVga::set_plane(int p, uint32_t off, uint8_t v) {
  // Plane 2, for example, occupies bits 16-23 of the cell, and the other three bytes are kept.
  // Offsets past 64 KB wrap.
  const int shift = 8 * (p & 3);
  uint32_t& cell = planes_[off & (kPlaneSize - 1)];
  cell = (cell & ~(0xFFu << shift)) | (uint32_t{v} << shift);
}

uint8_t EgaVga::port_in(uint16_t port, uint64_t clock) {
  if (!present_) return 0xFF;
  switch (port) {
    case vga_port::misc_write: {  // input status 0
      if (vga_) return 0x00;
      const int sw = (misc_ & misc_output::clock_select) >> misc_output::clock_select_shift;
      return ((switch_setting() >> sw) & 1) ? input_status0::switch_sense : 0x00;
    }
    case vga_port::attr_address:
      return vga_ ? attr_index_ : 0xFF;
    case vga_port::attr_data_read: {
      const int i = attr_index_ & attr_address::index;
      return vga_ && i < kAttrRegisters ? attr_[i] : 0xFF;
    }
    case vga_port::seq_index:
      return vga_ ? seq_index_ : 0xFF;
    case vga_port::seq_data:
      return vga_ && seq_index_ < kSeqRegisters ? seq(static_cast<SeqIndex>(seq_index_)) : 0xFF;
    case vga_port::gc_index:
      return vga_ ? gc_index_ : 0xFF;
    case vga_port::gc_data:
      return vga_ && gc_index_ < kGcRegisters ? gc(static_cast<GcIndex>(gc_index_)) : 0xFF;
    case vga_port::misc_read:
      return vga_ ? misc_ : 0xFF;
    case vga_port::feature_read:
      return vga_ ? feature_ : 0xFF;
    case vga_port::pel_mask:
    case vga_port::dac_read_index:
    case vga_port::dac_write_index:
    case vga_port::dac_data:
      return read_dac(port);
    default:
      break;
  }
  // These ports move with crtc_port_, so they cannot be case labels. The base not selected falls
  // through to FFh.
  if (port == crtc_port_) return crtc_index_;
  // The index keeps five bits and can reach 1Fh, beyond the 19h registers stored, hence the bound.
  if (port == crtc_port_ + vga_port::crtc_data_offset)
    return crtc_index_ < kCrtcRegisters ? crtc_[crtc_index_] : 0xFF;
  if (port == crtc_port_ + vga_port::status1_offset) return read_status1(clock);
  return 0xFF;
}

void EgaVga::write_port(uint16_t port, uint8_t v) {
  switch (port) {
    case vga_port::attr_address:
      write_attr(v);
      return;
    case vga_port::misc_write:
      write_misc(v);
      return;
    case vga_port::pel_mask:
    case vga_port::dac_read_index:
    case vga_port::dac_write_index:
    case vga_port::dac_data:
      write_dac(port, v);
      return;
    default:
      break;
  }
  if (port == crtc_port_) {
    crtc_index_ = v & 0x1F;
  } else if (port == crtc_port_ + vga_port::crtc_data_offset) {
    if (crtc_index_ < kCrtcRegisters) crtc_[crtc_index_] = v;
  } else if (port == crtc_port_ + vga_port::status1_offset) {
    feature_ = v;
  }
}

uint8_t EgaVga::read_status1(uint64_t clock) {
  attr_data_next_ = false;  // the next 3C0h write is an index
  // The beam timing every card of the machine shares.
  uint8_t s = 0;
  if (kRetrace.vertical(clock)) s |= input_status1::vertical_retrace;
  if (kRetrace.blanked(clock)) s |= input_status1::display_disabled;
  return s;
}

void EgaVga::write_attr(uint8_t v) {
  if (!attr_data_next_) {
    attr_index_ = v & (attr_address::index | attr_address::palette_source);
  } else {
    const int i = attr_index_ & attr_address::index;
    if (i < attr_registers(vga_)) attr_[i] = v & attr_bits(i, vga_);
  }
  // The flip-flop turns on every write, even when the data was dropped for an unimplemented index;
  // otherwise the next index would be taken as data.
  attr_data_next_ = !attr_data_next_;
}

void EgaVga::write_misc(uint8_t v) {
  misc_ = v;
  // mono_io() reads misc_, so the new value must be stored first.
  crtc_port_ = mono_io() ? vga_port::crtc_mono : vga_port::crtc_colour;
  derive_window();
}

void EgaVga::write_dac(uint16_t port, uint8_t v) {
  if (!vga_) return;
  switch (port) {
    case vga_port::pel_mask:
      pel_mask_ = v;
      break;
    case vga_port::dac_read_index:
      dac_read_ = v;
      // Reads and writes share the phase, so setting either index restarts at red and abandons a
      // half-finished triple.
      dac_phase_ = 0;
      dac_state_ = 0x03;
      break;
    case vga_port::dac_write_index:
      dac_write_ = v;
      dac_phase_ = 0;
      dac_state_ = 0x00;
      break;
    default:  // data: red, green, blue, then the entry is stored and the index moves on
      // Components wait here until the third arrives, so an incomplete triple never alters the
      // palette entry.
      dac_pending_[dac_phase_] = v & 0x3F;
      if (++dac_phase_ == 3) {
        dac_[dac_write_] = DacEntry{dac_pending_[0], dac_pending_[1], dac_pending_[2]};
        dac_write_ = static_cast<uint8_t>(dac_write_ + 1);
        dac_phase_ = 0;
      }
      break;
  }
}

uint8_t EgaVga::read_dac(uint16_t port) {
  if (!vga_) return 0xFF;
  switch (port) {
    case vga_port::pel_mask:
      return pel_mask_;
    case vga_port::dac_read_index:
      return dac_state_;
    case vga_port::dac_write_index:
      return dac_write_;
    default: {
      const DacEntry& e = dac_[dac_read_];
      const uint8_t c = dac_phase_ == 0 ? e.r : dac_phase_ == 1 ? e.g : e.b;
      if (++dac_phase_ == 3) {
        // The index wraps from 255 to 0, so a long read runs on through the table.
        dac_read_ = static_cast<uint8_t>(dac_read_ + 1);
        dac_phase_ = 0;
      }
      return c;
    }
  }
}

void EgaVga::derive_window() {
  static constexpr std::array<uint32_t, 4> kBase{0xA0000, 0xA0000, 0xB0000, 0xB8000};
  static constexpr std::array<uint32_t, 4> kSize{0x20000, 0x10000, 0x8000, 0x8000};
  const int map = (gc(GcIndex::misc) & gc_misc::memory_map) >> gc_misc::memory_map_shift;
  window_base_ = kBase[map];
  // A size of 0 makes maps() false for every address, which is how an absent card or disabled RAM
  // leaves the bus. With RAM enabled, a gc misc value of 0Ch selects map 3: 32 KB at B8000h.
  window_size_ = present_ && (misc_ & misc_output::ram_enable) ? kSize[map] : 0;
}

}  // namespace pcv
