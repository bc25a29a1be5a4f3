// A digest of everything a program can observe of the virtual PC's display hardware
// and of the state around it: every card's memory (EGA/VGA planes and latches), every
// register and index a card keeps, the BIOS data area, the mouse driver and the I/O
// clock, in a section per fitted card and one of the board. Two runs that leave the same
// digest left the machine the same; the sessions pinned by digest guard the fast paths
// against any drift from what they did before.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pc/virtual/machine/machine.h"
#include "support/pins.h"

namespace virtualtest {

class Digest {
 public:
  void byte(uint8_t b) {
    h_ ^= b;
    h_ *= 0x100000001B3ull;  // FNV-1a
  }
  void word(uint64_t v, int bytes = 8) {
    for (int i = 0; i < bytes; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void text(const std::string& s) {
    word(s.size());
    for (char c : s) byte(static_cast<uint8_t>(c));
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xCBF29CE484222325ull;
};

inline void add_crtc(Digest& d, const pcv::Crtc6845& c) {
  d.byte(c.index());
  for (int r = 0; r < pcv::Crtc6845::kRegisters; ++r) d.byte(c.reg(static_cast<pcv::CrtcIndex>(r)));
}

// A card's state, one overload per card: a card without one fails to compile.
inline void add_card(Digest& d, const pcv::EgaVga& e) {
  for (uint32_t o = 0; o < pcv::EgaVga::kPlaneSize; ++o)
    for (int p = 0; p < 4; ++p) d.byte(e.plane(p, o));
  d.word(e.latches(), 4);
  for (int r = 0; r < pcv::EgaVga::kSeqRegisters; ++r) d.byte(e.seq(static_cast<pcv::SeqIndex>(r)));
  for (int r = 0; r < pcv::EgaVga::kGcRegisters; ++r) d.byte(e.gc(static_cast<pcv::GcIndex>(r)));
  for (int r = 0; r < pcv::EgaVga::kAttrRegisters; ++r)
    d.byte(e.attr(static_cast<pcv::AttrIndex>(r)));
  for (int r = 0; r < pcv::EgaVga::kCrtcRegisters; ++r)
    d.byte(e.crtc(static_cast<pcv::EgaCrtcIndex>(r)));
  d.byte(e.misc_output());
  d.byte(e.feature_control());
  d.byte(e.seq_index());
  d.byte(e.gc_index());
  d.byte(e.crtc_index());
  d.byte(e.attr_index());
  d.byte(e.attr_expects_data());
  d.word(e.crtc_port(), 2);
  for (int i = 0; i < pcv::EgaVga::kDacEntries; ++i) {
    const pcv::EgaVga::DacEntry c = e.dac(i);
    d.byte(c.r);
    d.byte(c.g);
    d.byte(c.b);
  }
  d.byte(e.pel_mask());
  d.byte(e.dac_read_index());
  d.byte(e.dac_write_index());
}

inline void add_card(Digest& d, const pcv::MonoCard& c) {
  for (uint8_t b : c.vram) d.byte(b);
  d.byte(c.mode_control());
  d.byte(c.configuration());
  add_crtc(d, c.crtc);
}

inline void add_card(Digest& d, const pcv::Cga& c) {
  for (uint8_t b : c.vram) d.byte(b);
  d.byte(c.mode_control());
  d.byte(c.colour_select());
  add_crtc(d, c.crtc);
}

// What lies outside the cards: low memory, the mouse driver, the clocks and counts.
inline void add_board(Digest& d, const pcv::Machine& m) {
  for (uint8_t b : m.low) d.byte(b);
  const pcv::MouseDriver& mouse = m.mouse_driver;
  d.word(static_cast<uint32_t>(mouse.show_counter()), 4);
  d.word(static_cast<uint32_t>(mouse.x()), 4);
  d.word(static_cast<uint32_t>(mouse.y()), 4);
  d.byte(mouse.buttons());
  d.byte(m.interrupts_enabled());
  d.word(m.io_clock());
  d.word(m.input_polls());
  d.word(m.key_tests());
}

// One digest per fitted card, named as the card is, and one of the board: a card a
// machine lacks adds no section, so fitting a new kind of card to the virtual PC
// leaves the sections of every machine without it as they were.
struct Section {
  std::string name;  // what the digest holds: the card's kName, or "board"
  uint64_t digest;
  bool operator==(const Section&) const = default;
};
using Sections = std::vector<Section>;

// As the pinned tables write a section, {"ega", 0x...ull}, and a list of them.
inline std::string section_text(const Section& s) {
  return "{\"" + s.name + "\", " + testsupport::pin_text(s.digest) + "}";
}
inline void PrintTo(const Section& s, std::ostream* os) { *os << section_text(s); }
inline std::string sections_text(const Sections& sections) {
  std::string out = "{";
  for (const Section& s : sections) out += (out.size() > 1 ? ", " : "") + section_text(s);
  return out + "}";
}

inline Sections machine_sections(const pcv::Machine& m) {
  Sections out;
  m.for_each_card([&](const auto& card) {
    if (!card.present()) return;
    Digest d;
    add_card(d, card);
    out.push_back({card.kName, d.value()});
  });
  Digest board;
  add_board(board, m);
  out.push_back({"board", board.value()});
  return out;
}

}  // namespace virtualtest
