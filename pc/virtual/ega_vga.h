// The EGA and the VGA: four 64 KB planes behind the sequencer and the graphics
// controller, the attribute controller and (VGA) the DAC, with the CRTC and input
// status at 3B4h/3BAh or 3D4h/3DAh as the miscellaneous output register selects.
#pragma once

#include <array>
#include <cstdint>

namespace pcv {

class EgaVga {
 public:
  void reset(bool present, bool vga, bool mono_display);
  bool present() const { return present_; }
  bool vga() const { return vga_; }
  bool mono_display() const { return mono_display_; }
  // CRTC and input status at 3B4h/3BAh (miscellaneous output bit 0 clear).
  bool mono_io() const;

  uint8_t port_in(uint16_t port, uint64_t clock);
  void port_out(uint16_t port, uint8_t v);

  bool maps(uint32_t phys) const;
  uint8_t mem_read(uint32_t phys);
  void mem_write(uint32_t phys, uint8_t v);

 private:
  bool present_ = false;
  bool vga_ = false;
  bool mono_display_ = false;
};

}  // namespace pcv
