// The multi-row string store against the same rows stored one string store at a time:
// every case leaves the machine exactly as the row-by-row stores leave it.
#include <gtest/gtest.h>

#include <cstdint>

#include "pc/virtual/machine/machine.h"
#include "virtual/machine_digest.h"

namespace {

struct FillRowsCase {
  const char* name;
  pcv::Adapter adapter;
  uint8_t bios_mode;
  uint16_t seg, off, count, rows, step, wrap;
};

// The machine in the mode, with a pattern in its memory so that a byte stored twice or
// missed shows.
void prepare(pcv::Machine& m, uint8_t mode) {
  pc::Regs r;
  pc::SegRegs s;
  r.ax = mode;
  m.interrupt(0x10, r, s);
  for (uint32_t a = 0xA0000; a < 0xC0000; a += 7) m.write_phys(a, static_cast<uint8_t>(a >> 3));
}

TEST(FillRows, StoresWhatOneStringStorePerRowStores) {
  const FillRowsCase cases[] = {
      {"cga_clear", pcv::Adapter::cga, 4, 0xB800, 0, 80, 200, 0x2000, 0x3FB0},
      {"cga_box", pcv::Adapter::cga, 4, 0xB800, 0x2000 + 85, 20, 37, 0x2000, 0x3FB0},
      {"hercules_clear", pcv::Adapter::hercules, 7, 0xB000, 0, 90, 348, 0x2000, 0x7FA6},
      {"mda_mirrored", pcv::Adapter::mda, 7, 0xB000, 0x0F00, 200, 30, 0x150, 0},
      {"overlapping_rows", pcv::Adapter::cga, 4, 0xB800, 100, 80, 50, 30, 0},
      {"segment_wrap", pcv::Adapter::cga, 4, 0xB000, 0xFFF0, 40, 5, 0x1000, 0},
      {"planar_rows", pcv::Adapter::vga, 0x12, 0xA000, 80 * 10 + 3, 60, 400, 80, 0},
      {"planar_odd_even", pcv::Adapter::ega_enhanced, 0x10, 0xA000, 17, 300, 40, 1000, 0},
      {"ega_text_window", pcv::Adapter::vga, 3, 0xB800, 0x7F00, 0x200, 3, 0x300, 0},
      {"low_memory_and_beyond", pcv::Adapter::cga, 4, 0x0000, 0x0480, 0x100, 4, 0x40, 0},
      {"across_cards", pcv::Adapter::cga, 4, 0xB000, 0x7F80, 0x100, 6, 0x10, 0x8000},
      {"no_rows", pcv::Adapter::cga, 4, 0xB800, 0, 80, 0, 80, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pcv::Config config;
    config.adapter = c.adapter;
    config.mouse = false;
    pcv::Machine rows(config), single(config);
    prepare(rows, c.bios_mode);
    prepare(single, c.bios_mode);
    rows.fill_each_row(c.seg, c.off, 0x5A, c.count, c.rows, c.step, c.wrap);
    uint16_t off = c.off;
    for (uint16_t r = 0; r < c.rows; ++r) {
      single.fill(c.seg, off, 0x5A, c.count);
      off = static_cast<uint16_t>(off + c.step);
      if (c.wrap != 0 && off >= c.wrap) off = static_cast<uint16_t>(off - c.wrap);
    }
    EXPECT_EQ(virtualtest::machine_sections(rows), virtualtest::machine_sections(single));
  }
}

}  // namespace
