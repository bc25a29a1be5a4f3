// The monochrome cards at B000h and ports 3B0h-3BFh: the MDA, and the Hercules
// graphics card, which extends it with a configuration port, a graphics mode and two
// 32 KB pages.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <vector>

#include "pc/virtual/cards/crtc6845.h"
#include "pc/virtual/render/frame.h"

namespace pcv {

class RomFonts;
struct TextScreen;

// Ports of the monochrome cards (the 6845 answers on 3B0h-3B7h, index on the even
// ports, data on the odd ones).
enum class MonoPort : uint16_t {
  crtc_index = 0x3B4,
  crtc_data = 0x3B5,
  mode_control = 0x3B8,
  status = 0x3BA,
  configuration = 0x3BF,  // Hercules only
};

// Mode control register bits (3B8h). The MDA decodes only high_resolution,
// video_enable and blink.
struct MonoMode {
  static constexpr uint8_t high_resolution = 0x01;
  static constexpr uint8_t graphics = 0x02;  // Hercules
  static constexpr uint8_t video_enable = 0x08;
  static constexpr uint8_t blink = 0x20;
  static constexpr uint8_t page1 = 0x80;  // Hercules: show the page at B8000h
};

// Hercules configuration register bits (3BFh).
struct HercConfig {
  static constexpr uint8_t allow_graphics = 0x01;
  static constexpr uint8_t enable_page1 = 0x02;  // decode B8000h-BFFFFh, allow page1
};

// Status register bits (3BAh).
struct MonoStatus {
  static constexpr uint8_t horizontal_drive = 0x01;
  static constexpr uint8_t video = 0x08;
  static constexpr uint8_t not_vertical_retrace = 0x80;  // Hercules; fixed 1 on the MDA
};

// The green shades of a monochrome monitor.
inline constexpr uint32_t kMonoBlack = 0xFF000000u;
inline constexpr uint32_t kMonoNormal = 0xFF18B418u;
inline constexpr uint32_t kMonoIntense = 0xFF7CFF7Cu;
// The text colours of a monochrome display by attribute colour index: black, normal
// for 1-7, intense for 8-15.
inline constexpr std::array<uint32_t, 16> kMonoTextPalette{
    kMonoBlack,   kMonoNormal,  kMonoNormal,  kMonoNormal,  kMonoNormal,  kMonoNormal,
    kMonoNormal,  kMonoNormal,  kMonoIntense, kMonoIntense, kMonoIntense, kMonoIntense,
    kMonoIntense, kMonoIntense, kMonoIntense, kMonoIntense};

class MonoCard {
 public:
  static constexpr const char* kName = "mono";
  static constexpr uint32_t kBase = 0xB0000;
  static constexpr uint32_t kPageSize = 0x8000;

  void reset(bool present, bool hercules);
  bool present() const { return present_; }
  bool hercules() const { return hercules_; }

  // Ports 3B0h-3BFh; `clock` is the machine's I/O clock (retrace timing).
  uint8_t port_in(uint16_t port, uint64_t clock);
  void port_out(uint16_t port, uint8_t v);

  // Physical addresses this card decodes now: the MDA's 4 KB repeat through
  // B0000h-B7FFFh; the Hercules card's 64 KB are linear, the second page only while
  // the configuration enables it.
  bool maps(uint32_t phys) const { return phys - kBase < decoded_; }
  uint8_t mem_read(uint32_t phys) const { return vram[(phys - kBase) & address_mask_]; }
  void mem_write(uint32_t phys, uint8_t v) { vram[(phys - kBase) & address_mask_] = v; }
  // A string store of n bytes; the run splits where the mirrored memory wraps.
  void fill(uint32_t phys, uint8_t v, uint32_t n) {
    while (n != 0) {
      const uint32_t off = (phys - kBase) & address_mask_;
      const uint32_t run = std::min(n, address_mask_ + 1 - off);
      std::memset(vram.data() + off, v, run);
      phys += run;
      n -= run;
    }
  }

  uint8_t mode_control() const { return mode_; }
  uint8_t configuration() const { return config_; }
  // The graphics and page bits of the mode control register take effect only while
  // the configuration switch allows them.
  bool graphics() const {
    return (mode_ & MonoMode::graphics) && (config_ & HercConfig::allow_graphics);
  }
  bool page1_shown() const {
    return (mode_ & MonoMode::page1) && (config_ & HercConfig::enable_page1);
  }

  // The displayed picture: 80 x 25 text in 9 x 14 cells (720 x 350), or on the
  // Hercules card the graphics page at the 6845's geometry.
  RowSpan render(Frame& out, const RomFonts& fonts, uint32_t frame_count, RowSpan rows = {}) const;
  // The memory fitted (the MDA's 4 KB, the Hercules card's 64 KB); the text cell at
  // `off` (wrapping at 64 KB); the green shades of the monochrome display.
  void dump(std::vector<uint8_t>& out) const {
    const size_t size = hercules_ ? vram.size() : 0x1000;
    out.insert(out.end(), vram.begin(), vram.begin() + static_cast<std::ptrdiff_t>(size));
  }
  uint16_t text_cell(uint32_t off) const {
    return static_cast<uint16_t>(mem_read(kBase + (off & 0xFFFFu)) |
                                 mem_read(kBase + ((off + 1) & 0xFFFFu)) << 8);
  }
  void text_colours(TextScreen& t) const;

  Crtc6845 crtc;
  std::array<uint8_t, 0x10000> vram{};

 private:
  uint8_t status(uint64_t clock) const;
  void render_graphics(Frame& out) const;

  bool present_ = false;
  bool hercules_ = false;
  uint8_t mode_ = 0;
  uint8_t config_ = 0;
  uint32_t decoded_ = 0;  // bytes decoded from B0000h
  uint32_t address_mask_ = 0;
};

}  // namespace pcv
