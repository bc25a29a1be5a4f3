// Long pseudo-random sequences of port writes and memory accesses on the EGA and the
// VGA (every register of the sequencer and graphics controller, every write and read
// mode, string stores, reads that load the latches, the miscellaneous output moving
// the window), with the machine's digest taken along the way. The digests were
// recorded before the card's register writes became plain stores with the write
// pipeline derived lazily (and split into a section per card before the cards were
// reached by protocol, every section recorded on the code as it was): any drift of
// the fast paths from the straightforward ones changes them. `scripts/print-pins.sh`
// prints each case's checkpoints as the code now makes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/virtual/machine/machine.h"
#include "support/pins.h"
#include "virtual/machine_digest.h"

namespace {

uint32_t next(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

// Runs `ops` random accesses; returns the digest sections after every `every` of them.
std::vector<virtualtest::Sections> run_sequence(pcv::Adapter adapter, uint32_t seed, int ops, int every) {
  pcv::Config config;
  config.adapter = adapter;
  config.mouse = false;
  pcv::Machine m(config);
  pcv::install(&m);
  pc::Regs r;
  pc::SegRegs s;
  r.ax = 0x0012;  // a planar mode to start from
  m.interrupt(0x10, r, s);
  std::vector<virtualtest::Sections> got;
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
    if (i % every == 0) got.push_back(virtualtest::machine_sections(m));
  }
  pcv::install(nullptr);
  return got;
}

TEST(PinnedSequences, EgaAndVgaRegistersAndMemoryStayAsRecorded) {
  const struct {
    const char* name;
    pcv::Adapter adapter;
    uint32_t seed;
    // The machine at each checkpoint (every 20000 accesses), card by card and its board.
    std::vector<virtualtest::Sections> sections;
  } cases[] = {
      {"vga", pcv::Adapter::vga, 1,
       {{{"ega", 0x3FE910CB21ED6A29ull}, {"board", 0x0F30805C2A49493Dull}},
        {{"ega", 0x3E547440CACB0D76ull}, {"board", 0xB1EB37FAE8B4FCC6ull}},
        {{"ega", 0xB0772358EE647E44ull}, {"board", 0xFE42519E61D3AF1Eull}},
        {{"ega", 0x01D8DAED61384294ull}, {"board", 0x015CA68D085163C7ull}},
        {{"ega", 0xE76B9B69F7460425ull}, {"board", 0x43DAF93A5DAB0D84ull}},
        {{"ega", 0x0A0D385AB447B723ull}, {"board", 0x83AE8F9A45749A05ull}}}},
      {"ega", pcv::Adapter::ega_enhanced, 2,
       {{{"ega", 0x653689AB61408ABAull}, {"board", 0xAB4667492C4A4A1Bull}},
        {{"ega", 0xCB5F12D2C2C29355ull}, {"board", 0x477BD380B094A1E6ull}},
        {{"ega", 0xC8F52B45BE66DFFFull}, {"board", 0x65EFEF22FB3A880Aull}},
        {{"ega", 0x5019649D40E08FC4ull}, {"board", 0x1E6FDEB4839A88F1ull}},
        {{"ega", 0x46DDB9C0D8D0DEF3ull}, {"board", 0x2DAFCB40136D7A91ull}},
        {{"ega", 0xD92286CF3D2790ABull}, {"board", 0x1B28209A6EF6D930ull}}}},
      {"vga_mono", pcv::Adapter::vga_mono, 3,
       {{{"ega", 0xA58A583050289944ull}, {"board", 0xDA9DE2556DCE40F1ull}},
        {{"ega", 0xDCFB3E9F13F20300ull}, {"board", 0xBED2F658AADE7EB1ull}},
        {{"ega", 0x8414E60EB196D382ull}, {"board", 0x862AB6022BEB8494ull}},
        {{"ega", 0x68789B7726F07F43ull}, {"board", 0xAF6FD16E9C0B95BDull}},
        {{"ega", 0xF8665CB7F4CF49A0ull}, {"board", 0x97520B60378716E7ull}},
        {{"ega", 0x0DD2BDE9E04D6F49ull}, {"board", 0x00086EA8115D1398ull}}}},
      {"ega_mono_hercules", pcv::Adapter::ega_mono_hercules, 4,
       {{{"ega", 0x0B5D9441F3460BEBull}, {"mono", 0xA0027D8EE78BFBC9ull}, {"board", 0xCF1B318D298F24C1ull}},
        {{"ega", 0xFB03A9E87CFF9255ull}, {"mono", 0xD1906283C98555E1ull}, {"board", 0x9EEB62E535862431ull}},
        {{"ega", 0x9572D0B77161822Aull}, {"mono", 0x5B83ACCB89260C69ull}, {"board", 0x130596F6ECC3DAA8ull}},
        {{"ega", 0x96C5C88E73DC43F3ull}, {"mono", 0x0FB4CB455BD14B26ull}, {"board", 0x9B55B7E0811ADAFFull}},
        {{"ega", 0x31495FFE5249FB84ull}, {"mono", 0x389CE422C9B6CCDFull}, {"board", 0xCDBADC4590B415B3ull}},
        {{"ega", 0xF7FE76BD922E95CEull}, {"mono", 0x3CC34A3EA37F81C0ull}, {"board", 0xA0343D4324613907ull}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<virtualtest::Sections> got = run_sequence(c.adapter, c.seed, 120000, 20000);
    EXPECT_EQ(got, c.sections);
    std::string text = "// tests/virtual/pinned_sequence_test.cpp, the checkpoints of \"" +
                       std::string(c.name) + "\":\n       {";
    for (size_t i = 0; i < got.size(); ++i)
      text += virtualtest::sections_text(got[i]) + (i + 1 == got.size() ? "}},\n" : ",\n        ");
    testsupport::print_pins(text);
  }
}

}  // namespace
