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

  // The text cell under the cursor, counted from the start address in a memory of
  // `wrap_mask` + 1 words, or -1 when it lies past the `cells` shown.
  int cursor_cell(uint32_t wrap_mask, int cells) const {
    const uint32_t cell = (static_cast<uint32_t>(cursor_address()) - start_address()) & wrap_mask;
    return cell < static_cast<uint32_t>(cells) ? static_cast<int>(cell) : -1;
  }
  // Cursor start bits 5-6: 01 hides the cursor; the cards blink it otherwise, every
  // 8 frames (every 16 with 11).
  bool cursor_shown(uint32_t frame_count) const {
    const int blink_mode = (reg(CrtcIndex::cursor_start) >> 5) & 3;
    if (blink_mode == 1) return false;
    return ((frame_count / (blink_mode == 3 ? 16 : 8)) & 1) == 0;
  }
  int cursor_start_line() const { return reg(CrtcIndex::cursor_start) & 0x1F; }
  int cursor_end_line() const { return reg(CrtcIndex::cursor_end) & 0x1F; }

 private:
  uint8_t index_ = 0;
  std::array<uint8_t, kRegisters> regs_{};
};

// Blinking characters change phase every 16 frames on the 6845 cards.
inline bool character_blink_on(uint32_t frame_count) { return ((frame_count / 16) & 1) == 0; }

}  // namespace pcv
