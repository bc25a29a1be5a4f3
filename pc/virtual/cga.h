// The colour graphics adapter: 16 KB at B800h, ports 3D0h-3DFh.
#pragma once

#include <array>
#include <cstdint>

#include "pc/virtual/crtc6845.h"

namespace pcv {

class Cga {
 public:
  void reset(bool present);
  bool present() const { return present_; }

  uint8_t port_in(uint16_t port, uint64_t clock);
  void port_out(uint16_t port, uint8_t v);

  bool maps(uint32_t phys) const;
  uint8_t mem_read(uint32_t phys) const;
  void mem_write(uint32_t phys, uint8_t v);

  Crtc6845 crtc;
  std::array<uint8_t, 0x4000> vram{};

 private:
  bool present_ = false;
};

}  // namespace pcv
