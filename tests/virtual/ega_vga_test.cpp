/*
 * Drives emulated EGA and VGA cards through their ports and memory windows and checks what the
 * planes, registers and rendered frames then hold. Card owns a machine with the chosen adapter and
 * wraps the index-and-data port pairs; its planar set-up is the base of the memory tests, several
 * of which load the latches with a read and then write. Port scripts are played step by step
 * through run. The render tests program a small screen, fill the planes and compare pixels with
 * colours worked out from the registers or taken from a one-colour screen on a second card.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "pc/virtual/cards/retrace.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {
namespace {

// A fresh machine with the adapter, driven through its ports and memory, with the few
// register writes a test needs.
struct Card {
  // The body runs once m is complete, and the destructor uninstalls m before it goes. A second
  // Card takes over the installed place, so tests that hold two reach each one through its own m.
  explicit Card(Adapter a) : m(config(a)) { install(&m); }
  ~Card() { install(nullptr); }
  static Config config(Adapter a) {
    Config c;
    c.adapter = a;
    c.mouse = false;
    return c;
  }

  void seq(SeqIndex i, uint8_t v) {
    m.out(0x3C4, static_cast<uint8_t>(i));
    m.out(0x3C5, v);
  }
  void gc(GcIndex i, uint8_t v) {
    m.out(0x3CE, static_cast<uint8_t>(i));
    m.out(0x3CF, v);
  }
  // The base follows bit 0 of the miscellaneous output, so a test that changes that register does
  // so before it programs the CRTC.
  void crtc(EgaCrtcIndex i, uint8_t v) {
    m.out(m.ega.crtc_port(), static_cast<uint8_t>(i));
    m.out(static_cast<uint16_t>(m.ega.crtc_port() + 1), v);
  }
  // Input status 1, at 3DAh or 3BAh. The read has two side effects the tests use: it moves the I/O
  // clock on and sets the attribute flip-flop back to index.
  uint8_t status() { return m.in(static_cast<uint16_t>(m.ega.crtc_port() + 6)); }
  // Index and data share port 3C0h, so the status read comes first to make the next write an
  // index. That index has bit 5 clear, which takes the palette away from the display; without the
  // last write the screen would show only the overscan colour.
  void attr(int index, uint8_t v) {
    status();
    m.out(0x3C0, static_cast<uint8_t>(index));
    m.out(0x3C0, v);
    m.out(0x3C0, 0x20);  // the palette back to the display
  }
  void dac(int index, uint8_t r, uint8_t g, uint8_t b) {
    m.out(0x3C8, static_cast<uint8_t>(index));
    for (uint8_t c : {r, g, b}) m.out(0x3C9, c);
  }

  // Sequential planes at A000 (64K), write mode 0, replace, all planes, full mask.
  void planar() {
    seq(SeqIndex::memory_mode, 0x06);
    seq(SeqIndex::map_mask, 0x0F);
    gc(GcIndex::misc, 0x05);
    gc(GcIndex::mode, 0x00);
    gc(GcIndex::set_reset, 0x00);
    gc(GcIndex::enable_set_reset, 0x00);
    gc(GcIndex::data_rotate, 0x00);
    gc(GcIndex::read_map_select, 0x00);
    gc(GcIndex::color_dont_care, 0x0F);
    gc(GcIndex::bit_mask, 0xFF);
  }
  // Sets the plane bytes directly, past the map mask, write mode and latches, so that test data
  // does not depend on the path under test. 11223344h puts 44h in plane 0 and 11h in plane 3.
  void put_planes(uint16_t off, uint32_t packed) {
    for (int p = 0; p < 4; ++p) m.ega.set_plane(p, off, static_cast<uint8_t>(packed >> (8 * p)));
  }
  uint32_t planes_at(uint16_t off) const {
    uint32_t v = 0;
    for (int p = 0; p < 4; ++p) v |= uint32_t{m.ega.plane(p, off)} << (8 * p);
    return v;
  }

  Machine m;
};

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// Plane bytes are written packed: 0xP3P2P1P0.
constexpr uint32_t kLatched = 0xF00FAA55;  // what the latches hold for each write
constexpr uint32_t kBefore = 0x11223344;   // the destination before the write

// Which card a case holds for: write mode 3 works on the VGA only, and the EGA has its own
// expectation for it.
enum class On { both, vga, ega };

TEST(EgaVgaMemory, WritePipeline) {
  // Worked for latches F00FAA55h and CPU byte 96h: under bit mask F0h plane 0 gets 90h from the
  // CPU and 05h from its latch 55h, so 95h. Rotated right by 3, 96h gives D2h. In mode 2 the CPU's
  // 0Ah is a colour, so planes 1 and 3 get FFh and the others 00h. In mode 3 CPU byte F0h acts as
  // a mask over set/reset 6: plane 1 gets F0h plus the low half of AAh, which is FAh.
  struct Case {
    const char* name;
    On on;
    uint8_t mode, set_reset, enable_sr, rotate, bit_mask, map_mask, cpu;
    uint32_t after;
  } cases[] = {
      {"mode 0 replace", On::both, 0x00, 0x0, 0x0, 0x00, 0xFF, 0xF, 0x96, 0x96969696},
      {"mode 0 bit mask from latches", On::both, 0x00, 0x0, 0x0, 0x00, 0xF0, 0xF, 0x96, 0x909F9A95},
      {"mode 0 map mask keeps memory", On::both, 0x00, 0x0, 0x0, 0x00, 0xFF, 0x5, 0x96, 0x11963396},
      {"mode 0 set/reset where enabled", On::both, 0x00, 0x5, 0x3, 0x00, 0xFF, 0xF, 0x96, 0x969600FF},
      {"mode 0 rotate 3", On::both, 0x00, 0x0, 0x0, 0x03, 0xFF, 0xF, 0x96, 0xD2D2D2D2},
      {"mode 0 and", On::both, 0x00, 0x0, 0x0, 0x08, 0xFF, 0xF, 0x96, 0x90068214},
      {"mode 0 or", On::both, 0x00, 0x0, 0x0, 0x10, 0xFF, 0xF, 0x96, 0xF69FBED7},
      {"mode 0 xor", On::both, 0x00, 0x0, 0x0, 0x18, 0xFF, 0xF, 0x96, 0x66993CC3},
      {"mode 0 xor under bit mask", On::both, 0x00, 0x0, 0x0, 0x18, 0x0F, 0xF, 0x96, 0xF609AC53},
      {"mode 1 copies latches, no bit mask", On::both, 0x01, 0x0, 0x0, 0x00, 0x0F, 0xF, 0x00, kLatched},
      {"mode 1 map mask", On::both, 0x01, 0x0, 0x0, 0x00, 0xFF, 0x9, 0x00, 0xF0223355},
      {"mode 2 colour to planes", On::both, 0x02, 0x0, 0x0, 0x00, 0xFF, 0xF, 0x0A, 0xFF00FF00},
      {"mode 2 one pixel replaced", On::both, 0x02, 0x0, 0x0, 0x00, 0x08, 0xF, 0x0A, 0xF807AA55},
      {"mode 2 one pixel xor", On::both, 0x02, 0x0, 0x0, 0x18, 0x08, 0xF, 0x0A, 0xF80FA255},
      {"mode 2 ignores rotate, set/reset, high nibble", On::both, 0x02, 0xF, 0xF, 0x03, 0xFF, 0xF,
       0xF5, 0x00FF00FF},
      {"mode 3 set/reset under cpu mask", On::vga, 0x03, 0x6, 0x9, 0x00, 0xFF, 0xF, 0xF0, 0x00FFFA05},
      {"mode 3 rotated cpu and bit mask", On::vga, 0x03, 0x6, 0x0, 0x02, 0x3C, 0xF, 0xF0, 0xC03FBE41},
      {"mode 3 writes nothing on the EGA", On::ega, 0x03, 0x6, 0x0, 0x00, 0xFF, 0xF, 0xF0, kBefore},
  };
  for (Adapter a : {Adapter::vga, Adapter::ega}) {
    for (const Case& c : cases) {
      if ((c.on == On::vga && a != Adapter::vga) || (c.on == On::ega && a != Adapter::ega)) continue;
      SCOPED_TRACE(std::string(adapter_name(a)) + ": " + c.name);
      Card card(a);
      card.planar();
      card.put_planes(0x0200, kLatched);
      card.put_planes(0x0100, kBefore);
      // The read is what loads the latches. It comes before the registers of the case are set and
      // from another offset than the write's, so the latched data and the destination's old
      // contents can be told apart in the result.
      card.m.read(0xA000, 0x0200);
      ASSERT_EQ(hex(card.m.ega.latches()), hex(kLatched));
      card.gc(GcIndex::set_reset, c.set_reset);
      card.gc(GcIndex::enable_set_reset, c.enable_sr);
      card.gc(GcIndex::data_rotate, c.rotate);
      card.gc(GcIndex::mode, c.mode);
      card.gc(GcIndex::bit_mask, c.bit_mask);
      card.seq(SeqIndex::map_mask, c.map_mask);
      card.m.write(0xA000, 0x0100, c.cpu);
      EXPECT_EQ(hex(card.planes_at(0x0100)), hex(c.after));
      EXPECT_EQ(hex(card.m.ega.latches()), hex(kLatched));  // writes leave the latches
    }
  }
}

TEST(EgaVgaMemory, ReadModes) {
  // Pixels (bit 7 first) of 0xF00FAA55 have the colours A 9 A 9 6 5 6 5.
  struct Case {
    // Bit 3 of the mode picks read mode 1, where a bit of the result is 1 if its pixel equals
    // compare in the planes that dont_care has set. Compare 2 with mask 3 looks at the low two
    // bits: A and 6 end in 10, 9 and 5 do not, so the result is AAh. With mask 0 every pixel
    // matches, and the map is ignored.
    uint8_t mode, map, compare, dont_care, expect;
  } cases[] = {
      {0x00, 0, 0x0, 0xF, 0x55}, {0x00, 1, 0x0, 0xF, 0xAA}, {0x00, 2, 0x0, 0xF, 0x0F},
      {0x00, 3, 0x0, 0xF, 0xF0}, {0x08, 0, 0xA, 0xF, 0xA0}, {0x08, 0, 0x9, 0xF, 0x50},
      {0x08, 0, 0x6, 0xF, 0x0A}, {0x08, 0, 0x5, 0xF, 0x05}, {0x08, 0, 0x2, 0x3, 0xAA},
      {0x08, 0, 0x8, 0x8, 0xF0}, {0x08, 3, 0x7, 0x0, 0xFF},
  };
  for (Adapter a : {Adapter::vga, Adapter::ega}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(adapter_name(a)) + " mode " + std::to_string(c.mode) + " map " +
                   std::to_string(c.map) + " compare " + std::to_string(c.compare) + "/" +
                   std::to_string(c.dont_care));
      Card card(a);
      card.planar();
      card.put_planes(0x7FFF, kLatched);
      card.gc(GcIndex::mode, c.mode);
      card.gc(GcIndex::read_map_select, c.map);
      card.gc(GcIndex::color_compare, c.compare);
      card.gc(GcIndex::color_dont_care, c.dont_care);
      EXPECT_EQ(card.m.read(0xA000, 0x7FFF), c.expect);
      EXPECT_EQ(hex(card.m.ega.latches()), hex(kLatched));  // every read loads them
    }
  }
}

// A card that has been accessed already notices each register the CPU path depends on
// when that register alone changes: every step's accesses give what a fresh card with
// the same registers gives. Some steps set a register back, as drawing code's set-up
// and clean-up do around every pixel.
TEST(EgaVgaMemory, EachRegisterChangeReachesTheNextAccess) {
  struct Step {
    bool seq;
    uint8_t index, value;
  } steps[] = {
      {false, 0, 0x0A}, {false, 1, 0x05}, {false, 5, 0x00},  // set/reset where enabled
      {false, 2, 0x0A}, {false, 5, 0x08}, {false, 7, 0x0C},  // read mode 1: compare, don't care
      {false, 5, 0x00}, {false, 4, 0x02}, {false, 4, 0x03},  // read map select
      {false, 3, 0x03}, {false, 3, 0x13}, {false, 3, 0x00},  // rotate, then OR
      {false, 5, 0x02}, {false, 5, 0x01}, {false, 5, 0x00},  // write modes 2 and 1
      {true, 2, 0x06},  {true, 2, 0x0F},  {true, 4, 0x02},   // map mask; odd/even on
      {false, 6, 0x07}, {false, 6, 0x05}, {true, 4, 0x06},   // chained odd/even and back
      {false, 1, 0x00}, {true, 2, 0x09},
  };
  auto program = [](Card& card, const Step& st) {
    if (st.seq)
      card.seq(static_cast<SeqIndex>(st.index), st.value);
    else
      card.gc(static_cast<GcIndex>(st.index), st.value);
  };
  for (Adapter a : {Adapter::vga, Adapter::ega}) {
    Card card(a);
    card.planar();
    card.put_planes(0x0200, kLatched);
    card.m.read(0xA000, 0x0200);
    for (size_t n = 0; n < std::size(steps); ++n) {
      SCOPED_TRACE(std::string(adapter_name(a)) + " step " + std::to_string(n));
      program(card, steps[n]);
      // Takes the same registers with no access in between, so it cannot hold anything worked out
      // from older values.
      Card fresh(a);
      fresh.planar();
      for (size_t i = 0; i <= n; ++i) program(fresh, steps[i]);
      // Each step writes two bytes of its own, up to 012Dh at the last step, below the latch
      // source at 0200h. The pair has an even and an odd address, which odd/even addressing sends
      // to different planes.
      const auto off = static_cast<uint16_t>(0x0100 + 2 * n);
      for (Card* c : {&card, &fresh}) {
        c->put_planes(0x0200, kLatched);
        c->put_planes(off, kBefore);
        c->put_planes(static_cast<uint16_t>(off + 1), kBefore);
      }
      EXPECT_EQ(card.m.read(0xA000, 0x0201), fresh.m.read(0xA000, 0x0201));
      // Read last, so that the writes below work with the latches loaded from 0200h.
      EXPECT_EQ(card.m.read(0xA000, 0x0200), fresh.m.read(0xA000, 0x0200));
      for (uint16_t o : {off, static_cast<uint16_t>(off + 1)}) {
        card.m.write(0xA000, o, 0x96);
        fresh.m.write(0xA000, o, 0x96);
      }
      for (uint16_t o : {off, static_cast<uint16_t>(off + 1)})
        EXPECT_EQ(hex(card.planes_at(o)), hex(fresh.planes_at(o))) << "at " << o;
    }
  }
}

TEST(EgaVgaMemory, Windows) {
  struct Case {
    const char* name;
    // With odd/even addressing, address bit 0 picks the plane and is dropped from the offset:
    // B800:0101 goes to plane 1 at 0100h. With all four planes enabled, an even byte lands in
    // planes 0 and 2, hence mask 5.
    uint8_t gc_misc, memory_mode, gc_mode, map_mask;
    uint16_t seg, off;
    uint8_t planes;  // planes that take the byte
    uint16_t plane_off;
    uint16_t unmapped_seg;
  } cases[] = {
      {"A000 64K", 0x05, 0x06, 0x00, 0xF, 0xA000, 0x1234, 0xF, 0x1234, 0xB800},
      {"A000 128K reaches B000", 0x01, 0x06, 0x00, 0xF, 0xB000, 0x0010, 0xF, 0x0010, 0xC000},
      {"B800 graphics", 0x0D, 0x06, 0x00, 0xF, 0xB800, 0x7FFF, 0xF, 0x7FFF, 0xB000},
      {"B800 text, even byte", 0x0E, 0x02, 0x10, 0x3, 0xB800, 0x0100, 0x1, 0x0100, 0xA000},
      {"B800 text, odd byte", 0x0E, 0x02, 0x10, 0x3, 0xB800, 0x0101, 0x2, 0x0100, 0xA000},
      {"B800 odd/even, all planes", 0x0E, 0x02, 0x10, 0xF, 0xB800, 0x0040, 0x5, 0x0040, 0xB000},
      {"B000 text, odd byte", 0x0A, 0x02, 0x10, 0x3, 0xB000, 0x0FFF, 0x2, 0x0FFE, 0xB800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Card card(Adapter::vga);
    card.planar();
    card.gc(GcIndex::misc, c.gc_misc);
    card.seq(SeqIndex::memory_mode, c.memory_mode);
    card.gc(GcIndex::mode, c.gc_mode);
    card.seq(SeqIndex::map_mask, c.map_mask);
    card.put_planes(c.plane_off, kBefore);
    card.m.write(c.seg, c.off, 0xC3);
    for (int p = 0; p < 4; ++p)
      EXPECT_EQ(card.m.ega.plane(p, c.plane_off), ((c.planes >> p) & 1) ? 0xC3 : (kBefore >> (8 * p)) & 0xFF)
          << p;
    EXPECT_EQ(card.m.read(c.seg, c.off), 0xC3);
    // An address outside the window is not claimed by the card, and the CPU reads FFh there.
    EXPECT_FALSE(card.m.ega.maps(Machine::phys(c.unmapped_seg, 0)));
    EXPECT_EQ(card.m.read(c.unmapped_seg, 0), 0xFF);
  }
  // With the RAM disabled in the miscellaneous output the CPU reaches nothing.
  Card card(Adapter::vga);
  card.planar();
  card.put_planes(0, kBefore);
  card.m.out(0x3C2, 0x01);
  card.m.write(0xA000, 0, 0x12);
  EXPECT_EQ(hex(card.planes_at(0)), hex(kBefore));
  EXPECT_EQ(card.m.read(0xA000, 0), 0xFF);
}

// Port script steps: out, or in with an expected value (only checked on the VGA when
// `vga_only`: the EGA floats those reads to FFh).
struct Step {
  bool out;
  uint16_t port;  // 0: input status 1 of the card, wherever it is
  uint8_t value;
  bool vga_only = false;
};

// Plays a script against the card. Port 0 stands for input status 1, read for its effect on the
// flip-flop alone: its value moves with the clock and is not compared.
void run(Card& card, const std::vector<Step>& steps) {
  int n = 0;
  for (const Step& s : steps) {
    const uint16_t port = s.port ? s.port : static_cast<uint16_t>(card.m.ega.crtc_port() + 6);
    if (s.out) {
      card.m.out(port, s.value);
    } else {
      const uint8_t got = card.m.in(port);
      if (s.port) {
        const uint8_t want = s.vga_only && !card.m.ega.vga() ? 0xFF : s.value;
        EXPECT_EQ(got, want) << "step " << n << " port " << std::hex << port;
      }
    }
    ++n;
  }
}

// Reads of 3C0h and 3C1h leave the flip-flop alone; a status read resets it, and each write to
// 3C0h turns it over.
TEST(EgaVgaPorts, AttributeFlipFlop) {
  const std::vector<Step> steps = {
      {false, 0, 0},           // status read: the flip-flop to index
      {true, 0x3C0, 0x05},     // index 5, palette address source clear
      {true, 0x3C0, 0xFF},     // data: six bits kept
      {false, 0x3C0, 0x05, true},
      {true, 0x3C0, 0x07},     // index 7 ...
      {false, 0, 0},           // ... and a status read in between
      {true, 0x3C0, 0x26},     // so this is an index again: 6, with bit 5
      {true, 0x3C0, 0x15},
      {false, 0x3C1, 0x15, true},
      {false, 0x3C0, 0x26, true},
      {true, 0x3C0, 0x31},     // overscan, bit 5 set
      {true, 0x3C0, 0x07},
  };
  for (Adapter a : {Adapter::vga, Adapter::ega, Adapter::ega_mono}) {
    SCOPED_TRACE(adapter_name(a));
    Card card(a);
    // Index 7 is chosen but never gets its data, as the status read intervenes; its old value must
    // survive.
    const uint8_t palette7 = card.m.ega.palette(7);
    run(card, steps);
    EXPECT_EQ(card.m.ega.palette(5), 0x3F);
    EXPECT_EQ(card.m.ega.palette(6), 0x15);
    EXPECT_EQ(card.m.ega.palette(7), palette7);
    EXPECT_EQ(card.m.ega.attr(AttrIndex::overscan), 0x07);
    EXPECT_EQ(card.m.ega.attr_index(), 0x31);
    EXPECT_FALSE(card.m.ega.attr_expects_data());
  }
}

// Three data writes complete an entry and move the index on: six from 10h fill 10h and 11h and
// leave 12h. A new index drops an unfinished entry, so 20h ends as 7, 8, 9 with no trace of 5 and
// 6. After index FFh comes 00h.
TEST(EgaVgaPorts, DacCycle) {
  const std::vector<Step> steps = {
      {true, 0x3C8, 0x10},
      {true, 0x3C9, 0x3F}, {true, 0x3C9, 0x20}, {true, 0x3C9, 0xFF},  // six bits kept
      {true, 0x3C9, 0x01}, {true, 0x3C9, 0x02}, {true, 0x3C9, 0x03},
      {false, 0x3C8, 0x12, true}, {false, 0x3C7, 0x00, true},        // write state
      {true, 0x3C8, 0x20}, {true, 0x3C9, 0x05}, {true, 0x3C9, 0x06},  // two of three ...
      {true, 0x3C8, 0x20},                                            // ... restarted
      {true, 0x3C9, 0x07}, {true, 0x3C9, 0x08}, {true, 0x3C9, 0x09},
      {true, 0x3C8, 0xFF},
      {true, 0x3C9, 0x0A}, {true, 0x3C9, 0x0B}, {true, 0x3C9, 0x0C},
      {false, 0x3C8, 0x00, true},                                     // the index wraps
      {true, 0x3C7, 0x10}, {false, 0x3C7, 0x03, true},                // read state
      {false, 0x3C9, 0x3F, true}, {false, 0x3C9, 0x20, true}, {false, 0x3C9, 0x3F, true},
      {false, 0x3C9, 0x01, true}, {false, 0x3C9, 0x02, true}, {false, 0x3C9, 0x03, true},
      {true, 0x3C6, 0x0F}, {false, 0x3C6, 0x0F, true},
  };
  using E = EgaVga::DacEntry;
  for (Adapter a : {Adapter::vga, Adapter::ega}) {
    SCOPED_TRACE(adapter_name(a));
    Card card(a);
    const E before = card.m.ega.dac(0x10);
    run(card, steps);
    if (a == Adapter::vga) {
      EXPECT_EQ(card.m.ega.dac(0x10), (E{0x3F, 0x20, 0x3F}));
      EXPECT_EQ(card.m.ega.dac(0x11), (E{0x01, 0x02, 0x03}));
      EXPECT_EQ(card.m.ega.dac(0x20), (E{0x07, 0x08, 0x09}));
      EXPECT_EQ(card.m.ega.dac(0xFF), (E{0x0A, 0x0B, 0x0C}));
      EXPECT_EQ(card.m.ega.dac_read_index(), 0x12);
      EXPECT_EQ(card.m.ega.pel_mask(), 0x0F);
    } else {
      EXPECT_EQ(card.m.ega.dac(0x10), before);  // no DAC on the EGA
    }
  }
}

TEST(EgaVgaPorts, ReadBackAndUndecoded) {
  // Reads show which bits a register keeps: index FAh comes back as 02h, three bits, and graphics
  // mode FFh as 7Bh, without bits 2 and 7. Two registers are written at one port and read at
  // another: 3C2h and 3CCh, 3DAh and 3CAh.
  struct Case {
    const char* name;
    uint16_t index_port;  // 0: none
    uint8_t index;
    uint16_t write_port;  // 0: nothing written
    uint8_t written;
    uint16_t read_port;
    uint8_t vga_reads;  // the EGA reads FFh in every case
  } cases[] = {
      {"sequencer index", 0, 0, 0x3C4, 0xFA, 0x3C4, 0x02},
      {"map mask, four bits", 0x3C4, 0x02, 0x3C5, 0xF3, 0x3C5, 0x03},
      {"sequencer past the last", 0x3C4, 0x07, 0x3C5, 0x12, 0x3C5, 0xFF},
      {"graphics index", 0, 0, 0x3CE, 0xF8, 0x3CE, 0x08},
      {"graphics mode bits", 0x3CE, 0x05, 0x3CF, 0xFF, 0x3CF, 0x7B},
      {"bit mask", 0x3CE, 0x08, 0x3CF, 0x5A, 0x3CF, 0x5A},
      {"graphics past the last", 0x3CE, 0x09, 0x3CF, 0x12, 0x3CF, 0xFF},
      {"misc output", 0, 0, 0x3C2, 0x67, 0x3CC, 0x67},
      {"feature control", 0, 0, 0x3DA, 0x03, 0x3CA, 0x03},
      {"undecoded 3C3h", 0, 0, 0, 0, 0x3C3, 0xFF},
      {"undecoded 3CDh", 0, 0, 0, 0, 0x3CD, 0xFF},
      {"undecoded 3D0h", 0, 0, 0, 0, 0x3D0, 0xFF},
      {"mono CRTC on a colour card", 0, 0, 0, 0, 0x3B5, 0xFF},
  };
  for (Adapter a : {Adapter::vga, Adapter::ega}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(adapter_name(a)) + ": " + c.name);
      Card card(a);
      if (c.index_port) card.m.out(c.index_port, c.index);
      if (c.write_port) card.m.out(c.write_port, c.written);
      EXPECT_EQ(card.m.in(c.read_port), a == Adapter::vga ? c.vga_reads : 0xFF);
    }
  }
}

TEST(EgaVgaPorts, CrtcAtTheDisplaysBase) {
  struct Case {
    Adapter a;
    uint16_t port, other;
  } cases[] = {
      {Adapter::vga, 0x3D4, 0x3B4},          {Adapter::vga_mono, 0x3B4, 0x3D4},
      {Adapter::ega, 0x3D4, 0x3B4},          {Adapter::ega_enhanced, 0x3D4, 0x3B4},
      {Adapter::ega_mono, 0x3B4, 0x3D4},
  };
  // The library's probe: register 15 takes 5Ah and reads it back.
  auto probe = [](Machine& m, uint16_t p) {
    m.out(p, 0x0F);
    // The old value is put back, so a probe that finds a CRTC leaves its register as it was.
    const uint8_t saved = m.in(static_cast<uint16_t>(p + 1));
    m.out(static_cast<uint16_t>(p + 1), 0x5A);
    const bool answers = m.in(static_cast<uint16_t>(p + 1)) == 0x5A;
    m.out(static_cast<uint16_t>(p + 1), saved);
    return answers;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(adapter_name(c.a));
    Card card(c.a);
    EXPECT_EQ(card.m.ega.crtc_port(), c.port);
    EXPECT_TRUE(probe(card.m, c.port));
    EXPECT_FALSE(probe(card.m, c.other));
    EXPECT_EQ(card.m.in(static_cast<uint16_t>(c.other + 6)), 0xFF);
    // All 32 indexes are written before any is read, so a write past 18h that landed in a lower
    // register would show. The XOR gives each register a value of its own: 0Fh holds AAh.
    for (int r = 0; r < 0x20; ++r) {
      card.m.out(c.port, static_cast<uint8_t>(r));
      card.m.out(static_cast<uint16_t>(c.port + 1), static_cast<uint8_t>(r ^ 0xA5));
    }
    for (int r = 0; r < 0x20; ++r) {
      card.m.out(c.port, static_cast<uint8_t>(r));
      EXPECT_EQ(card.m.in(static_cast<uint16_t>(c.port + 1)), r < 0x19 ? (r ^ 0xA5) : 0xFF) << r;
    }
    // Miscellaneous output bit 0 moves the CRTC to the other base.
    card.m.out(0x3C2, static_cast<uint8_t>(card.m.ega.misc_output() ^ 0x01));
    EXPECT_TRUE(probe(card.m, c.other));
    EXPECT_FALSE(probe(card.m, c.port));
  }
}

TEST(EgaVgaPorts, InputStatusMovesWithTheClock) {
  for (Adapter a : {Adapter::vga, Adapter::ega_mono}) {
    SCOPED_TRACE(adapter_name(a));
    Card card(a);
    // Each status read moves the clock by one, so a frame is a fixed number of reads. Both
    // skipping loops have a bound, so a bit that never changes cannot hang the test.
    const uint64_t frame = kRetrace.frame_reads;
    // Start just after a vertical retrace.
    for (uint64_t i = 0; i < 2 * frame && !(card.status() & 0x08); ++i) {
    }
    for (uint64_t i = 0; i < frame && (card.status() & 0x08); ++i) {
    }
    std::vector<uint8_t> s;
    const uint64_t clock0 = card.m.io_clock();
    for (uint64_t i = 0; i < 3 * frame; ++i) s.push_back(card.status());
    EXPECT_EQ(card.m.io_clock() - clock0, 3 * frame);

    int retrace_starts = 0, retrace_reads = 0, longest_steady = 0, steady = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      const bool vr = s[i] & 0x08;
      EXPECT_EQ(s[i] & ~0x09, 0);
      if (vr) {
        ++retrace_reads;
        EXPECT_TRUE(s[i] & 0x01);  // no display during vertical retrace
        if (i == 0 || !(s[i - 1] & 0x08)) ++retrace_starts;
      } else if (i > 0 && !(s[i - 1] & 0x08)) {
        // Counts how long bit 0 keeps its value between reads outside vertical retrace. A run as
        // long as a scan line would mean that it does not follow the horizontal blanking.
        steady = (s[i] & 1) == (s[i - 1] & 1) ? steady + 1 : 0;
        longest_steady = std::max(longest_steady, steady);
      }
      if (i >= frame) {
        EXPECT_EQ(s[i], s[i - frame]);  // the same every frame
      }
    }
    EXPECT_EQ(retrace_starts, 3);
    EXPECT_EQ(retrace_reads, 3 * static_cast<int>(kRetrace.vertical_reads));
    EXPECT_LT(retrace_reads, static_cast<int>(s.size()) / 2);
    EXPECT_LT(longest_steady, static_cast<int>(kRetrace.line_reads));  // bit 0 toggles
  }
}

// Rendering: registers set directly, pixels compared with the planes.

struct Geometry {
  uint8_t hde, vde, overflow, max_scan, crtc_mode, offset, clocking, attr_mode;
};

// Sets the screen's size and layout and leaves plane memory alone. The start address goes to 0,
// the sequencer is let run and all four planes are enabled, so a test that wants another start or
// plane mask sets it afterwards.
void program(Card& c, const Geometry& g) {
  c.crtc(EgaCrtcIndex::horizontal_display_end, g.hde);
  c.crtc(EgaCrtcIndex::vertical_display_end, g.vde);
  c.crtc(EgaCrtcIndex::overflow, g.overflow);
  c.crtc(EgaCrtcIndex::max_scan_line, g.max_scan);
  c.crtc(EgaCrtcIndex::mode_control, g.crtc_mode);
  c.crtc(EgaCrtcIndex::offset, g.offset);
  c.crtc(EgaCrtcIndex::start_address_high, 0);
  c.crtc(EgaCrtcIndex::start_address_low, 0);
  c.seq(SeqIndex::reset, 0x03);
  c.seq(SeqIndex::clocking_mode, g.clocking);
  c.attr(0x10, g.attr_mode);
  c.attr(0x12, 0x0F);
}

TEST(EgaVgaRender, GeometryFromRegisters) {
  // hde is the number of characters less one: 27h gives 40, times 8 dots, 320; text with 9 dots
  // gives 80 x 9 = 720. Height takes in overflow bits: 8Fh with overflow bit 1 is 18Fh, so 400
  // lines, halved by double scan to 200. 57h with bit 6, which only the VGA heeds, is 257h, so
  // 600. On the EGA, 2Bh with bit 1 is 12Bh, so 300 lines, doubled to 600 by counting by two.
  struct Case {
    const char* name;
    Adapter a;
    Geometry g;
    int width, height;
  } cases[] = {
      {"320x200 VGA double scan", Adapter::vga, {0x27, 0x8F, 0x1F, 0xC0, 0xE3, 0x14, 0x09, 0x01}, 320, 200},
      {"320x200 EGA", Adapter::ega, {0x27, 0xC7, 0x11, 0x00, 0xE3, 0x14, 0x0B, 0x01}, 320, 200},
      {"640x200 VGA", Adapter::vga, {0x4F, 0x8F, 0x1F, 0xC0, 0xE3, 0x28, 0x01, 0x01}, 640, 200},
      {"640x350 EGA", Adapter::ega_enhanced, {0x4F, 0x5D, 0x1F, 0x00, 0xE3, 0x28, 0x01, 0x01}, 640, 350},
      {"640x350 VGA", Adapter::vga, {0x4F, 0x5D, 0x1F, 0x40, 0xE3, 0x28, 0x01, 0x01}, 640, 350},
      {"640x480 VGA", Adapter::vga, {0x4F, 0xDF, 0x3E, 0x40, 0xE3, 0x28, 0x01, 0x01}, 640, 480},
      {"800x600 VGA", Adapter::vga, {0x63, 0x57, 0x40, 0x40, 0xE3, 0x32, 0x01, 0x01}, 800, 600},
      {"800x600 EGA counting by two", Adapter::ega, {0x63, 0x2B, 0x02, 0x00, 0xE7, 0x32, 0x01, 0x01}, 800, 600},
      {"EGA ignores VGA-only bits", Adapter::ega, {0x4F, 0x5D, 0x5F, 0x80, 0xE3, 0x28, 0x01, 0x01}, 640, 350},
      {"320x200 CGA banks", Adapter::vga, {0x27, 0x8F, 0x1F, 0xC1, 0xA2, 0x14, 0x09, 0x01}, 320, 200},
      {"text 80x25 9-dot", Adapter::vga, {0x4F, 0x8F, 0x1F, 0x4F, 0xA3, 0x28, 0x00, 0x0C}, 720, 400},
      {"text 80x25 8x14", Adapter::ega_enhanced, {0x4F, 0x5D, 0x1F, 0x0D, 0xA3, 0x28, 0x01, 0x08}, 640, 350},
      {"text mono 9x14", Adapter::ega_mono, {0x4F, 0x5D, 0x1F, 0x0D, 0xA3, 0x28, 0x00, 0x0E}, 720, 350},
      {"text 40x25 8x8", Adapter::ega, {0x27, 0xC7, 0x11, 0x07, 0xA3, 0x14, 0x09, 0x08}, 320, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Card card(c.a);
    program(card, c.g);
    Frame f;
    card.m.ega.render(f, card.m.fonts, 0);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    // The frame is to fill a 4:3 screen: at 320 x 200 a pixel is 0.8333 times as wide as it is
    // high.
    EXPECT_DOUBLE_EQ(f.pixel_aspect, (4.0 / 3.0) * c.height / c.width);
  }
}

// A 16 x 1 planar screen whose pixel x has colour x.
void sixteen_colours(Card& card) {
  program(card, {0x01, 0x00, 0x00, 0x00, 0xE3, 0x01, 0x01, 0x01});
  for (int p = 0; p < 4; ++p)
    for (int byte = 0; byte < 2; ++byte) {
      // Plane p takes bit p of each pixel number, leftmost pixel in bit 7: byte 1 holds pixels 8
      // to 15, so its plane 3 is FFh and its plane 0 is 55h.
      uint8_t v = 0;
      for (int j = 0; j < 8; ++j)
        if (((8 * byte + j) >> p) & 1) v |= static_cast<uint8_t>(0x80 >> j);
      card.m.ega.set_plane(p, static_cast<uint32_t>(byte), v);
    }
}

TEST(EgaVgaRender, VgaColoursThroughPaletteAndDac) {
  struct Case {
    const char* name;
    // Pixel 9 gives palette entry 9, 2Dh. Plane enable 7 cuts the pixel to 1 and so picks 11h; pel
    // mask 0Fh cuts 2Dh to 0Dh. Colour select 0Ch supplies the top two bits, 2Dh + C0h = EDh; with
    // bit 7 of the mode set, select 1 replaces bits 4 and 5, giving 1Dh.
    uint8_t plane_enable, pel_mask, attr_mode, color_select;
    int dac_index;  // shown for pixel 9 (palette 9 = 2Dh, palette 1 = 11h)
  } cases[] = {
      {"palette then DAC", 0x0F, 0xFF, 0x01, 0x00, 0x2D},
      {"colour plane enable masks the pixel", 0x07, 0xFF, 0x01, 0x00, 0x11},
      {"pel mask", 0x0F, 0x0F, 0x01, 0x00, 0x0D},
      {"colour select bits 6-7", 0x0F, 0xFF, 0x01, 0x0C, 0xED},
      {"colour select bits 4-5", 0x0F, 0xFF, 0x81, 0x01, 0x1D},
  };
  // Gives each of the 256 entries a different colour. Red and green repeat every 64 entries, and
  // blue tells the repeats apart: 2Dh and EDh both have red 2Dh, but blue 0Bh and 3Bh.
  auto entry = [](int k) {
    return EgaVga::DacEntry{static_cast<uint8_t>(k & 0x3F), static_cast<uint8_t>(63 - (k & 0x3F)),
                            static_cast<uint8_t>(k >> 2)};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Card card(Adapter::vga);
    sixteen_colours(card);
    for (int k = 0; k < 256; ++k) card.dac(k, entry(k).r, entry(k).g, entry(k).b);
    card.attr(9, 0x2D);
    card.attr(1, 0x11);
    card.attr(0x10, c.attr_mode);
    card.attr(0x12, c.plane_enable);
    card.attr(0x14, c.color_select);
    card.m.out(0x3C6, c.pel_mask);
    Frame f;
    card.m.ega.render(f, card.m.fonts, 0);
    const EgaVga::DacEntry e = entry(c.dac_index);
    // Widens six bits to eight by repeating the top two, so 0 stays 0 and 3Fh becomes FFh.
    auto eight = [](uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); };
    EXPECT_EQ(hex(f.at(9, 0)), hex(rgb(eight(e.r), eight(e.g), eight(e.b))));
  }
}

TEST(EgaVgaRender, DisplayColours) {
  struct Case {
    const char* name;
    Adapter a;
    // One palette value means different things to different displays. The enhanced one reads two
    // bits a gun: 14h has red's strong bit and green's weak one, so AAh, 55h, 0. At 200 lines it
    // takes bit 4 as intensity for all three guns, as the colour display does; that one does not
    // see bit 3, so 0Dh shows as red and blue. The monochrome one uses bit 3 for video and bit 4
    // for intensity.
    uint8_t misc, palette;
    EgaVga::DacEntry dac;  // VGA: the entry the palette value selects
    uint32_t expect;
  } cases[] = {
      {"enhanced: rgbRGB brown", Adapter::ega_enhanced, 0xA7, 0x14, {}, rgb(0xAA, 0x55, 0x00)},
      {"enhanced: dark grey", Adapter::ega_enhanced, 0xA7, 0x38, {}, rgb(0x55, 0x55, 0x55)},
      {"enhanced: mixed guns", Adapter::ega_enhanced, 0xA7, 0x2A, {}, rgb(0x55, 0xAA, 0x55)},
      {"enhanced: white", Adapter::ega_enhanced, 0xA7, 0x3F, {}, rgb(0xFF, 0xFF, 0xFF)},
      {"enhanced at 200 lines: IRGB", Adapter::ega_enhanced, 0x23, 0x10, {}, rgb(0x55, 0x55, 0x55)},
      {"colour: blue", Adapter::ega, 0x23, 0x01, {}, rgb(0x00, 0x00, 0xAA)},
      {"colour: brown", Adapter::ega, 0x23, 0x06, {}, rgb(0xAA, 0x55, 0x00)},
      {"colour: yellow", Adapter::ega, 0x23, 0x16, {}, rgb(0xFF, 0xFF, 0x55)},
      {"colour: bit 3 unseen", Adapter::ega, 0x23, 0x0D, {}, rgb(0xAA, 0x00, 0xAA)},
      {"mono: video", Adapter::ega_mono, 0xA6, 0x08, {}, kMonoNormal},
      {"mono: video and intensity", Adapter::ega_mono, 0xA6, 0x18, {}, kMonoIntense},
      {"mono: intensity alone", Adapter::ega_mono, 0xA6, 0x10, {}, kMonoBlack},
      {"VGA colour", Adapter::vga, 0x63, 0x07, {63, 21, 0}, rgb(0xFF, 0x55, 0x00)},
      {"VGA mono: grey 2/3", Adapter::vga_mono, 0x62, 0x07, {42, 42, 42}, kMonoNormal},
      {"VGA mono: white", Adapter::vga_mono, 0x62, 0x07, {63, 63, 63}, kMonoIntense},
      {"VGA mono: black", Adapter::vga_mono, 0x62, 0x07, {0, 0, 0}, kMonoBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Card card(c.a);
    // Comes before the screen is programmed, because its bit 0 decides at which base the CRTC
    // listens.
    card.m.out(0x3C2, c.misc);
    sixteen_colours(card);
    card.attr(5, c.palette);
    card.dac(c.palette, c.dac.r, c.dac.g, c.dac.b);
    Frame f;
    card.m.ega.render(f, card.m.fonts, 0);
    EXPECT_EQ(hex(f.at(5, 0)), hex(c.expect));
  }
  // A monochrome analog monitor weighs green most, then red, then blue.
  Card card(Adapter::vga_mono);
  sixteen_colours(card);
  card.dac(1, 63, 0, 0);
  card.dac(2, 0, 63, 0);
  card.dac(3, 0, 0, 63);
  for (int i = 1; i <= 3; ++i) card.attr(i, static_cast<uint8_t>(i));
  Frame f;
  card.m.ega.render(f, card.m.fonts, 0);
  const auto green = [&f](int x) { return (f.at(x, 0) >> 8) & 0xFF; };
  EXPECT_GT(green(2), green(1));
  EXPECT_GT(green(1), green(3));
  EXPECT_GT(green(3), 0u);
}

// Colour k through palette k and a DAC entry of its own.
void distinct_colours(Card& card) {
  // The components stay within six bits: at k = 15 they are 60, 3 and 15. On the EGA the palette
  // value alone sets the colour.
  for (int k = 0; k < 16; ++k) {
    card.attr(k, static_cast<uint8_t>(k));
    card.dac(k, static_cast<uint8_t>(4 * k), static_cast<uint8_t>(63 - 4 * k), static_cast<uint8_t>(k));
  }
}

// Repeatable noise: the caller's state is updated modulo 2^32, so a given seed yields the same
// bytes on every run. The top byte is returned because the low bits of such a generator repeat
// after short periods.
uint32_t lcg(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 24;
}

TEST(EgaVgaRender, PlanarPixelsFollowStartAndStride) {
  for (Adapter a : {Adapter::vga, Adapter::ega_enhanced}) {
    SCOPED_TRACE(adapter_name(a));
    Card card(a);
    card.m.out(0x3C2, 0xA7);
    // 32 x 6 pixels, rows 6 bytes apart from 0102h; the VGA double-scans 12 lines.
    const bool vga = a == Adapter::vga;
    program(card, {0x03, static_cast<uint8_t>(vga ? 11 : 5), 0x00, static_cast<uint8_t>(vga ? 0x80 : 0x00),
                   0xE3, 0x03, 0x01, 0x01});
    card.crtc(EgaCrtcIndex::start_address_high, 0x01);
    card.crtc(EgaCrtcIndex::start_address_low, 0x02);
    distinct_colours(card);
    uint32_t seed = 7;
    // Covers all that the screen shows: its last byte is 0102h + 6 x 5 + 3 = 0123h.
    for (uint32_t off = 0; off < 0x200; ++off)
      for (int p = 0; p < 4; ++p) card.m.ega.set_plane(p, off, static_cast<uint8_t>(lcg(seed)));
    Frame ref;
    card.m.ega.render(ref, card.m.fonts, 0);
    ASSERT_EQ(ref.width, 32);
    ASSERT_EQ(ref.height, 6);
    // The colour of each index, from a one-colour screen.
    std::array<uint32_t, 16> colour{};
    // Each index's colour comes from the renderer itself, on a card set up alike, so the loop
    // below tests only which planes' bits reach which pixel.
    for (int k = 0; k < 16; ++k) {
      Card one(a);
      one.m.out(0x3C2, 0xA7);
      program(one, {0x00, 0x00, 0x00, 0x00, 0xE3, 0x01, 0x01, 0x01});
      distinct_colours(one);
      one.put_planes(0, spread_planes(static_cast<uint8_t>(k)));
      Frame f;
      one.m.ega.render(f, one.m.fonts, 0);
      colour[k] = f.at(0, 0);
    }
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 32; ++x) {
        // Pixel 13 of row 2 lies in byte 0102h + 12 + 1 = 010Fh, bit 2; plane p gives bit p of the
        // index.
        const uint32_t off = 0x0102 + 6 * y + x / 8;
        int k = 0;
        for (int p = 0; p < 4; ++p) k |= ((card.m.ega.plane(p, off) >> (7 - x % 8)) & 1) << p;
        ASSERT_EQ(hex(ref.at(x, y)), hex(colour[k])) << x << "," << y;
      }
  }
}

TEST(EgaVgaRender, CgaBanksThroughOddEven) {
  for (Adapter a : {Adapter::vga, Adapter::ega}) {
    SCOPED_TRACE(adapter_name(a));
    Card card(a);
    // B800 odd/even, two-bit pixels from plane pairs, scan line bit 0 picks the bank.
    card.seq(SeqIndex::memory_mode, 0x02);
    // Set by hand in place of planar(), as the CPU must write through the B800h window: even bytes
    // go to plane 0, odd ones to plane 1.
    card.seq(SeqIndex::map_mask, 0x03);
    card.gc(GcIndex::misc, 0x0F);
    card.gc(GcIndex::mode, 0x30);
    card.gc(GcIndex::bit_mask, 0xFF);
    card.gc(GcIndex::enable_set_reset, 0x00);
    card.gc(GcIndex::data_rotate, 0x00);
    const bool vga = a == Adapter::vga;
    program(card, {0x27, static_cast<uint8_t>(vga ? 0x8F : 0xC7), static_cast<uint8_t>(vga ? 0x1F : 0x11),
                   static_cast<uint8_t>(vga ? 0xC1 : 0x01), 0xA2, 0x14, 0x09, 0x01});
    // Comes after program, which enables all four planes; only planes 0 and 1 hold the picture
    // here.
    card.attr(0x12, 0x03);
    for (int k = 0; k < 4; ++k) card.attr(k, static_cast<uint8_t>(k));
    std::array<uint32_t, 4> colour{};
    uint32_t seed = 11;
    std::vector<uint8_t> cga(0x4000);
    for (uint16_t off = 0; off < 0x4000; ++off) {
      cga[off] = static_cast<uint8_t>(lcg(seed));
      card.m.write(0xB800, off, cga[off]);
    }
    Frame f;
    card.m.ega.render(f, card.m.fonts, 0);
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 200);
    // Index k's colour, read where the first pixel of that value appears.
    std::array<bool, 4> seen{};
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        // Odd rows lie 2000h above the even ones, and four pixels share a byte, the first in the
        // top bits. Pixel 5 of row 3 is in byte 2000h + 80 + 1 = 2051h, bits 5 and 4.
        const int k = (cga[0x2000 * (y & 1) + 80 * (y >> 1) + x / 4] >> (6 - 2 * (x % 4))) & 3;
        if (!seen[k]) {
          seen[k] = true;
          colour[k] = f.at(x, y);
        }
        ASSERT_EQ(hex(f.at(x, y)), hex(colour[k])) << x << "," << y;
      }
    // Without these checks a picture of one colour would pass the loop above.
    EXPECT_NE(colour[0], colour[1]);
    EXPECT_NE(colour[1], colour[2]);
    EXPECT_NE(colour[2], colour[3]);
  }
}

TEST(EgaVgaRender, TextCellsCursorAndBlink) {
  struct Case {
    const char* name;
    // Bit 3 of attr_mode turns blinking on, and attribute bit 7 then means blink: 9Eh is colour 14
    // on colour 1, blinking. With the bit clear, 9Eh is colour 14 on colour 9. In cursor_start,
    // bit 5 hides the cursor and leaves its first line, 14, as it is.
    uint8_t cursor_start, attr_mode;
    uint32_t frame;
    uint8_t attribute;  // of the block at row 1, column 2
    bool cursor, block;
  } cases[] = {
      {"cursor and block shown", 0x0E, 0x08, 0, 0x9E, true, true},
      {"cursor off by bit 5", 0x2E, 0x08, 0, 0x1E, false, true},
      {"cursor in its off phase", 0x0E, 0x08, EgaVga::kCursorBlinkFrames, 0x1E, false, true},
      {"blinking block in its off phase", 0x0E, 0x08, EgaVga::kTextBlinkFrames, 0x9E, true, false},
      {"blink disabled", 0x0E, 0x00, EgaVga::kTextBlinkFrames, 0x9E, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Card card(Adapter::vga);
    card.seq(SeqIndex::memory_mode, 0x02);
    card.seq(SeqIndex::map_mask, 0x03);
    card.gc(GcIndex::misc, 0x0E);
    card.gc(GcIndex::mode, 0x10);
    card.gc(GcIndex::bit_mask, 0xFF);
    card.gc(GcIndex::enable_set_reset, 0x00);
    card.gc(GcIndex::data_rotate, 0x00);
    // 4 x 2 cells of 9 x 16, rows 6 cells apart, from cell 3.
    program(card, {0x03, 0x1F, 0x00, 0x0F, 0xA3, 0x03, 0x00, c.attr_mode});
    card.crtc(EgaCrtcIndex::start_address_low, 3);
    card.crtc(EgaCrtcIndex::cursor_start, c.cursor_start);
    card.crtc(EgaCrtcIndex::cursor_end, 0x0F);
    card.crtc(EgaCrtcIndex::cursor_location_high, 0);
    card.crtc(EgaCrtcIndex::cursor_location_low, 3 + 1);  // row 0, column 1
    distinct_colours(card);
    // Blank cells in colour 7 on 0, so that lit dots can come only from the cursor or the block.
    for (uint16_t off = 0; off < 0x40; off += 2) {
      card.m.write(0xB800, off, 0x20);
      card.m.write(0xB800, static_cast<uint16_t>(off + 1), 0x07);
    }
    // Row 1 starts 6 cells on from cell 3, so column 2 is cell 11, at bytes 16h and 17h.
    const uint16_t cell = 2 * (3 + 6 * 1 + 2);
    card.m.write(0xB800, cell, 0xDB);
    card.m.write(0xB800, static_cast<uint16_t>(cell + 1), c.attribute);
    Frame f;
    card.m.ega.render(f, card.m.fonts, c.frame);
    ASSERT_EQ(f.width, 36);
    ASSERT_EQ(f.height, 32);
    Frame one;  // colours 0, 7 and 14 as the mode shows them
    // Takes the shown colour from a one-colour screen on a second card, so that the test needs no
    // colour arithmetic of its own.
    auto colour = [&](int k) {
      Card solid(Adapter::vga);
      program(solid, {0x00, 0x00, 0x00, 0x00, 0xE3, 0x01, 0x01, 0x01});
      distinct_colours(solid);
      solid.put_planes(0, spread_planes(static_cast<uint8_t>(k)));
      solid.m.ega.render(one, solid.m.fonts, 0);
      return one.at(0, 0);
    };
    const uint32_t black = colour(0), grey = colour(7), yellow = colour(14);
    const uint32_t block_bg = c.attr_mode & 0x08 ? colour(1) : colour(9);
    for (int x = 18; x < 27; ++x)  // the block fills all nine dots of its cell
      EXPECT_EQ(hex(f.at(x, 20)), hex(c.block ? yellow : block_bg)) << x;
    EXPECT_EQ(hex(f.at(9, 15)), hex(c.cursor ? grey : black));  // cursor line of cell 1
    EXPECT_EQ(hex(f.at(9, 13)), hex(black));
    EXPECT_EQ(hex(f.at(0, 15)), hex(black));
  }
}

TEST(EgaVgaRender, BlankWithoutThePaletteOrTheSequencer) {
  for (Adapter a : {Adapter::vga, Adapter::ega}) {
    SCOPED_TRACE(adapter_name(a));
    Card card(a);
    sixteen_colours(card);
    // Pixel 1 and the overscan both go through the value 1, so pixel 1 shows which colour the
    // blank screen should have.
    card.attr(1, 0x01);
    card.attr(0x11, 0x01);  // overscan: colour 1's
    Frame shown;
    card.m.ega.render(shown, card.m.fonts, 0);
    // Done by hand, because attr would turn the palette back on.
    card.status();
    card.m.out(0x3C0, 0x00);  // palette address source clear
    Frame f;
    card.m.ega.render(f, card.m.fonts, 0);
    EXPECT_EQ(f.width, 16);
    for (uint32_t p : f.pixels) EXPECT_EQ(hex(p), hex(shown.at(1, 0)));
    card.status();
    // The palette is back, so the black that follows is the sequencer's doing.
    card.m.out(0x3C0, 0x20);
    card.seq(SeqIndex::reset, 0x01);  // synchronous reset
    card.m.ega.render(f, card.m.fonts, 0);
    for (uint32_t p : f.pixels) EXPECT_EQ(hex(p), hex(rgb(0, 0, 0)));
  }
}

}  // namespace
}  // namespace pcv
