// The colour graphics adapter: 16 KB at B800h, ports 3D0h-3DFh.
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

// Ports of the CGA (the 6845 answers on 3D0h-3D7h, index on the even ports, data on
// the odd ones).
enum class CgaPort : uint16_t {
  crtc_index = 0x3D4,
  crtc_data = 0x3D5,
  mode_control = 0x3D8,
  colour_select = 0x3D9,
  status = 0x3DA,
};

// Mode control register bits (3D8h).
struct CgaMode {
  static constexpr uint8_t text80 = 0x01;
  static constexpr uint8_t graphics = 0x02;
  static constexpr uint8_t black_white = 0x04;  // 320-dot graphics: the cyan/red/white palette
  static constexpr uint8_t video_enable = 0x08;
  static constexpr uint8_t hires = 0x10;  // 640-dot graphics
  static constexpr uint8_t blink = 0x20;
};

// Colour select register bits (3D9h).
struct CgaColour {
  static constexpr uint8_t colour = 0x0F;  // background (320 dots) / foreground (640 dots)
  static constexpr uint8_t bright = 0x10;
  static constexpr uint8_t palette1 = 0x20;  // cyan/magenta/white instead of green/red/brown
};

// Status register bits (3DAh).
struct CgaStatus {
  static constexpr uint8_t display_blanked = 0x01;  // horizontal or vertical retrace
  static constexpr uint8_t vertical_retrace = 0x08;
};

// The sixteen IRGB colours of an RGB monitor (dark yellow shown as brown).
inline constexpr std::array<uint32_t, 16> kIrgbPalette{
    0xFF000000u, 0xFF0000AAu, 0xFF00AA00u, 0xFF00AAAAu, 0xFFAA0000u, 0xFFAA00AAu,
    0xFFAA5500u, 0xFFAAAAAAu, 0xFF555555u, 0xFF5555FFu, 0xFF55FF55u, 0xFF55FFFFu,
    0xFFFF5555u, 0xFFFF55FFu, 0xFFFFFF55u, 0xFFFFFFFFu};

class Cga {
 public:
  static constexpr const char* kName = "cga";
  static constexpr uint32_t kBase = 0xB8000;
  static constexpr uint32_t kMemory = 0x4000;

  void reset(bool present);
  bool present() const { return present_; }

  uint8_t port_in(uint16_t port, uint64_t clock);
  void port_out(uint16_t port, uint8_t v);

  // B8000h-BFFFFh, the 16 KB repeated at BC000h.
  bool maps(uint32_t phys) const { return phys - kBase < decoded_; }
  uint8_t mem_read(uint32_t phys) const { return vram[phys & (kMemory - 1)]; }
  void mem_write(uint32_t phys, uint8_t v) { vram[phys & (kMemory - 1)] = v; }
  // A string store of n bytes; the run splits where the mirrored memory wraps.
  void fill(uint32_t phys, uint8_t v, uint32_t n) {
    while (n != 0) {
      const uint32_t off = phys & (kMemory - 1);
      const uint32_t run = std::min(n, kMemory - off);
      std::memset(vram.data() + off, v, run);
      phys += run;
      n -= run;
    }
  }

  uint8_t mode_control() const { return mode_; }
  uint8_t colour_select() const { return colour_; }

  // The displayed picture: 40 or 80 x 25 text in 8 x 8 cells, 320 x 200 four-colour
  // or 640 x 200 two-colour graphics.
  RowSpan render(Frame& out, const RomFonts& fonts, uint32_t frame_count, RowSpan rows = {}) const;
  // The 16 KB; the text cell at `off` (wrapping at 64 KB, as the mirrored memory
  // does); the IRGB colours.
  void dump(std::vector<uint8_t>& out) const { out.insert(out.end(), vram.begin(), vram.end()); }
  uint16_t text_cell(uint32_t off) const {
    return static_cast<uint16_t>(mem_read(kBase + (off & 0xFFFFu)) |
                                 mem_read(kBase + ((off + 1) & 0xFFFFu)) << 8);
  }
  void text_colours(TextScreen& t) const;

  Crtc6845 crtc;
  std::array<uint8_t, kMemory> vram{};

 private:
  void render_graphics(Frame& out) const;

  bool present_ = false;
  uint8_t mode_ = 0;
  uint8_t colour_ = 0;
  uint32_t decoded_ = 0;
};

}  // namespace pcv
