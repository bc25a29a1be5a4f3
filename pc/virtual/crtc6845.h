// The 6845 CRT controller shared by the MDA, the Hercules card and the CGA: an index
// register and eighteen data registers. The cards decode it at 3B4h/3B5h (mono) or
// 3D4h/3D5h (colour), mirrored over the even/odd ports of 3B0h-3B7h / 3D0h-3D7h.
#pragma once

#include <array>
#include <cstdint>

namespace pcv {

enum class CrtcIndex : uint8_t {
  horizontal_total = 0,
  horizontal_displayed = 1,
  horizontal_sync_position = 2,
  sync_width = 3,
  vertical_total = 4,
  vertical_total_adjust = 5,
  vertical_displayed = 6,
  vertical_sync_position = 7,
  interlace_mode = 8,
  max_scan_line = 9,
  cursor_start = 10,
  cursor_end = 11,
  start_address_high = 12,
  start_address_low = 13,
  cursor_address_high = 14,
  cursor_address_low = 15,
  light_pen_high = 16,
  light_pen_low = 17,
};

class Crtc6845 {
 public:
  static constexpr int kRegisters = 18;

  void reset() {
    index_ = 0;
    regs_.fill(0);
  }
  void write_index(uint8_t v) { index_ = static_cast<uint8_t>(v & 0x1F); }
  uint8_t index() const { return index_; }
  void write_data(uint8_t v) {
    if (index_ < kRegisters) regs_[index_] = v;
  }
  // Registers past the last read back as zero, as an undecoded index does.
  uint8_t read_data() const { return index_ < kRegisters ? regs_[index_] : 0x00; }

  uint8_t reg(CrtcIndex r) const { return regs_[static_cast<uint8_t>(r)]; }
  void set_reg(CrtcIndex r, uint8_t v) { regs_[static_cast<uint8_t>(r)] = v; }
  uint16_t start_address() const {
    return static_cast<uint16_t>((reg(CrtcIndex::start_address_high) << 8) |
                                 reg(CrtcIndex::start_address_low));
  }
  uint16_t cursor_address() const {
    return static_cast<uint16_t>((reg(CrtcIndex::cursor_address_high) << 8) |
                                 reg(CrtcIndex::cursor_address_low));
  }

 private:
  uint8_t index_ = 0;
  std::array<uint8_t, kRegisters> regs_{};
};

}  // namespace pcv
