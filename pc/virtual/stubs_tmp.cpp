// Placeholder bodies so the tree builds while the adapters are written; removed when
// each component lands.
#include "pc/virtual/machine.h"

namespace pcv {
void EgaVga::reset(bool present, bool vga, bool mono) { present_ = present; vga_ = vga; mono_display_ = mono; }
bool EgaVga::mono_io() const { return mono_display_; }
uint8_t EgaVga::port_in(uint16_t, uint64_t) { return 0xFF; }
void EgaVga::port_out(uint16_t, uint8_t) {}
bool EgaVga::maps(uint32_t) const { return false; }
uint8_t EgaVga::mem_read(uint32_t) { return 0xFF; }
void EgaVga::mem_write(uint32_t, uint8_t) {}
void VideoBios::power_on(Machine&) {}
void VideoBios::int10(Machine&, pc::Regs&, pc::SegRegs&) {}
}  // namespace pcv
