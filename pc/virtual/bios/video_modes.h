// The video BIOS's modes, one row each: the memory layout, where the screen lies and
// its size, the displays that offer it, the EGA/VGA register sets, the character
// height and the memory a mode set clears. The BIOS's services read a mode's facts
// here; what differs between layouts is written as switches that name every layout.
#pragma once

#include <array>
#include <cstdint>

#include "pc/virtual/cards/ega_vga.h"
#include "pc/virtual/machine/config.h"

namespace pcv {

// Memory layouts of the modes (`none`: no screen to draw into).
enum class Layout : uint8_t { none, text, cga4, cga2, planar };

// An EGA/VGA register set, as a mode set writes it.
struct SeqRegs {  // sequencer 01h-04h
  uint8_t clocking_mode, map_mask, char_map_select, memory_mode;
};
struct AttrRegs {  // attribute controller 10h-13h
  uint8_t mode_control, overscan, plane_enable, panning;
};
using CrtcRegs = std::array<uint8_t, EgaVga::kCrtcRegisters>;
using Palette = std::array<uint8_t, 16>;
using GcRegs = std::array<uint8_t, EgaVga::kGcRegisters>;

struct EgaRegs {
  uint8_t misc;
  SeqRegs seq;
  CrtcRegs crtc;
  Palette palette;
  AttrRegs attr;
  GcRegs gc;
};

// The displays as a set of bits, one per Display.
constexpr uint16_t on(Display d) { return static_cast<uint16_t>(1u << static_cast<unsigned>(d)); }
template <class... D>
constexpr uint16_t on(Display d, D... more) {
  return static_cast<uint16_t>(on(d) | on(more...));
}

struct VideoMode {
  uint8_t mode;
  Layout layout;
  uint16_t segment;
  uint16_t columns;  // character columns (bytes per scan line in planar modes); 0: the user width
  uint16_t lines;    // scan lines shown in graphics modes; 0: the user height; text: 0
  uint8_t char_height;  // scan lines per character row; 0: the display's font (text), or by
                        // the lines (the user size)
  uint16_t displays;    // on(...) of the displays that offer the mode
  // The EGA/VGA's registers: a colour EGA's (any EGA's outside text modes), an EGA's
  // on an enhanced display in text modes, and the VGA's. Null where the card lacks the
  // mode; the user-resolution modes (31h, 32h) derive theirs from the size.
  const EgaRegs* ega;
  const EgaRegs* ega_enhanced;
  const EgaRegs* vga;
  uint32_t ega_clear;  // bytes the EGA/VGA clears (the 6845 cards clear their own memory)
};

// The row of a mode (AL & 7Fh), or null for a mode this BIOS never sets.
const VideoMode* video_mode(uint8_t mode);

}  // namespace pcv
