// Long pseudo-random sequences of port writes and memory accesses on the EGA and the
// VGA (every register of the sequencer and graphics controller, every write and read
// mode, string stores, reads that load the latches, the miscellaneous output moving
// the window), with the machine's digest taken along the way. The digests were
// recorded before the card's register writes became plain stores with the write
// pipeline derived lazily: any drift of the fast paths from the straightforward ones
// changes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/virtual/machine.h"
#include "virtual/machine_digest.h"

namespace {

uint32_t next(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

// Runs `ops` random accesses; returns the digest after every `every` of them.
std::vector<uint64_t> run_sequence(pcv::Adapter adapter, uint32_t seed, int ops, int every) {
  pcv::Config config;
  config.adapter = adapter;
  config.mouse = false;
  pcv::Machine m(config);
  pcv::install(&m);
  pc::Regs r;
  pc::SegRegs s;
  r.ax = 0x0012;  // a planar mode to start from
  m.interrupt(0x10, r, s);
  std::vector<uint64_t> digests;
  uint32_t st = seed;
  for (int i = 1; i <= ops; ++i) {
    const uint32_t k = next(st) % 100;
    const uint32_t v = next(st);
    // Offsets mostly in a small block, so that reads, writes and fills meet.
    const uint16_t off = static_cast<uint16_t>((v & 0x100) ? (v >> 9) & 0x3FF : v >> 9);
    const uint16_t seg = (v & 0x80) ? 0xA000 : (v & 0x40) ? 0xB800 : 0xB000;
    if (k < 14) {
      m.out(0x3CE, static_cast<uint8_t>((v & 7) == 0 ? v >> 3 : (v >> 3) % 9));
    } else if (k < 40) {
      m.out(0x3CF, static_cast<uint8_t>(v));
    } else if (k < 44) {
      m.out(0x3C4, static_cast<uint8_t>((v & 7) == 0 ? v >> 3 : 2 + (v >> 3) % 3));
    } else if (k < 50) {
      m.out(0x3C5, static_cast<uint8_t>(v));
    } else if (k < 51) {
      // The miscellaneous output, rarely: the CRTC moves, RAM stays enabled.
      m.out(0x3C2, static_cast<uint8_t>(v | 0x03));
    } else if (k < 52) {
      m.out(static_cast<uint16_t>(0x3C0 + (v & 0xF)), static_cast<uint8_t>(v >> 4));
    } else if (k < 70) {
      (void)m.read(seg, off);
    } else if (k < 93) {
      m.write(seg, off, static_cast<uint8_t>(v >> 20));
    } else if (k < 98) {
      m.fill(seg, off, static_cast<uint8_t>(v >> 20), static_cast<uint16_t>((v >> 12) % 300));
    } else {
      (void)m.in(static_cast<uint16_t>((v & 1) ? 0x3DA : 0x3CF));
    }
    if (i % every == 0) digests.push_back(virtualtest::machine_digest(m));
  }
  pcv::install(nullptr);
  return digests;
}

TEST(PinnedSequences, EgaAndVgaRegistersAndMemoryStayAsRecorded) {
  const struct {
    const char* name;
    pcv::Adapter adapter;
    uint32_t seed;
    std::vector<uint64_t> digests;
  } cases[] = {
      {"vga", pcv::Adapter::vga, 1,
       {0xA895EC341D26A29Cull, 0xC918D6875BE6A848ull, 0xB1276C061DA64C9Aull,
        0x079390EE53212DDFull, 0x7D03BBA5FE7D62B5ull, 0xA1C09C078BE9889Eull}},
      {"ega", pcv::Adapter::ega_enhanced, 2,
       {0xB4164FCB9F4EB085ull, 0xE0019883C047F273ull, 0xE97543CCC0DFE001ull,
        0x3FA04D344C1D6361ull, 0xA1FB0CB8CDB8E73Aull, 0xAFAC3E994EB279BFull}},
      {"vga_mono", pcv::Adapter::vga_mono, 3,
       {0x390DCD6B0EBE0AA5ull, 0x47D4E77D9A72C3C9ull, 0xA99AC8FF970F239Eull,
        0x27DFC79CC89E624Aull, 0xABBDE4567DAD5677ull, 0xF4899BA22469B9A5ull}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint64_t> got = run_sequence(c.adapter, c.seed, 120000, 20000);
    EXPECT_EQ(got, c.digests);
  }
}

}  // namespace
