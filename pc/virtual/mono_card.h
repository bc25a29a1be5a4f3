// The monochrome cards at B000h and ports 3B0h-3BFh: the MDA, and the Hercules
// graphics card, which extends it with a configuration port, a graphics mode and two
// 32 KB pages.
#pragma once

#include <array>
#include <cstdint>

#include "pc/virtual/crtc6845.h"

namespace pcv {

class MonoCard {
 public:
  void reset(bool present, bool hercules);
  bool present() const { return present_; }
  bool hercules() const { return hercules_; }

  // Ports 3B0h-3BFh; `clock` is the machine's I/O clock (retrace timing).
  uint8_t port_in(uint16_t port, uint64_t clock);
  void port_out(uint16_t port, uint8_t v);

  // Physical addresses this card decodes now.
  bool maps(uint32_t phys) const;
  uint8_t mem_read(uint32_t phys) const;
  void mem_write(uint32_t phys, uint8_t v);

  Crtc6845 crtc;
  std::array<uint8_t, 0x10000> vram{};

 private:
  bool present_ = false;
  bool hercules_ = false;
};

}  // namespace pcv
