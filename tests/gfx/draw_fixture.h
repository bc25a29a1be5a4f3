// Fixture of the drawing-layer suites: a machine in one of the memory layouts, video
// memory read back independently of the library (bytes, and the four planes on the
// EGA/VGA), and the EGA/VGA register state every drawing entry point must leave.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "gfx/pixel.h"
#include "gfx_fixture.h"
#include "pc/pc.h"
#include "pc/virtual/machine/machine.h"

namespace gfxtest {

enum class Mem { cga, herc, planar };

// One mode per memory layout (and per planar row width).
struct ModeCase {
  const char* name;
  pcv::Adapter adapter;
  int screen_arg;  // argument of gfx::screen
  Mem mem;
  int width, height;
  int bits;  // bits per pixel in the byte (2 or 1), or planes (4) on the planar layout
};

inline const ModeCase kModes[] = {
    {"cga4", pcv::Adapter::cga, 0x8004, Mem::cga, 320, 200, 2},
    {"cga6", pcv::Adapter::cga, 0x8006, Mem::cga, 640, 200, 1},
    {"herc", pcv::Adapter::hercules, 2, Mem::herc, 720, 348, 1},
    {"ega0d", pcv::Adapter::ega, 0x800D, Mem::planar, 320, 200, 4},
    {"ega10", pcv::Adapter::ega_enhanced, 0x8010, Mem::planar, 640, 350, 4},
    {"vga12", pcv::Adapter::vga, 0x8012, Mem::planar, 640, 480, 4},
};

// Pixel positions (x, y).
using Points = std::vector<std::pair<int, int>>;

inline std::string mode_name(const ::testing::TestParamInfo<ModeCase>& info) {
  return info.param.name;
}

class DrawFixture : public GfxFixture {
 protected:
  // Boots the mode's adapter, as a freshly started program, and sets the mode through
  // the library.
  // A BIOS mode above 12h is a user-resolution mode of the case's size.
  void enter(const ModeCase& mode) {
    mode_ = mode;
    reset();
    pcv::Config config;
    config.adapter = mode.adapter;
    if ((mode.screen_arg & 0x8000) && (mode.screen_arg & 0x7FFF) > 0x12) {
      config.user_width = static_cast<uint16_t>(mode.width);
      config.user_height = static_cast<uint16_t>(mode.height);
      gfx::set_video_resolution(mode.width, mode.height);
    }
    MachineFixture::boot(config);
    ASSERT_EQ(gfx::screen(mode.screen_arg), 1) << mode.name;
    ASSERT_EQ(gfx::_gfx.view.pel_width, mode.width);
    ASSERT_EQ(gfx::_gfx.view.pel_height, mode.height);
  }

  bool planar() const { return mode_.mem == Mem::planar; }
  int colours() const { return mode_.bits == 2 ? 4 : mode_.bits == 1 ? 2 : 16; }
  uint32_t mem_size() const {
    return mode_.mem == Mem::cga ? 0x4000 : mode_.mem == Mem::herc ? 0x8000 : 0x10000;
  }

  // The byte at an offset of video memory (plane p on the EGA/VGA).
  uint8_t byte(uint32_t off, int p = 0) const {
    switch (mode_.mem) {
      case Mem::cga: return machine_->cga.vram[off & 0x3FFF];
      case Mem::herc: return machine_->mono.vram[off & 0xFFFF];
      case Mem::planar: break;
    }
    return machine_->ega.plane(p, off);
  }
  void set_byte(uint32_t off, uint8_t v, int p = 0) {
    switch (mode_.mem) {
      case Mem::cga: machine_->cga.vram[off & 0x3FFF] = v; return;
      case Mem::herc: machine_->mono.vram[off & 0xFFFF] = v; return;
      case Mem::planar: machine_->ega.set_plane(p, off, v); return;
    }
  }

  // Offset of the byte holding pixel (x, y) and the pixel's shift within it, by the
  // layouts' published arithmetic.
  uint32_t offset_of(int x, int y) const {
    switch (mode_.mem) {
      case Mem::cga:
        return 0x2000u * (y % 2) + 80u * (y / 2) + static_cast<uint32_t>(x * mode_.bits / 8);
      case Mem::herc: return 0x2000u * (y % 4) + 90u * (y / 4) + x / 8u;
      case Mem::planar: break;
    }
    return static_cast<uint32_t>(mode_.width / 8 * y + x / 8);
  }
  int shift_of(int x) const {
    return mode_.bits == 2 ? 6 - 2 * (x % 4) : 7 - x % 8;
  }

  // The pixel value at (x, y), read from memory.
  int pixel(int x, int y) const {
    const uint32_t off = offset_of(x, y);
    const int s = shift_of(x);
    if (!planar()) return (byte(off) >> s) & (mode_.bits == 2 ? 3 : 1);
    int v = 0;
    for (int p = 0; p < 4; ++p) v |= ((byte(off, p) >> s) & 1) << p;
    return v;
  }

  // The pixels of the window (inclusive) whose value is not 0, row by row.
  Points lit(int x1, int y1, int x2, int y2) const {
    Points out;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (pixel(x, y) != 0) out.emplace_back(x, y);
    return out;
  }
  static Points sorted(Points p) {
    std::sort(p.begin(), p.end(), [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    return p;
  }
  // The brightest colour of the mode.
  int ink() const { return colours() - 1; }

  // All of video memory, plane after plane.
  std::vector<uint8_t> snapshot() const {
    std::vector<uint8_t> s;
    const int planes = planar() ? 4 : 1;
    s.reserve(mem_size() * planes);
    for (int p = 0; p < planes; ++p)
      for (uint32_t o = 0; o < mem_size(); ++o) s.push_back(byte(o, p));
    return s;
  }
  void restore(const std::vector<uint8_t>& s) {
    const int planes = planar() ? 4 : 1;
    for (int p = 0; p < planes; ++p)
      for (uint32_t o = 0; o < mem_size(); ++o) set_byte(o, s[p * mem_size() + o], p);
  }
  // A deterministic busy background, so that masks and exclusive-or show.
  void scribble(uint32_t seed = 12345) {
    const int planes = planar() ? 4 : 1;
    for (int p = 0; p < planes; ++p)
      for (uint32_t o = 0; o < mem_size(); ++o) {
        seed = seed * 1103515245u + 12345u;
        set_byte(o, static_cast<uint8_t>(seed >> 16), p);
      }
  }

  // The state every drawing entry point leaves on the EGA/VGA: write mode 0, replace, no
  // rotation, full bit mask, all planes writable.
  void expect_ega_clean(const char* what) const {
    if (!planar()) return;
    const pcv::EgaVga& e = machine_->ega;
    EXPECT_EQ(e.gc(pcv::GcIndex::mode) & 0x03, 0) << what;
    EXPECT_EQ(e.gc(pcv::GcIndex::data_rotate), 0) << what;
    EXPECT_EQ(e.gc(pcv::GcIndex::bit_mask), 0xFF) << what;
    EXPECT_EQ(e.seq(pcv::SeqIndex::map_mask) & 0x0F, 0x0F) << what;
  }

  // Puts the graphics controller into a state no entry point leaves, to see whether a
  // call touches it at all.
  void dirty_ega() {
    pc::outp(0x3CE, 3);
    pc::outp(0x3CF, 0x18);
    pc::outp(0x3CE, 8);
    pc::outp(0x3CF, 0x5A);
  }
  bool ega_untouched() const {
    const pcv::EgaVga& e = machine_->ega;
    return e.gc(pcv::GcIndex::data_rotate) == 0x18 && e.gc(pcv::GcIndex::bit_mask) == 0x5A;
  }

  // The reference: every pixel of the rectangle (ordered, inclusive) through _put_pel, one
  // by one, with the controller bracket around each.
  void reference_box(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        gfx::detail::begin_draw_if_ega();
        gfx::_put_pel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
        gfx::detail::end_draw_if_ega();
      }
  }

  ModeCase mode_{};
};

}  // namespace gfxtest
